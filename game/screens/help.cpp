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

void drawHelp(const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, "Controls", colour::gold, Align::Centre);
    fillRect(ink, 100, 29, 120, 1, colour::goldDark);
    struct Row {
        const char* keys;
        const char* what;
    };
    char keyText[kActionCount][40];
    Row rows[kActionCount + 3];
    int32_t n = 0;
    // Walking shows as one row per key set.
    static char walk1[64], walk2[64];
    if (s.settings != nullptr) {
        const Settings& st = *s.settings;
        auto name = [](int32_t vk) { return keyLabel(vk) != nullptr ? keyLabel(vk) : "-"; };
        std::snprintf(walk1, sizeof walk1, "%s %s %s %s", name(st.keys[ActWalkLeft][0]), name(st.keys[ActWalkUp][0]),
                      name(st.keys[ActWalkRight][0]), name(st.keys[ActWalkDown][0]));
        std::snprintf(walk2, sizeof walk2, "%s %s %s %s", name(st.keys[ActWalkLeft][1]), name(st.keys[ActWalkUp][1]),
                      name(st.keys[ActWalkRight][1]), name(st.keys[ActWalkDown][1]));
    } else {
        std::snprintf(walk1, sizeof walk1, "Arrows");
        walk2[0] = '\0';
    }
    if (std::strcmp(walk1, "Left Up Right Down") == 0) std::snprintf(walk1, sizeof walk1, "Arrows");
    if (std::strcmp(walk2, "A W D S") == 0) std::snprintf(walk2, sizeof walk2, "WASD");
    rows[n++] = {walk1, "Walk and push"};
    if (walk2[0] != '\0' && std::strcmp(walk2, "- - - -") != 0) rows[n++] = {walk2, "Walk and push"};
    for (int32_t a = ActGoOn; a < kActionCount; ++a) {
        keysOf(s, a, keyText[a], sizeof keyText[a], " ");
        if (s.settings == nullptr || std::strcmp(keyText[a], "-") == 0) continue;
        rows[n++] = {keyText[a], actionLabel(a)};
    }
    rows[n++] = {"Escape", "Back; in play, pause"};
    rows[n++] = {"Ctrl+Q", "Quit the game"};
    rows[n++] = {"F11", "Full screen"};
    rows[n++] = {"Click", "Touch menu"};
    const int32_t perColumn = (n + 1) / 2;
    int32_t keyWidth[2] = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = textWidth(kFontBold, rows[i].keys);
        if (w > keyWidth[i / perColumn]) keyWidth[i / perColumn] = w;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t col = i / perColumn, row = i % perColumn;
        const int32_t x = col == 0 ? 12 : 172, y = 44 + row * 14;
        drawText(ink, kFontBold, x, y, rows[i].keys, colour::pale);
        drawText(ink, kFontSmall, x + keyWidth[col] + 5, y, rows[i].what, colour::parchment, 0);
    }
    drawTextAligned(ink, kFontSmall, 160, 204, "Drop every ball into a box: the door opens. Then walk out.", colour::gold,
                    Align::Centre, 0);
    drawTextAligned(ink, kFontSmall, 160, 216, "Nothing can hurt you: restart a level whenever you like.", colour::parchment,
                    Align::Centre, 0);
    char line[96];
    if (s.byTouch) std::snprintf(line, sizeof line, "a tap: back");
    else std::snprintf(line, sizeof line, "Escape, %s or Backspace: back", firstKey(s, ActHelp, "F1"));
    drawTextAligned(ink, kFontSmall, 160, 229, line, colour::dim, Align::Centre, 0);
}

void helpKeys(Game& game, Screens& s) {
    int32_t x = 0, y = 0;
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
        {"Arrows", "Move the cursor"},        {"Shift+Arrows", "Paint as it moves"},
        {"Space Enter", "Paint the object"},  {"Delete", "Clear the cell"},
        {"Click, drag", "Paint; right: clear"}, {"[ ] PgUp PgDn", "Choose the object"},
        {"G", "Take the object under it"},    {"H", "The hero here"},
        {"Ctrl+Arrows", "Map size (18 x 13)"}, {"Tab", "Title, note, needs"},
        {"Z U / Y", "Undo / redo"},           {"P", "Play it now; Esc: back"},
        {"W", "Watch the shortest way"},      {"K", "Keep it as the solution"},
        {"S", "Save into levels/"},           {"L / N", "My levels / a new one"},
        {"Ctrl+C", "Copy the level's code"},  {"Ctrl+V", "Paste a code (+Shift: play)"},
    };
    // One row each, the keys in a column as wide as the widest.
    int32_t keyWidth = 0;
    for (const auto& row : kRows) keyWidth = std::max(keyWidth, textWidth(kFontBold, tr(row[0])));
    int32_t y = 40;
    for (const auto& row : kRows) {
        drawText(ink, kFontBold, 14, y, tr(row[0]), colour::pale);
        drawText(ink, kFontSmall, 22 + keyWidth, y, tr(row[1]), colour::parchment, 0);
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

const Screen kHelpScreen = {nullptr, helpKeys, drawHelpScreen, nullptr};

}  // namespace bd::screens
