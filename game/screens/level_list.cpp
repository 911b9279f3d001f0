// The level list: every level with its best moves and time, a saved game, and a lock on those
// not reached yet; Enter or a tap plays the level chosen.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/controls.h"
#include "game/editor.h"
#include "game/game.h"
#include "game/language.h"
#include "game/level_set.h"

namespace bd::screens {

namespace {

constexpr int32_t kListRows = 12;
constexpr int32_t kRowHeight = 14;
constexpr int32_t kListTop = 38;

// The levels played: the main set's, or those of a set of the player's own that load.
int32_t levelCount(const Screens& s) { return s.session != nullptr ? s.session->loaded.levelCount : kLevelCount; }

// The sources of the player's set that do not load, listed after its levels with their reason.
const LevelSetEntry* unloaded(const Screens& s, int32_t k) {
    if (s.session == nullptr || s.session->loaded.ownSet == nullptr) return nullptr;
    for (const LevelSetEntry& e : s.session->loaded.ownSet->levels)
        if (!e.loaded && k-- == 0) return &e;
    return nullptr;
}

int32_t listCount(const Screens& s) {
    int32_t n = levelCount(s);
    while (unloaded(s, n - levelCount(s)) != nullptr) ++n;
    return n;
}

// The last row: the player's own levels, in the editor (with the game's session only).
int32_t myLevelsRow(const Screens& s) { return s.session != nullptr ? listCount(s) : -1; }
int32_t rowCount(const Screens& s) { return listCount(s) + (s.session != nullptr ? 1 : 0); }

void openMyLevels(Game& game, Screens& s) {
    std::string error;
    openEditor(game, *s.session, s, nullptr, 1, error);
}

bool levelOpen(const Game& game, const Screens& s, int32_t level) {
    // As the level keys allow: every level up to the highest reached.
    const int32_t count = levelCount(s);
    const int32_t highest = game.progress.highestLevel >= count ? count - 1 : game.progress.highestLevel;
    return level >= 0 && level <= highest;
}

void keepSelectedShown(Screens& s, int32_t rows) {
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + rows) s.top = s.selected - rows + 1;
    if (s.top < 0) s.top = 0;
}

void chooseLevel(Game& game, Screens& s, int32_t level) {
    if (!levelOpen(game, s, level)) return;
    s.open = ScreenNone;
    // As the level keys do it: one below, and the advance starts it.
    game.progress.level = level - 1;
    game.progress.advanceRequest = 1;
    game.progress.restartRequest = 0;
    game.phase = Playing;
}

void drawLockMark(const Ink& ink, int32_t x, int32_t y) {
    // A small padlock: a shackle over a body.
    fillRect(ink, x + 1, y - 8, 4, 1, colour::dim);
    fillRect(ink, x, y - 7, 1, 3, colour::dim);
    fillRect(ink, x + 5, y - 7, 1, 3, colour::dim);
    fillRect(ink, x - 1, y - 4, 8, 5, colour::dim);
    fillRect(ink, x + 2, y - 3, 2, 2, colour::slab);
}

void drawLevelList(const Game& game, const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, "Levels", colour::gold, Align::Centre);
    fillRect(ink, 120, 29, 80, 1, colour::goldDark);
    drawTextAligned(ink, kFontSmall, 250, 35, "moves", colour::dim, Align::Right, 0);
    drawTextAligned(ink, kFontSmall, 290, 35, "time", colour::dim, Align::Right, 0);
    char line[96];
    for (int32_t row = 0; row < kListRows; ++row) {
        const int32_t level = s.top + row;
        if (level >= rowCount(s)) break;
        const int32_t y = kListTop + row * kRowHeight;
        const int32_t base = y + 10;
        if (level == s.selected) {
            fillRect(ink, 10, y, 300, kRowHeight - 1, colour::highlight, 220);
            fillRect(ink, 10, y, 2, kRowHeight - 1, colour::gold);
        }
        if (level == myLevelsRow(s)) {
            drawText(ink, kFontBold, 42, base, tr("My levels"), colour::gold);
            drawText(ink, kFontSmall, 48 + textWidth(kFontBold, tr("My levels")), base, tr("make a level, or edit your own"),
                     colour::pale, 0);
            continue;
        }
        if (const LevelSetEntry* e = unloaded(s, level - levelCount(s))) {
            // A source that does not load: its reason, where its title would be.
            std::snprintf(line, sizeof line, "%s", e->reason.c_str());
            drawText(ink, kFontSmall, 16, base, line, colour::dim, 0);
            continue;
        }
        const bool open = levelOpen(game, s, level);
        const LevelResult r = resultOf(s, level);
        const bool finished = r.finished || level < game.progress.highestLevel;
        const uint16_t text = open ? colour::parchment : colour::dim;
        std::snprintf(line, sizeof line, "%02d", static_cast<int>(level));
        drawTextAligned(ink, kFontBold, 34, base, line, open ? colour::gold : colour::dim, Align::Right);
        const char* title = titleOf(s, level);
        std::snprintf(line, sizeof line, "%s", title[0] != '\0' ? title : "Level");
        drawText(ink, kFontBold, 42, base, line, text);
        if (r.hasResume) {
            const int32_t w = textWidth(kFontBold, line);
            drawText(ink, kFontSmall, 48 + w, base, "saved game", colour::pale, 0);
        }
        if (r.bestMoves > 0) {
            std::snprintf(line, sizeof line, "%d", static_cast<int>(r.bestMoves));
            drawTextAligned(ink, kFontSmall, 250, base, line, text, Align::Right, 0);
        }
        if (r.bestFrames > 0) {
            formatTime(r.bestFrames, line, sizeof line);
            drawTextAligned(ink, kFontSmall, 290, base, line, text, Align::Right, 0);
        }
        if (!open) {
            drawLockMark(ink, 298, base);
        } else if (finished) {
            const char mark[2] = {kMarkCheck, '\0'};
            drawText(ink, kFontBold, 297, base, mark, colour::green);
        } else {
            // The level to play next.
            const char mark[2] = {kMarkRight, '\0'};
            drawText(ink, kFontBold, 297, base, mark, colour::gold);
        }
    }
    // A scroll bar: where the rows shown lie among all.
    const int32_t barH = kListRows * kRowHeight;
    fillRect(ink, 313, kListTop, 1, barH, colour::goldDark, 160);
    const int32_t rows = rowCount(s) > kListRows ? rowCount(s) : kListRows;
    fillRect(ink, 312, kListTop + barH * s.top / rows, 3, barH * kListRows / rows, colour::gold);
    std::snprintf(line, sizeof line, "Enter: play   %s: back   PgUp/PgDn: page   reached %d of %d", firstKey(s, ActLevelList, "L"),
                  static_cast<int>(game.progress.highestLevel >= levelCount(s) ? levelCount(s) : game.progress.highestLevel + 1),
                  static_cast<int>(levelCount(s)));
    drawTextAligned(ink, kFontSmall, 160, 228, line, colour::dim, Align::Centre, 0);
}

