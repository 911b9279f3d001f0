// The sprite bank: every picture the game draws, loaded once from the graphics file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/objects.h"

namespace bd {

struct Sprite {
    int32_t width;
    int32_t height;
    uint8_t* pixels;      // width * height * 4 bytes (R, G, B, A); row 0 is the BOTTOM row
    uint8_t translucent;  // 1 when some pixel has alpha below 255
};

struct SpriteBank {
    Sprite objects[kObjectTypeCount][kMaxFrames];
    Sprite glyphs[13];
    Sprite pictures[3];
};

inline constexpr size_t kGraphicsFileMax = 256000;
inline constexpr size_t kUnpackedMax = 1228800;

}  // namespace bd
