/*
 * Lays text out glyph by glyph with FreeType. measure and draw share the same walk, so the width
 * measured is the width draw returns. A Font has to be opened successfully before either is
 * called, since walk uses the face without checking it. drawLabel measures first to find the left
 * edge, then paints shadow, outline and letters in that order, so the letters end up on top.
 */
#include "data/art/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "data/art/kit.h"

namespace art {

Font::~Font() {
    // The face goes first because it belongs to the library, which frees its remaining faces when
    // it closes.
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int Font::open(const std::string& path, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "cannot start FreeType";
        return 0;
    }
    // Stored before the font is tried, so the destructor still releases the library when the file
    // cannot be read.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        error = path + ": not a font file this program can read";
        return 0;
    }
    face_ = face;
    return 1;
}

namespace {
// Advances through text one byte per character (the pictures only use ASCII), calling
// glyph(bitmap, left, top, penX) for each rendered glyph; returns the pen's end.
template <typename Fn>
float walk(void* facePtr, const std::string& text, int size, Fn&& glyph) {
    FT_Face face = static_cast<FT_Face>(facePtr);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    float pen = 0;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
        FT_UInt index = FT_Get_Char_Index(face, ch);
        if (prev != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector k;
            // FreeType counts in 1/64 pixel here: a kerning of -32 pulls the pen back half a
            // pixel.
            if (FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k) == 0) pen += static_cast<float>(k.x) / 64.0f;
        }
        // A glyph that fails to load is skipped without moving the pen. The rendered bitmap lives
        // in the face's single slot and the next load replaces it, so the callback must use it at
        // once.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        glyph(face->glyph, pen);
        pen += static_cast<float>(face->glyph->advance.x) / 64.0f;
        prev = index;
    }
    return pen;
}
}  // namespace

float Font::measure(const std::string& text, int size) {
    return walk(face_, text, size, [](FT_GlyphSlot, float) {});
}

float Font::draw(Canvas& cv, const std::string& text, int size, float x, float y, Rgba colour) {
    return walk(face_, text, size, [&](FT_GlyphSlot g, float pen) {
        const FT_Bitmap& bm = g->bitmap;
        // Only the drawing position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along the text.
        int left = static_cast<int>(std::lround(x + pen)) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows go down: baseline 20 and
        // top 9 start at row 11.
        int top = static_cast<int>(std::lround(y)) - g->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                // Rows are stepped by pitch, which can differ from the width because of padding.
                unsigned char v = bm.buffer[static_cast<int>(r) * bm.pitch + static_cast<int>(c)];
                if (v == 0) continue;
                over(cv, left + static_cast<int>(c), top + static_cast<int>(r), colour, static_cast<float>(v) / 255.0f);
            }
    });
}

void drawLabel(Canvas& cv, Font& font, const std::string& text, int size, float x, float y, Rgba colour, Align align,
               Rgba ink, int outlineWidth, int shadow) {
    float w = font.measure(text, size);
    float left = align == Align::Left ? x : (align == Align::Centre ? x - w / 2 : x - w);
    left = std::round(left);
    if (shadow > 0) font.draw(cv, text, size, left + F(shadow), y + F(shadow), withAlpha(ink, 0.8f));
    // A width of 1 draws eight shifted copies in ink, a width of 0 none.
    for (int dy = -outlineWidth; dy <= outlineWidth; ++dy)
        for (int dx = -outlineWidth; dx <= outlineWidth; ++dx)
            if (dx != 0 || dy != 0) font.draw(cv, text, size, left + F(dx), y + F(dy), ink);
    font.draw(cv, text, size, left, y, colour);
}

}  // namespace art
