// Pause: the world stands still; go on, the level list, help, settings, the player's files out
// and in, or quit.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/player_archive.h"

#include "game/controls.h"
#include "game/window.h"

namespace bd::screens {

namespace {

constexpr const char* kPauseEntries[] = {"Go on playing", "Level list", "Controls",       "Settings",
                                         "Export my files", "Import my files", "Quit the game"};
constexpr int32_t kPauseCount = kPauseEntryCount;
constexpr int32_t kPauseTop = 78, kPauseRow = 17;  // the entries' rows
void drawPause(const Screens& s, const Ink& ink) {
    drawPlate(ink, 80, 40, 160, 180);
    drawTextAligned(ink, kFontTitle, 160, 62, "Paused", colour::gold, Align::Centre);
    fillRect(ink, 110, 68, 100, 1, colour::goldDark);
    for (int32_t i = 0; i < kPauseCount; ++i) {
        const int32_t y = kPauseTop + i * kPauseRow;
        if (i == s.selected) fillRect(ink, 92, y, 136, 15, colour::highlight, 220);
        drawTextAligned(ink, kFontBold, 160, y + 11, kPauseEntries[i], i == s.selected ? colour::pale : colour::parchment,
                        Align::Centre);
    }
    char keys[40], line[64];
    keysOf(s, ActPause, keys, sizeof keys, ", ");
    if (s.byTouch) std::snprintf(line, sizeof line, "tap an entry");
    else if (keys[0] == '\0' || std::strcmp(keys, "-") == 0) std::snprintf(line, sizeof line, "Escape: go on");
    else std::snprintf(line, sizeof line, "Escape, %s: go on", keys);
    drawTextAligned(ink, kFontSmall, 160, kPauseTop + kPauseCount * kPauseRow + 12, line, colour::dim, Align::Centre, 0);
}

void pauseKeys(Game& game, Screens& s) {
    if (pressed(game, kSeenUp)) s.selected = (s.selected + kPauseCount - 1) % kPauseCount;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % kPauseCount;
    int32_t x = 0, y = 0;
    bool choose = pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2);
    if (tapOf(game, s, x, y) && x > 92 && x < 228 && y >= kPauseTop && y < kPauseTop + kPauseCount * kPauseRow) {
        s.selected = (y - kPauseTop) / kPauseRow;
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
        case 4:
        case 5:
            // The player's files as one file in the per-user folder, and back.
            if (s.session != nullptr) {
                std::string line;
#ifdef __EMSCRIPTEN__
                // The page's own folder is out of the player's reach: its buttons do this.
                line = "the Export and Import buttons above the game take your files out and in";
#else
                if (s.selected == 4) exportPlayerFilesToFolder(line);
                else importPlayerFilesFromFolder(line);
#endif
                tellPlayer(*s.session, line.c_str());
            }
            s.open = ScreenNone;
            break;
        default: requestQuit(); break;
    }
}

void drawPauseScreen(const Game&, const Screens& s, const Ink& ink) { drawPause(s, ink); }

}  // namespace

const Screen kPauseScreen = {nullptr, pauseKeys, drawPauseScreen, nullptr};

const char* pauseEntry(int32_t i) { return i >= 0 && i < kPauseCount ? kPauseEntries[i] : ""; }

}  // namespace bd::screens
