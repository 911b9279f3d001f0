// The landscape back buffer and what draws into it. Integer arithmetic only; nothing here
// clears the buffer (the display writer leaves it black as it copies it out).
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

// Draws a sprite on a grid of its own size: stored pixel (i, j) (j = 0 the bottom row) lands on
// x = gx * width + camX + i, y = 239 - gy * height - camY - j. Rows and columns outside the
// buffer are skipped. Alpha 255 is copied (red * 256 + green * 8 + blue / 8), alpha 0 skipped,
// anything between blended with the buffer.
void drawSprite(BackBuffer& buffer, const Camera& camera, int32_t gx, int32_t gy, const Sprite& sprite);

// The same placement, every pixel not fully transparent written opaque and darkened by the red
// byte m of the mask pixel at the same index: each channel times m / 256. A mask with fewer
// pixels than the sprite cannot shade it: the sprite is then drawn plainly.
void drawSpriteShaded(BackBuffer& buffer, const Camera& camera, int32_t gx, int32_t gy, const Sprite& sprite,
                      const Sprite& mask);

// Fills the buffer with picture n (240 x 320 portrait), turned so that the display's normal turn
// shows it upright; buffer (x, y) takes the picture's row x from its top, column 239 - y. A
// picture of any other size, or a number outside 0..2, draws nothing.
void drawPicture(BackBuffer& buffer, const SpriteBank& bank, int32_t n);

// Copies a ready-made RGB565 image, stored bottom row first: stored row r goes to buffer row
// y0 + height - r, columns x0 .. x0 + width - 1. Pixels that would fall outside the buffer are
// skipped.
void drawImage565(BackBuffer& buffer, int32_t x0, int32_t y0, int32_t w, int32_t h, const uint16_t* pixels);

}  // namespace bd
