// Building the graphics file from images: the writer of our data pipeline (tools and tests;
// the game only reads the file, gfx/sprites.h).
//
// The manifest that names the images, one entry a line, files relative to the manifest's folder:
//     # comment
//     type <id> <file> [<file> ...]   # the frames of object type id, in order
//     glyph <n> <file>                # n = 0..12
//     picture <n> <file>              # n = 0..2, 240 x 320
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/sprites.h"

namespace bd {

// An RGBA image, top row first, as the art has it.
struct GraphicsImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

// Every image of a graphics file.
struct GraphicsSources {
    std::vector<GraphicsImage> frames[kObjectTypeCount];
    GraphicsImage glyphs[kGlyphCount];
    GraphicsImage pictures[kPictureCount];
};

// Colour bytes as the opaque copy needs them: red a multiple of 8 (0..248), green a multiple of
// 4 (0..252), each the nearest to the given byte; blue is kept.
uint8_t quantiseRed(uint8_t r);
uint8_t quantiseGreen(uint8_t g);

// The unpacked layout of all images, colours quantised. 1, or 0 with a one-line reason in error
// when the sources do not fit the game: a type without exactly its `frames` frames, a missing
// glyph or picture, a picture that is not 240 x 320, an image wider than 320 pixels or whose
// pixel bytes do not match its size.
int buildUnpackedGraphics(const GraphicsSources& sources, std::vector<uint8_t>& out, std::string& error);

// The whole graphics file (size word and packed stream). 1, or 0 with a reason in error; a file
// over kGraphicsFileMax bytes is refused with the number of bytes it is over.
int buildGraphicsFile(const GraphicsSources& sources, std::vector<uint8_t>& file, std::string& error);

// The file names of a manifest, by entry; `line` of each is kept for messages.
struct ManifestEntry {
    enum Kind { TypeEntry, GlyphEntry, PictureEntry } kind;
    int32_t index;
    std::vector<std::string> files;
    int32_t line;
};

// Parses a manifest. 1, or 0 with "line N: reason" in error (an unknown word, a bad or repeated
// index, a missing file name, a type or glyph or picture that is not listed).
int parseGraphicsManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error);

}  // namespace bd
