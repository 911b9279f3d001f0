/*
 * Draws sprites, pictures and ready-made images into the RGB565 back buffer. Both sprite routines
 * let place work out the position and clip the columns once, then test each row against the buffer
 * as they go. Pixels are then written by opaque565, blend565 or shade565, which turn four-byte
 * pixels into 565 values.
 */
#include "gfx/draw.h"

namespace bd {

namespace {

// The parts are added without masks, so red must be a multiple of 8 and green of 4: red 249 would
// spill a bit into green. 248, 252, 255 gives 63488 + 2016 + 31 = 65535.
inline uint16_t opaque565(const uint8_t* p) {
    // The colour bytes are pre-quantised, so they are not masked.
    return static_cast<uint16_t>(p[0] * 256 + p[1] * 8 + (p[2] >> 3));
}

inline uint16_t blend565(const uint8_t* p, uint32_t d) {
    const uint32_t a = p[3];
    const uint32_t keep = 255 - a;
    // Each mask drops the fraction below its channel, which would otherwise run into the next one
    // after the shift. Blue 255 at alpha 128 over black: 31 * 128 = 3968, masked to 3840, shifted
    // to 15.
    const uint32_t blue = ((p[2] >> 3) * a + (d & 0x001Fu) * keep) & 0x1F00u;
    const uint32_t green = (p[1] * 8u * a + (d & 0x07E0u) * keep) & 0x7E000u;
    const uint32_t red = (p[0] * 256u * a + (d & 0xF800u) * keep) & 0xF80000u;
    return static_cast<uint16_t>((blue + green + red) >> 8);
}

inline uint16_t shade565(const uint8_t* p, uint32_t m) {
    // Each product has up to 16 bits, so its top bits are the darkened channel. Red 248 with m 128
    // gives 31744, masked to 30720, which is red 15 of 31.
    return static_cast<uint16_t>(((p[0] * m) & 0xF800u) + (((p[1] * m) >> 5) & 0x07E0u) + ((p[2] * m) >> 11));
}

// Where a sprite drawn at (gx, gy) starts, and which of its columns fall inside the buffer.
struct Placement {
    int32_t left;   // buffer x of stored column 0
    int32_t base;   // buffer y of stored row 0
    int32_t i0, i1; // visible columns [i0, i1)
};

bool place(const Camera& camera, int32_t gx, int32_t gy, const Sprite& s, Placement& at) {
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return false;
    at.left = gx * s.width + camera.camX;
    at.base = kScreenH - 1 - gy * s.height - camera.camY;
    at.i0 = at.left < 0 ? -at.left : 0;
    // A sprite 24 wide with left -10 shows columns 10 to 23; with left 310 it shows 0 to 9. One
    // wholly outside gives i0 >= i1 and is refused.
    at.i1 = kScreenW - at.left < s.width ? kScreenW - at.left : s.width;
    return at.i0 < at.i1;
}

}  // namespace

void drawSprite(BackBuffer& buffer, const Camera& camera, int32_t gx, int32_t gy, const Sprite& s) {
    Placement at;
    if (!place(camera, gx, gy, s, at)) return;
    for (int32_t j = 0; j < s.height; ++j) {
        const int32_t y = at.base - j;
        if (y < 0 || y >= kScreenH) continue;
        uint16_t* row = buffer.pixels + y * kScreenW;
        const uint8_t* src = s.pixels + static_cast<size_t>(j) * static_cast<size_t>(s.width) * 4;
        for (int32_t i = at.i0; i < at.i1; ++i) {
            const uint8_t* p = src + i * 4;
            if (p[3] == 255) {
                row[at.left + i] = opaque565(p);
            } else if (p[3] != 0) {
                row[at.left + i] = blend565(p, row[at.left + i]);
            }
        }
    }
}

void drawSpriteShaded(BackBuffer& buffer, const Camera& camera, int32_t gx, int32_t gy, const Sprite& s,
                      const Sprite& mask) {
    // Pixel counts are compared, not shapes, because the mask is read at the sprite's own offsets;
    // 64 bits keep the products from overflowing.
    const int64_t need = static_cast<int64_t>(s.width) * s.height;
    if (mask.pixels == nullptr || static_cast<int64_t>(mask.width) * mask.height < need) {
        drawSprite(buffer, camera, gx, gy, s);
        return;
    }
    Placement at;
    if (!place(camera, gx, gy, s, at)) return;
    for (int32_t j = 0; j < s.height; ++j) {
        const int32_t y = at.base - j;
        if (y < 0 || y >= kScreenH) continue;
        uint16_t* row = buffer.pixels + y * kScreenW;
        const size_t first = static_cast<size_t>(j) * static_cast<size_t>(s.width) * 4;
        const uint8_t* src = s.pixels + first;
        const uint8_t* shade = mask.pixels + first;
        for (int32_t i = at.i0; i < at.i1; ++i) {
            const uint8_t* p = src + i * 4;
            if (p[3] != 0) row[at.left + i] = shade565(p, shade[i * 4]);
        }
    }
}

void drawPicture(BackBuffer& buffer, const SpriteBank& bank, int32_t n) {
    if (n < 0 || n >= kPictureCount) return;
    const Sprite& pic = bank.pictures[n];
    // The loops below index by these exact sizes, so another size would read the wrong pixels or
    // run past the end.
    if (pic.width != kPictureWidth || pic.height != kPictureHeight || pic.pixels == nullptr) return;
    for (int32_t y = 0; y < kScreenH; ++y) {
        // Buffer (0, 0) takes column 239 of stored row 319, the picture's top right corner.
        const int32_t column = kPictureWidth - 1 - y;
        for (int32_t x = 0; x < kScreenW; ++x) {
            // Row x from the picture's top is stored row 319 - x (the bank keeps rows bottom first).
            const int32_t stored = kPictureHeight - 1 - x;
            buffer.pixels[y * kScreenW + x] = opaque565(pic.pixels + (stored * kPictureWidth + column) * 4);
        }
    }
}

void drawImage565(BackBuffer& buffer, int32_t x0, int32_t y0, int32_t w, int32_t h, const uint16_t* pixels) {
    if (pixels == nullptr) return;
    for (int32_t r = 0; r < h; ++r) {
        // With y0 10 and h 4, stored row 0 lands on row 14 and row 3 on row 11.
        const int32_t y = y0 + h - r;
        if (y < 0 || y >= kScreenH) continue;
        for (int32_t c = 0; c < w; ++c) {
            const int32_t x = x0 + c;
            if (x >= 0 && x < kScreenW) buffer.pixels[y * kScreenW + x] = pixels[r * w + c];
        }
    }
}

}  // namespace bd
