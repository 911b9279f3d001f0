// Pause: the world stands still; go on, the level list, help, settings, or quit.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/window.h"

namespace bd::screens {

namespace {

constexpr const char* kPauseEntries[] = {"Go on playing", "Level list", "Controls", "Settings", "Quit the game"};
constexpr int32_t kPauseCount = 5;

void drawPause(const Screens& s, const Ink& ink) {
    drawPlate(ink, 80, 44, 160, 152);
    drawTextAligned(ink, kFontTitle, 160, 66, "Paused", colour::gold, Align::Centre);
    fillRect(ink, 110, 71, 100, 1, colour::goldDark);
    for (int32_t i = 0; i < kPauseCount; ++i) {
        const int32_t y = 80 + i * 18;
        if (i == s.selected) fillRect(ink, 92, y, 136, 15, colour::highlight, 220);
        drawTextAligned(ink, kFontBold, 160, y + 11, kPauseEntries[i], i == s.selected ? colour::pale : colour::parchment,
                        Align::Centre);
    }
    char keys[40], line[64];
    keysOf(s, ActPause, keys, sizeof keys, ", ");
    if (s.byTouch) std::snprintf(line, sizeof line, "tap an entry");
    else if (keys[0] == '\0' || std::strcmp(keys, "-") == 0) std::snprintf(line, sizeof line, "Escape: go on");
    else std::snprintf(line, sizeof line, "Escape, %s: go on", keys);
    drawTextAligned(ink, kFontSmall, 160, 188, line, colour::dim, Align::Centre, 0);
}

void pauseKeys(Game& game, Screens& s) {
    if (pressed(game, kSeenUp)) s.selected = (s.selected + kPauseCount - 1) % kPauseCount;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % kPauseCount;
    int32_t x = 0, y = 0;
    bool choose = pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2);
    if (tapOf(game, s, x, y) && x > 92 && x < 228 && y >= 80 && y < 80 + kPauseCount * 18) {
        s.selected = (y - 80) / 18;
        choose = true;
    }
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) {
        s.open = ScreenNone;
        return;
    }
    if (!choose) return;
    switch (s.selected) {
        case 0: s.open = ScreenNone; break;
        case 1: openScreen(game, s, ScreenLevelList); break;
        case 2: openScreen(game, s, ScreenHelp); break;
        case 3: openScreen(game, s, ScreenSettings); break;
        default: requestQuit(); break;
    }
}

void drawPauseScreen(const Game&, const Screens& s, const Ink& ink) { drawPause(s, ink); }

}  // namespace

const Screen kPauseScreen = {nullptr, pauseKeys, drawPauseScreen, nullptr};

}  // namespace bd::screens
