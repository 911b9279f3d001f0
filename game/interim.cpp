#include "game/interim.h"

namespace bd {

#ifdef BD_INTERIM_GFX
// Draws nothing and ticks nothing: the map stays as the level set-up left it.
void composeFrame(Game&, const SpriteBank&, BackBuffer&, int32_t&) {}
void drawPictureScreen(const Game&, const SpriteBank&, BackBuffer&) {}

void drawImage565(BackBuffer& back, int32_t x0, int32_t y0, int32_t w, int32_t h, const uint16_t* pixels) {
    for (int32_t r = 0; r < h; ++r) {
        int32_t y = y0 + h - r;
        for (int32_t c = 0; c < w; ++c) back.pixels[y * kScreenW + x0 + c] = pixels[r * w + c];
    }
}

int loadSpriteBank(SpriteBank&) { return 1; }
int loadSpriteBankFrom(SpriteBank&, const char*) { return 1; }

namespace {
void clearBackBuffer(const Game&, BackBuffer& back) {
    for (uint16_t& p : back.pixels) p = 0;
}
}  // namespace

DisplayWriter selectDisplayWriter() { return clearBackBuffer; }
#endif


}  // namespace bd