void listKeys(Game& game, Screens& s) {
    const int32_t count = rowCount(s);
    if (pressed(game, kSeenUp)) --s.selected;
    if (pressed(game, kSeenDown)) ++s.selected;
    if (pressed(game, kSeenLeft) || pressedEither(game, kKeyPrevLevel, kKeyPrevLevel2)) s.selected -= kListRows;
    if (pressed(game, kSeenRight) || pressedEither(game, kKeyNextLevel, kKeyNextLevel2)) s.selected += kListRows;
    if (s.selected < 0) s.selected = 0;
    if (s.selected >= count) s.selected = count - 1;
    keepSelectedShown(s, kListRows);
    int32_t x = 0, y = 0;
    if (tapOf(game, s, x, y) && y >= kListTop && y < kListTop + kListRows * kRowHeight && x > 8 && x < 312) {
        const int32_t level = s.top + (y - kListTop) / kRowHeight;
        if (level < count) {
            s.selected = level;
            if (level == myLevelsRow(s)) openMyLevels(game, s);
            else chooseLevel(game, s, level);
            return;
        }
    }
    if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) {
        if (s.selected == myLevelsRow(s)) openMyLevels(game, s);
        else chooseLevel(game, s, s.selected);
    }
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) s.open = ScreenNone;
}

void openList(Game& game, Screens& s) {
    readKeptResults(s);
    // The level in play, or the one to play next.
    int32_t level = game.phase == Playing ? game.progress.level : game.progress.highestLevel;
    if (level >= levelCount(s)) level = levelCount(s) - 1;
    if (level < 0) level = 0;
    s.selected = level;
    keepSelectedShown(s, kListRows);
}

}  // namespace

const Screen kLevelListScreen = {openList, listKeys, drawLevelList, nullptr};

}  // namespace bd::screens
