// Test helpers: graphics sources and sprite banks built in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/graphics_file.h"
#include "gfx/pack.h"
#include "gfx/sprites.h"

namespace bd::test {


// A bank whose sprites are owned by the helper (freed with it).
struct OwnedBank {
    SpriteBank bank{};
    ~OwnedBank() { freeSpriteBank(bank); }
};


// An image of one colour.
inline GraphicsImage solidImage(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    GraphicsImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

// Sources the writer accepts: every type's frames 21 x 21 opaque (water tiles 7 x 7), glyphs
// 7 x 7, pictures 240 x 320, each with a colour of its own.
inline std::unique_ptr<GraphicsSources> standardSources() {
    auto s = std::make_unique<GraphicsSources>();
    for (int t = 0; t < kObjectTypeCount; ++t) {
        int size = t == WaterTiles ? 7 : 21;
        for (int f = 0; f < ObjectTypeTable[t].frames; ++f)
            s->frames[t].push_back(
                solidImage(size, size, static_cast<uint8_t>(t * 4), static_cast<uint8_t>(f * 32), 100, 255));
    }
    for (int g = 0; g < kGlyphCount; ++g) s->glyphs[g] = solidImage(7, 7, static_cast<uint8_t>(g * 16), 0, 0, 255);
    for (int p = 0; p < kPictureCount; ++p)
        s->pictures[p] = solidImage(kPictureWidth, kPictureHeight, 0, static_cast<uint8_t>(p * 64), 0, 255);
    return s;
}

// The file bytes of an unpacked layout: size word and packed stream.
inline std::vector<uint8_t> graphicsFileFromUnpacked(const std::vector<uint8_t>& unpacked) {
    std::vector<uint8_t> stream = packGraphics(unpacked.data(), unpacked.size());
    // Sized once and filled in place (growing it byte by byte draws false alarms from GCC at -O3).
    std::vector<uint8_t> file(4 + stream.size());
    uint32_t n = static_cast<uint32_t>(unpacked.size());
    for (size_t i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(n >> (8 * i));
    if (!stream.empty()) std::memcpy(file.data() + 4, stream.data(), stream.size());
    return file;
}

}  // namespace bd::test
