// Help: every action with its keys as the settings have them, and the game in two lines.
#include "game/screens/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/language.h"
#include "game/settings.h"

namespace bd::screens {

namespace {

// Both pointers are borrowed: keys can point into the keyText or walk buffers that helpRows fills,
// so those buffers must live as long as the rows are read.
struct HelpRow {
    const char* keys;
    const char* what;
};

// Every action with its keys (walking as one row per key set), and the keys no setting changes.
int32_t helpRows(const Screens& s, HelpRow* rows, char (&keyText)[kActionCount][40], char (&walk)[2][64]) {
    // The caller's array needs room for two walking rows, one row for each action from ActGoOn on,
    // and the four fixed rows at the end.
    int32_t n = 0;
    // Without settings the arrow row stands in for walking and no second set is listed.
    bool arrows = s.settings == nullptr, wasd = false;
    walk[1][0] = '\0';
    if (s.settings != nullptr) {
        const Settings& st = *s.settings;
        // The short word replaces the key names only when all four directions match; one changed
        // key brings back four separate names.
        arrows = st.keys[ActWalkLeft][0] == 37 && st.keys[ActWalkUp][0] == 38 && st.keys[ActWalkRight][0] == 39 &&
                 st.keys[ActWalkDown][0] == 40;
        wasd = st.keys[ActWalkLeft][1] == 'A' && st.keys[ActWalkUp][1] == 'W' && st.keys[ActWalkRight][1] == 'D' &&
               st.keys[ActWalkDown][1] == 'S';
        // A key without a label becomes "-", since a null pointer must not reach %s.
        auto name = [](int32_t vk) { return keyLabel(vk) != nullptr ? keyLabel(vk) : "-"; };
        for (int set = 0; set < 2; ++set)
            std::snprintf(walk[set], sizeof walk[set], "%s %s %s %s", name(st.keys[ActWalkLeft][set]),
                          name(st.keys[ActWalkUp][set]), name(st.keys[ActWalkRight][set]), name(st.keys[ActWalkDown][set]));
    }
    if (arrows) std::snprintf(walk[0], sizeof walk[0], "%s", tr("Arrows"));
    if (wasd) std::snprintf(walk[1], sizeof walk[1], "WASD");
    const char* walkAndPush = tr("Walk and push");
    rows[n++] = {walk[0], walkAndPush};
    // A second set with no named key at all is left out, while a partly filled one such as "- W -
    // -" still gets its row. The first set is listed either way.
    if (walk[1][0] != '\0' && std::strcmp(walk[1], "- - - -") != 0) rows[n++] = {walk[1], walkAndPush};
    for (int32_t a = ActGoOn; a < kActionCount; ++a) {
        keysOf(s, a, keyText[a], sizeof keyText[a], " ");
        if (s.settings == nullptr || std::strcmp(keyText[a], "-") == 0) continue;
        rows[n++] = {keyText[a], actionLabel(a)};
    }
    rows[n++] = {tr("Escape"), tr("Back; in play, pause")};
    rows[n++] = {tr("Ctrl+Q"), tr("Quit the game")};
    rows[n++] = {"F11", tr("Full screen")};
    rows[n++] = {tr("Click"), tr("Touch menu")};
    return n;
}

// How the rows are laid out: in two columns when every row fits half the width, else in one;
// in pages of as many rows as there is room for, the last with the two lines about the game.
struct HelpLayout {
    int32_t columns, perColumn, pages, rowH, top;
    int32_t fullPage;  // the rows of a page before the last (the last has the lines about the game)
    int32_t keyWidth[2];
    int32_t goalTop;  // the baseline of the first line about the game
};

const char* kGoal[2] = {tx("Drop every ball into a box: the door opens. Then walk out."),
                        tx("Nothing can hurt you: restart a level whenever you like.")};

// The page part is added only when a layout with several pages is passed, so helpLayout can
// measure the foot both with and without it. s.top counts pages from 0, the text from 1.
const char* helpFoot(const Screens& s, char* line, size_t room, const HelpLayout* l) {
    if (s.byTouch) std::snprintf(line, room, "%s", tr("a tap: back"));
    else std::snprintf(line, room, tr("Escape, %s or Backspace: back"), firstKey(s, ActHelp, "F1"));
    if (l != nullptr && l->pages > 1) {
        const size_t n = std::strlen(line);
        std::snprintf(line + n, room - n, tr("   Up/Down: page %d of %d"), static_cast<int>(s.top + 1), static_cast<int>(l->pages));
    }
    return line;
}

// The foot's height limits the rows, yet its text depends on the page count. The first pass
// measures it without the page part; if several pages result, a second pass gets that layout as
// paged and measures the longer foot. A non-null paged ends the recursion there.
HelpLayout helpLayout(const Screens& s, const HelpRow* rows, int32_t n, const HelpLayout* paged = nullptr) {
    const int large = largeText();
    HelpLayout l{};
    l.rowH = large ? 20 : 14;
    l.top = large ? 56 : 44;
    // The lines about the game and the foot, from the bottom up.
    char foot[160];
    int32_t starts[6], lengths[6];
    const int32_t footLines = wrapText(faceSmall(), helpFoot(s, foot, sizeof foot, paged), 296, starts, lengths, 3);
    // The last foot line sits at 229 and further lines push the first one up, which also moves the
    // lines about the game and the room for rows.
    const int32_t footFirst = 229 - (footLines - 1) * faceSmall().lineHeight;
    int32_t goalLines = 0;
    for (const char* g : kGoal) goalLines += wrapText(faceSmall(), tr(g), 296, starts, lengths, 6);
    // The step of lineHeight + 2 must match the one drawHelp uses, or these lines would run into
    // the foot.
    l.goalTop = footFirst - (large ? 18 : 13) - (goalLines - 1) * (faceSmall().lineHeight + 2);
    // The + 1 counts the row at top itself: with top 44, rowH 14 and a lowest baseline of 170,
    // (170 - 44) / 14 + 1 = 10 rows.
    const int32_t rowsRoom = (l.goalTop - faceSmall().ascent - 3 - l.top) / l.rowH + 1;
    // Pages before the last have no lines about the game, so their rows may run down to the foot.
    const int32_t fullRoom = (footFirst - faceSmall().lineHeight - 3 - l.top) / l.rowH + 1;
    for (int32_t columns = 2; columns >= 1; --columns) {
        l.columns = columns;
        // Rounded up, so 17 rows in two columns give 9 on the left and 8 on the right.
        l.perColumn = (n + columns - 1) / columns;
        if (l.perColumn > rowsRoom) l.perColumn = rowsRoom;
        const int32_t perPage = l.perColumn * columns;
        l.pages = 1;
        l.fullPage = fullRoom;
        // Rows are taken off in full pages until the rest fits the last one: 25 rows with fullRoom
        // 15 and perPage 10 make two pages. With fullRoom 13, 12 rows remain after the first page,
        // so a third follows with only the lines about the game. The test on fullRoom stops a loop
        // that would never shrink left.
        for (int32_t left = n; left > perPage && fullRoom > 0; left -= fullRoom) ++l.pages;
        const int32_t colW = columns == 2 ? 150 : 292;
        // Two columns only on a single page.
        if (columns == 2 && l.pages > 1) continue;
        bool fits = true;
        l.keyWidth[0] = l.keyWidth[1] = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t col = columns == 2 ? i / l.perColumn : 0;
            const int32_t w = textWidth(faceBold(), rows[i].keys);
            if (w > l.keyWidth[col]) l.keyWidth[col] = w;
        }
        // This needs a second pass because descriptions start after the widest key of their
        // column, known only once every row is measured.
        for (int32_t i = 0; i < n && fits; ++i) {
            const int32_t col = columns == 2 ? i / l.perColumn : 0;
            fits = l.keyWidth[col] + 5 + textWidth(faceSmall(), rows[i].what) <= colW;
        }
        // If one column does not fit either, the loop still ends with that layout set.
        if (fits) break;
    }
    // Pages say so at the foot, which may take another line.
    if (l.pages > 1 && paged == nullptr) return helpLayout(s, rows, n, &l);
    return l;
}

void drawHelp(const Screens& s, const Ink& ink) {
    const int large = largeText();
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, faceTitle(), 160, large ? 32 : 24, tr("Controls"), colour::gold, Align::Centre);
    fillRect(ink, 100, large ? 37 : 29, 120, 1, colour::goldDark);
    char keyText[kActionCount][40], walk[2][64];
    HelpRow rows[kActionCount + 4];
    const int32_t n = helpRows(s, rows, keyText, walk);
    const HelpLayout l = helpLayout(s, rows, n);
    // s.top may lie past the last page when the layout has shrunk, so the page is limited here.
    const int32_t perPage = l.perColumn * l.columns, page = s.top < l.pages ? s.top : l.pages - 1;
    const bool last = page == l.pages - 1;
    const int32_t first = page * l.fullPage;
    for (int32_t i = first; i < n && i < first + (last ? perPage : l.fullPage); ++i) {
        // In one column k must not be divided by perColumn: a page before the last can hold more
        // rows than that, and the surplus would land in a second column.
        const int32_t k = i - first, col = l.columns == 2 ? k / l.perColumn : 0, row = l.columns == 2 ? k % l.perColumn : k;
        const int32_t x = col == 0 ? 12 : 172, y = l.top + row * l.rowH;
        drawText(ink, faceBold(), x, y, rows[i].keys, colour::pale);
        drawText(ink, faceSmall(), x + l.keyWidth[col] + 5, y, rows[i].what, colour::parchment, 0);
    }
    int32_t y = l.goalTop;
    for (int k = 0; k < 2 && last; ++k) {
        const char* goal = tr(kGoal[k]);
        int32_t starts[6], lengths[6];
        const int32_t lines = wrapText(faceSmall(), goal, 296, starts, lengths, 6);
        // y carries on from the first text to the second, so the second starts below however many
        // lines the first took.
        for (int32_t i = 0; i < lines; ++i, y += faceSmall().lineHeight + 2) {
            char line[160];
            // A wrapped piece is a start and a length inside goal, not a string of its own, so the
            // precision cuts it off.
            std::snprintf(line, sizeof line, "%.*s", static_cast<int>(lengths[i]), goal + starts[i]);
            drawTextAligned(ink, faceSmall(), 160, y, line, k == 0 ? colour::gold : colour::parchment, Align::Centre, 0);
        }
    }
    char foot[160];
    drawFoot(ink, helpFoot(s, foot, sizeof foot, &l), 229);
}

