// The copy of the back buffer onto a panel, apart from the platform calls of the writers.
#include <cstring>

#include "gfx/display.h"

namespace bd {

namespace {

bool flippedTurn(const Game& game) { return game.screenFlipped != 0 && game.phase == Playing; }

inline void store(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }

// Copies and clears in one pass. Panel pixel (c, r) lies at P + dc * c + dr * r; every back
// buffer pixel is visited once. With no panel the buffer is still cleared, so that the next
// frame is composed on black.
void copyTurned(const Game& game, BackBuffer& buffer, uint8_t* p, ptrdiff_t dc, ptrdiff_t dr) {
    uint16_t* src = buffer.pixels;
    if (p == nullptr) {
        std::memset(src, 0, sizeof buffer.pixels);
        return;
    }
    if (flippedTurn(game)) {
        // (x, y) -> (y, 319 - x)
        for (int y = 0; y < kScreenH; ++y) {
            const ptrdiff_t row0 = dc * y + dr * (kPanelH - 1);
            for (int x = 0; x < kScreenW; ++x) {
                store(p + (row0 - dr * x), src[y * kScreenW + x]);
                src[y * kScreenW + x] = 0;
            }
        }
    } else {
        // (x, y) -> (239 - y, x)
        for (int y = 0; y < kScreenH; ++y) {
            const ptrdiff_t column = dc * (kPanelW - 1 - y);
            for (int x = 0; x < kScreenW; ++x) {
                store(p + (column + dr * x), src[y * kScreenW + x]);
                src[y * kScreenW + x] = 0;
            }
        }
    }
}

}  // namespace

void copyToPanel(const Game& game, BackBuffer& buffer, uint8_t* base, PanelLayout layout) {
    switch (layout) {
        case PanelLayout::Alt: copyTurned(game, buffer, base, 640, -2); return;
        case PanelLayout::Direct: copyTurned(game, buffer, base, -640, 2); return;
        case PanelLayout::Standard: break;
    }
    copyTurned(game, buffer, base, 2, 480);
}

}  // namespace bd
