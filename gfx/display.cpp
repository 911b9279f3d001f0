/*
 * Picks the routine that copies the back buffer to the panel, and holds the three such routines.
 * They differ in where the panel's base comes from and in the layout they pass to copyToPanel.
 * selectDisplayWriter also reports the matching layout to the platform, so writer and panel layer
 * agree.
 */
#include "gfx/display.h"

#include <cstring>

namespace bd {

namespace {

bool startsWith(const char16_t* s, const char* word) {
    for (size_t i = 0; word[i] != '\0'; ++i)
        if (s[i] != static_cast<char16_t>(word[i])) return false;  // stops at s's terminator
    return true;
}

}  // namespace

void writeDisplayStandard(const Game& game, BackBuffer& buffer) {
    uint8_t* p = platformBeginDraw();
    copyToPanel(game, buffer, p, PanelLayout::Standard);
    // Ends only a draw that began; copyToPanel runs even with a null base, to clear the buffer.
    if (p != nullptr) platformEndDraw();
}

void writeDisplayAlt(const Game& game, BackBuffer& buffer) {
    uint8_t* p = platformBeginDraw();
    copyToPanel(game, buffer, p, PanelLayout::Alt);
    if (p != nullptr) platformEndDraw();
}

void writeDisplayDirect(const Game& game, BackBuffer& buffer) {
    copyToPanel(game, buffer, platformDirectPanelBase(), PanelLayout::Direct);
}

DisplayWriter selectDisplayWriterFor(const char16_t* oem) {
    if (oem == nullptr) return writeDisplayStandard;
    if (startsWith(oem, "Compaq")) {
        // The fifteenth character, when the string is that long.
        for (int i = 6; i < 14; ++i)
            if (oem[i] == 0) return writeDisplayAlt;
        // Indexes 6 to 13 are known to be non-zero here, so index 14 is at worst the terminator.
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
    // Ends the string even if all 100 places were filled.
    oem[99] = 0;
    DisplayWriter writer = selectDisplayWriterFor(oem);
    platformSetPanelLayout(panelLayoutOf(writer));
    return writer;
}

}  // namespace bd
