#include "gfx/display.h"

#include <cstring>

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

bool startsWith(const char16_t* s, const char* word) {
    for (size_t i = 0; word[i] != '\0'; ++i)
        if (s[i] != static_cast<char16_t>(word[i])) return false;  // stops at s's terminator
    return true;
}

}  // namespace

void writeDisplayStandard(const Game& game, BackBuffer& buffer) {
    uint8_t* p = platformBeginDraw();
    copyTurned(game, buffer, p, 2, 480);
    if (p != nullptr) platformEndDraw();
}

void writeDisplayAlt(const Game& game, BackBuffer& buffer) {
    uint8_t* p = platformBeginDraw();
    copyTurned(game, buffer, p, 640, -2);
    if (p != nullptr) platformEndDraw();
}

void writeDisplayDirect(const Game& game, BackBuffer& buffer) {
    copyTurned(game, buffer, platformDirectPanelBase(), -640, 2);
}

DisplayWriter selectDisplayWriterFor(const char16_t* oem) {
    if (oem == nullptr) return writeDisplayStandard;
    if (startsWith(oem, "Compaq")) {
        // The fifteenth character, when the string is that long.
        for (int i = 6; i < 14; ++i)
            if (oem[i] == 0) return writeDisplayAlt;
        return oem[14] == u'8' ? writeDisplayDirect : writeDisplayAlt;
    }
    if (startsWith(oem, "Palmax")) return writeDisplayAlt;
    return writeDisplayStandard;
}

PanelLayout panelLayoutOf(DisplayWriter writer) {
    if (writer == writeDisplayAlt) return PanelLayout::Alt;
    if (writer == writeDisplayDirect) return PanelLayout::Direct;
    return PanelLayout::Standard;
}

DisplayWriter selectDisplayWriter() {
    char16_t oem[100] = {};
    if (!platformOemInfo(oem)) oem[0] = 0;
    oem[99] = 0;
    DisplayWriter writer = selectDisplayWriterFor(oem);
    platformSetPanelLayout(panelLayoutOf(writer));
    return writer;
}

}  // namespace bd