void helpKeys(Game& game, Screens& s) {
    // A page of the controls at a time when they do not fit one.
    char keyText[kActionCount][40], walk[2][64];
    HelpRow rows[kActionCount + 4];
    const HelpLayout l = helpLayout(s, rows, helpRows(s, rows, keyText, walk));
    // The layout is worked out anew for each call because the page count depends on text size,
    // language and keys; s.top is the page here.
    if ((pressed(game, kSeenDown) || pressed(game, kSeenRight)) && s.top + 1 < l.pages) ++s.top;
    if ((pressed(game, kSeenUp) || pressed(game, kSeenLeft)) && s.top > 0) --s.top;
    int32_t x = 0, y = 0;
    // A tap closes help wherever it lands, so x and y go unused. Help opened from the editor
    // returns there, and from anywhere else it closes to ScreenNone.
    if (pressedEither(game, kKeyRestart, kKeyRestart2) || pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2) ||
        tapOf(game, s, x, y))
        s.open = s.backTo == ScreenEditor ? ScreenEditor : ScreenNone;
}

// Opened from the level editor: the editor's own keys.
void drawEditorHelp(const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, tr("Editor controls"), colour::gold, Align::Centre);
    fillRect(ink, 90, 29, 140, 1, colour::goldDark);
    static const char* const kRows[][2] = {
        {tx("Arrows"), tx("Move the cursor")},        {tx("Shift+Arrows"), tx("Paint as it moves")},
        {tx("Space Enter"), tx("Paint the object")},  {tx("Delete"), tx("Clear the cell")},
        {tx("Click, drag"), tx("Paint; right: clear")}, {"[ ] PgUp PgDn", tx("Choose the object")},
        {"G", tx("Take the object under it")},    {"H", tx("The hero here")},
        {tx("Ctrl+Arrows"), tx("Map size (18 x 13)")}, {"Tab", tx("Title, note, needs")},
        {"Z U / Y", tx("Undo / redo")},           {"P", tx("Play it now; Esc: back")},
        {"W", tx("Watch the shortest way")},      {"K", tx("Keep it as the solution")},
        {"S", tx("Save into levels/")},           {"L / N", tx("My levels / a new one")},
        {"Ctrl+C", tx("Copy the level's code")},  {"Ctrl+V", tx("Paste a code (+Shift: play)")},
    };
    // One row each, the keys in a column as wide as the widest.
    int32_t keyWidth = 0;
    // Widths are taken from the translated text, so the second column moves with the language.
    for (const auto& row : kRows) keyWidth = std::max(keyWidth, textWidth(kFontBold, tr(row[0])));
    int32_t y = 40;
    for (const auto& row : kRows) {
        drawText(ink, kFontBold, 14, y, tr(row[0]), colour::pale);
        drawText(ink, kFontSmall, 22 + keyWidth, y, tr(row[1]), colour::parchment, 0);
        // Eighteen rows at this step end at 210, so another row would land at 220 and collide with
        // the line at 221.
        y += 10;
    }
    drawTextAligned(ink, kFontSmall, 160, 221, tr("Beside the map: the solver's verdicts after every edit."), colour::gold,
                    Align::Centre, 0);
    drawTextAligned(ink, kFontSmall, 160, 232, tr("Escape, F1 or Backspace: back"), colour::dim, Align::Centre, 0);
}

void drawHelpScreen(const Game&, const Screens& s, const Ink& ink) {
    if (s.backTo == ScreenEditor) drawEditorHelp(ink);
    else drawHelp(s, ink);
}

}  // namespace

// With no open step, the page starts at whatever s.top holds.
const Screen kHelpScreen = {nullptr, helpKeys, drawHelpScreen, nullptr};

}  // namespace bd::screens
