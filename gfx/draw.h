// The landscape back buffer and what draws into it.
#pragma once

#include <cstdint>

#include "gfx/sprites.h"
#include "world/state.h"

namespace bd {

inline constexpr int kScreenW = 320;
inline constexpr int kScreenH = 240;

// 320 x 240 RGB565, row after row, y = 0 the top row.
struct BackBuffer {
    uint16_t pixels[kScreenW * kScreenH];
};

}  // namespace bd
