// Pause: the world stands still; go on, the level list, help, settings, the player's files out
// and in, or quit.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/player_archive.h"

#include "game/controls.h"
#include "game/language.h"
#include "game/window.h"

namespace bd::screens {

namespace {

// The order is tied to the case numbers in pauseKeys, so moving an entry means moving its case
// too. The texts are translated only when drawn.
constexpr const char* kPauseEntries[] = {tx("Go on playing"),   tx("Level list"),      tx("Controls"),     tx("Settings"),
                                         tx("Export my files"), tx("Import my files"), tx("Quit the game")};
// The count comes from screen.h rather than from the array; both must stay at seven, or the loops
// would read past the end or miss an entry.
constexpr int32_t kPauseCount = kPauseEntryCount;

// The plate and the entries' rows, in the text size in effect (the large plate is wider and
// taller).
struct PauseLayout {
    int32_t x, y, w, h;
    int32_t titleBase, top, row;
};
PauseLayout pauseLayout() {
    // Seven rows must end inside the plate with room for the foot: 78 + 7 * 17 = 197 of 220 in the
    // small size, 44 + 7 * 24 = 212 of 236 in the large.
    return largeText() ? PauseLayout{30, 4, 260, 232, 33, 44, 24} : PauseLayout{80, 40, 160, 180, 62, 78, 17};
}

void drawPause(const Screens& s, const Ink& ink) {
    const PauseLayout l = pauseLayout();
    drawPlate(ink, l.x, l.y, l.w, l.h);
    drawTextAligned(ink, faceTitle(), 160, l.titleBase, tr("Paused"), colour::gold, Align::Centre);
    fillRect(ink, 110, l.titleBase + 6, 100, 1, colour::goldDark);
    for (int32_t i = 0; i < kPauseCount; ++i) {
        const int32_t y = l.top + i * l.row;
        if (i == s.selected) fillRect(ink, l.x + 12, y, l.w - 24, l.row - 2, colour::highlight, 220);
        drawTextAligned(ink, faceBold(), 160, y + (l.row - 2 + faceBold().ascent) / 2 - 1, tr(kPauseEntries[i]),
                        i == s.selected ? colour::pale : colour::parchment, Align::Centre);
    }
    char keys[40], line[64];
    keysOf(s, ActPause, keys, sizeof keys, ", ");
    if (s.byTouch) std::snprintf(line, sizeof line, "%s", tr("tap an entry"));
    else if (keys[0] == '\0' || std::strcmp(keys, "-") == 0) std::snprintf(line, sizeof line, "%s", tr("Escape: go on"));
    else std::snprintf(line, sizeof line, tr("Escape, %s: go on"), keys);
    drawFoot(ink, line, l.top + kPauseCount * l.row + faceSmall().ascent + 3, 160, l.w - 16);
}

void pauseKeys(Game& game, Screens& s) {
    // Adding kPauseCount - 1 keeps the remainder from going negative: from entry 0, (0 + 6) % 7 =
    // 6, the last.
    if (pressed(game, kSeenUp)) s.selected = (s.selected + kPauseCount - 1) % kPauseCount;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % kPauseCount;
    int32_t x = 0, y = 0;
    bool choose = pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2);
    const PauseLayout l = pauseLayout();
    if (tapOf(game, s, x, y) && x > l.x + 12 && x < l.x + l.w - 12 && y >= l.top && y < l.top + kPauseCount * l.row) {
        // The bounds tested above keep this within 0 to 6; in the small size a tap at y 100 gives
        // (100 - 78) / 17 = 1, the level list.
        s.selected = (y - l.top) / l.row;
        choose = true;
    }
    // Leaving is tested before choosing, so when both come at once the menu closes and no entry
    // runs.
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) {
        s.open = ScreenNone;
        return;
    }
    if (!choose) return;
    // Entry 6 quits through default, so a new entry without its own case would quit as well.
    switch (s.selected) {
        case 0: s.open = ScreenNone; break;
        case 1: openScreen(game, s, ScreenLevelList); break;
        case 2: openScreen(game, s, ScreenHelp); break;
        case 3: openScreen(game, s, ScreenSettings); break;
        case 4:
        case 5:
            // The player's files as one file in the per-user folder, and back.
            if (s.session != nullptr) {
                // Receives the message on how the export or import went, which the player is then
                // told.
                std::string line;
#ifdef __EMSCRIPTEN__
                // The page's own folder is out of the player's reach: its buttons do this.
                line = utf8Of(tr("the Export and Import buttons above the game take your files out and in"));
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

// Gives the untranslated text, and an empty string for an index out of range.
const char* pauseEntry(int32_t i) { return i >= 0 && i < kPauseCount ? kPauseEntries[i] : ""; }

}  // namespace bd::screens
