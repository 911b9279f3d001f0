// The level list: every level with its best moves and time, a saved game, and a lock on those
// not reached yet; Enter or a tap plays the level chosen.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/controls.h"
#include "game/editor.h"
#include "game/language.h"
#include "game/game.h"
#include "game/level_set.h"

namespace bd::screens {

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

namespace {

// The rows in the text size in effect: one line each, or in the large size two (the title, then
// its results), as many as there is room for above the foot.
struct ListLayout {
    int32_t titleBase, rule, header, top, rowH, rows;
};

void listFoot(const Game& game, const Screens& s, char* line, size_t room);
ListLayout listLayout(const Game& game, const Screens& s) {
    ListLayout l = largeText() ? ListLayout{32, 36, 52, 56, 32, 0} : ListLayout{24, 29, 35, 38, 14, 12};
    char foot[160];
    listFoot(game, s, foot, sizeof foot);
    int32_t starts[3], lengths[3];
    const int32_t footTop = 229 - (wrapText(faceSmall(), foot, 296, starts, lengths, 3) - 1) * faceSmall().lineHeight -
                            faceSmall().ascent - 2;
    const int32_t room = (footTop - l.top) / l.rowH;
    if (l.rows == 0 || room < l.rows) l.rows = room;
    return l;
}

void listFoot(const Game& game, const Screens& s, char* line, size_t room) {
    std::snprintf(line, room, tr("Enter: play   %s: back   PgUp/PgDn: page   reached %d of %d"), firstKey(s, ActLevelList, "L"),
                  static_cast<int>(game.progress.highestLevel >= levelCount(s) ? levelCount(s) : game.progress.highestLevel + 1),
                  static_cast<int>(levelCount(s)));
}


bool levelOpen(const Game& game, const Screens& s, int32_t level) {
    // As the level keys allow: every level up to the highest reached.
    const int32_t count = levelCount(s);
    const int32_t highest = game.progress.highestLevel >= count ? count - 1 : game.progress.highestLevel;
    return level >= 0 && level <= highest;
}

int32_t rowCount(const Screens& s) { return listCount(s) + (s.session != nullptr ? 1 : 0); }

void openMyLevels(Game& game, Screens& s) {
    std::string error;
    openEditor(game, *s.session, s, nullptr, 1, error);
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
    const ListLayout l = listLayout(game, s);
    const int large = largeText();
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, faceTitle(), 160, l.titleBase, tr("Levels"), colour::gold, Align::Centre);
    fillRect(ink, 120, l.rule, 80, 1, colour::goldDark);
    const int32_t movesRight = large ? 236 : 250;
    drawTextAligned(ink, faceSmall(), movesRight, l.header, tr("moves"), colour::dim, Align::Right, 0);
    drawTextAligned(ink, faceSmall(), 290, l.header, tr("time"), colour::dim, Align::Right, 0);
    char line[96];
    for (int32_t row = 0; row < l.rows; ++row) {
        const int32_t level = s.top + row;
        if (level >= rowCount(s)) break;
        const int32_t y = l.top + row * l.rowH;
        const int32_t base = y + (large ? 15 : 10);
        const int32_t second = large ? y + 29 : base;  // the results' line
        if (level == s.selected) {
            fillRect(ink, 10, y, 300, l.rowH - 1, colour::highlight, 220);
            fillRect(ink, 10, y, 2, l.rowH - 1, colour::gold);
        }
        if (level == myLevelsRow(s)) {
            drawText(ink, faceBold(), 42, base, tr("My levels"), colour::gold);
            if (large)
                drawText(ink, faceSmall(), 42, second, tr("make a level, or edit your own"), colour::pale, 0);
            else
                drawText(ink, faceSmall(), 48 + textWidth(faceBold(), tr("My levels")), base, tr("make a level, or edit your own"),
                         colour::pale, 0);
            continue;
        }
        if (const LevelSetEntry* e = unloaded(s, level - levelCount(s))) {
            // A source that does not load: its reason, where its title would be.
            std::snprintf(line, sizeof line, "%s", e->reason.c_str());
            drawText(ink, faceSmall(), 16, base, line, colour::dim, 0);
            continue;
        }
        const bool open = levelOpen(game, s, level);
        const LevelResult r = resultOf(s, level);
        const bool finished = r.finished || level < game.progress.highestLevel;
        const uint16_t text = open ? colour::parchment : colour::dim;
        const int32_t numberRight = large ? 46 : 34, titleX = numberRight + 8;
        std::snprintf(line, sizeof line, "%02d", static_cast<int>(level));
        drawTextAligned(ink, faceBold(), numberRight, base, line, open ? colour::gold : colour::dim, Align::Right);
        const char* title = titleOf(s, level);
        std::snprintf(line, sizeof line, "%s", title[0] != '\0' ? title : tr("Level"));
        drawText(ink, faceBold(), titleX, base, line, text);
        if (r.hasResume) {
            const int32_t x = large ? titleX : titleX + 6 + textWidth(faceBold(), line);
            drawText(ink, faceSmall(), x, second, tr("saved game"), colour::pale, 0);
        }
        if (r.bestMoves > 0) {
            std::snprintf(line, sizeof line, "%d", static_cast<int>(r.bestMoves));
            drawTextAligned(ink, faceSmall(), movesRight, second, line, text, Align::Right, 0);
        }
        if (r.bestFrames > 0) {
            formatTime(r.bestFrames, line, sizeof line);
            drawTextAligned(ink, faceSmall(), 290, second, line, text, Align::Right, 0);
        }
        if (!open) {
            drawLockMark(ink, 298, base);
        } else if (finished) {
            const char mark[2] = {kMarkCheck, '\0'};
            drawText(ink, faceBold(), 297, base, mark, colour::green);
        } else {
            // The level to play next.
            const char mark[2] = {kMarkRight, '\0'};
            drawText(ink, faceBold(), 297, base, mark, colour::gold);
        }
    }
    // A scroll bar: where the rows shown lie among all.
    const int32_t barH = l.rows * l.rowH;
    fillRect(ink, 313, l.top, 1, barH, colour::goldDark, 160);
    const int32_t rows = rowCount(s) > l.rows ? rowCount(s) : l.rows;
    fillRect(ink, 312, l.top + barH * s.top / rows, 3, barH * l.rows / rows, colour::gold);
    listFoot(game, s, line, sizeof line);
    drawFoot(ink, line, 228);
}

void listKeys(Game& game, Screens& s) {
    const int32_t count = rowCount(s);
    const ListLayout l = listLayout(game, s);
    if (pressed(game, kSeenUp)) --s.selected;
    if (pressed(game, kSeenDown)) ++s.selected;
    if (pressed(game, kSeenLeft) || pressedEither(game, kKeyPrevLevel, kKeyPrevLevel2)) s.selected -= l.rows;
    if (pressed(game, kSeenRight) || pressedEither(game, kKeyNextLevel, kKeyNextLevel2)) s.selected += l.rows;
    if (s.selected < 0) s.selected = 0;
    if (s.selected >= count) s.selected = count - 1;
    keepSelectedShown(s, l.rows);
    int32_t x = 0, y = 0;
    if (tapOf(game, s, x, y) && y >= l.top && y < l.top + l.rows * l.rowH && x > 8 && x < 312) {
        const int32_t level = s.top + (y - l.top) / l.rowH;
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
    keepSelectedShown(s, listLayout(game, s).rows);
}

}  // namespace

// The last row: the player's own levels, in the editor (with the game's session only).
int32_t myLevelsRow(const Screens& s) { return s.session != nullptr ? listCount(s) : -1; }

const Screen kLevelListScreen = {openList, listKeys, drawLevelList, nullptr};

}  // namespace bd::screens
