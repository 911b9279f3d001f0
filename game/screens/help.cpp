// Help: every action with its keys as the settings have them, and the game in two lines.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/language.h"
#include "game/settings.h"

namespace bd::screens {

namespace {

void drawHelp(const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, faceTitle(), 160, 24, tr("Controls"), colour::gold, Align::Centre);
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
    bool arrows = s.settings == nullptr, wasd = false;
    if (s.settings != nullptr) {
        const Settings& st = *s.settings;
        arrows = st.keys[ActWalkLeft][0] == 37 && st.keys[ActWalkUp][0] == 38 && st.keys[ActWalkRight][0] == 39 &&
                 st.keys[ActWalkDown][0] == 40;
        wasd = st.keys[ActWalkLeft][1] == 'A' && st.keys[ActWalkUp][1] == 'W' && st.keys[ActWalkRight][1] == 'D' &&
               st.keys[ActWalkDown][1] == 'S';
        auto name = [](int32_t vk) { return keyLabel(vk) != nullptr ? keyLabel(vk) : "-"; };
        std::snprintf(walk1, sizeof walk1, "%s %s %s %s", name(st.keys[ActWalkLeft][0]), name(st.keys[ActWalkUp][0]),
                      name(st.keys[ActWalkRight][0]), name(st.keys[ActWalkDown][0]));
        std::snprintf(walk2, sizeof walk2, "%s %s %s %s", name(st.keys[ActWalkLeft][1]), name(st.keys[ActWalkUp][1]),
                      name(st.keys[ActWalkRight][1]), name(st.keys[ActWalkDown][1]));
    } else {
        walk2[0] = '\0';
    }
    if (arrows) std::snprintf(walk1, sizeof walk1, "%s", tr("Arrows"));
    if (wasd) std::snprintf(walk2, sizeof walk2, "WASD");
    const char* walkAndPush = tr("Walk and push");
    rows[n++] = {walk1, walkAndPush};
    if (walk2[0] != '\0' && std::strcmp(walk2, "- - - -") != 0) rows[n++] = {walk2, walkAndPush};
    for (int32_t a = ActGoOn; a < kActionCount; ++a) {
        keysOf(s, a, keyText[a], sizeof keyText[a], " ");
        if (s.settings == nullptr || std::strcmp(keyText[a], "-") == 0) continue;
        rows[n++] = {keyText[a], actionLabel(a)};
    }
    rows[n++] = {tr("Escape"), tr("Back; in play, pause")};
    rows[n++] = {tr("Ctrl+Q"), tr("Quit the game")};
    rows[n++] = {"F11", tr("Full screen")};
    rows[n++] = {tr("Click"), tr("Touch menu")};
    const int32_t perColumn = (n + 1) / 2;
    int32_t keyWidth[2] = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = textWidth(faceBold(), rows[i].keys);
        if (w > keyWidth[i / perColumn]) keyWidth[i / perColumn] = w;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t col = i / perColumn, row = i % perColumn;
        const int32_t x = col == 0 ? 12 : 172, y = 44 + row * 14;
        drawText(ink, faceBold(), x, y, rows[i].keys, colour::pale);
        drawText(ink, faceSmall(), x + keyWidth[col] + 5, y, rows[i].what, colour::parchment, 0);
    }
    drawTextAligned(ink, faceSmall(), 160, 204, tr("Drop every ball into a box: the door opens. Then walk out."), colour::gold,
                    Align::Centre, 0);
    drawTextAligned(ink, faceSmall(), 160, 216, tr("Nothing can hurt you: restart a level whenever you like."), colour::parchment,
                    Align::Centre, 0);
    char line[96];
    if (s.byTouch) std::snprintf(line, sizeof line, "%s", tr("a tap: back"));
    else std::snprintf(line, sizeof line, tr("Escape, %s or Backspace: back"), firstKey(s, ActHelp, "F1"));
    drawTextAligned(ink, faceSmall(), 160, 229, line, colour::dim, Align::Centre, 0);
}

void helpKeys(Game& game, Screens& s) {
    int32_t x = 0, y = 0;
    if (pressedEither(game, kKeyRestart, kKeyRestart2) || pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2) ||
        tapOf(game, s, x, y))
        s.open = ScreenNone;
}

void drawHelpScreen(const Game&, const Screens& s, const Ink& ink) { drawHelp(s, ink); }

}  // namespace

const Screen kHelpScreen = {nullptr, helpKeys, drawHelpScreen, nullptr};

}  // namespace bd::screens
