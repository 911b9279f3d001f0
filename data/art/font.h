// Text for the pictures and glyphs, rendered with FreeType from a TrueType file.
#pragma once

#include <string>

#include "data/art/canvas.h"

namespace art {

class Font {
public:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();
    // 1 when the file could be opened as a font.
    int open(const std::string& path, std::string& error);
    // Width in pixels of text at the given pixel size.
    float measure(const std::string& text, int size);
    // Draws text with its baseline at y, starting at x; returns the width drawn.
    float draw(Canvas& cv, const std::string& text, int size, float x, float y, Rgba colour);

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

enum class Align { Left, Centre, Right };

// Text with a dark outline (and a drop shadow when shadow > 0), aligned about x.
void drawLabel(Canvas& cv, Font& font, const std::string& text, int size, float x, float y, Rgba colour,
               Align align = Align::Centre, Rgba ink = rgb(16, 10, 12), int outlineWidth = 1, int shadow = 0);

}  // namespace art
