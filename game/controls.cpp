#include "game/controls.h"

#include "game/game.h"
#include "game/language.h"
#include "game/screens.h"
#include "game/text.h"
#include "game/window.h"
#include "gfx/draw.h"
#include "world/datafolder.h"

namespace bd {

namespace {

struct DirectionKey {
    int key;
    int32_t direction;
};

// Examined in this order. Each key moves the hero the way it points while the device is held on
// its side; turned over, every key stands for its opposite.
constexpr DirectionKey kDirectionKeys[2][4] = {
    {{kKeyUp, 2}, {kKeyRight, 3}, {kKeyDown, 1}, {kKeyLeft, 4}},
    {{kKeyDown, 2}, {kKeyLeft, 3}, {kKeyUp, 1}, {kKeyRight, 4}},
};

void previousLevel(Game& game) {
    if (game.progress.level > 0) {
        // Down two, and the advance brings it up one and starts it.
        game.progress.level -= 2;
        game.progress.advanceRequest = 1;
        game.phase = Playing;
    }
}

void nextLevel(Game& game) {
    if (game.phase == Playing && game.progress.level < game.progress.highestLevel)
        game.progress.advanceRequest = 1;
}

void leavePicture(Game& game) {
    if (game.phase == Picture) game.phase = Resume;
}

void restartLevel(Game& game) {
    if (game.phase == Playing) game.progress.restartRequest = 1;
}

struct ButtonKeys {
    int key;
    int key2;
    void (*act)(Game&);
};

constexpr ButtonKeys kButtonKeys[] = {
    {kKeyPrevLevel, kKeyPrevLevel2, previousLevel},
    {kKeyNextLevel, kKeyNextLevel2, nextLevel},
    {kKeyLeavePicture, kKeyLeavePicture2, leavePicture},
    {kKeyRestart, kKeyRestart2, restartLevel},
};

// Where each button is drawn in the back buffer.
constexpr int kButtonLeft = 96;
constexpr int kButtonTop[kMenuButtons] = {10, 50, 150, 190, 100};
// The keys whose work the additions' parts do.
constexpr int kExtraKeys[kMenuExtraParts] = {kKeyUndo, kKeyLevelList, kKeyHint};

}  // namespace

int readDirectionKeys(Game& game) {
    InputState& in = game.input;
    const DirectionKey* keys = kDirectionKeys[game.screenFlipped != 0 ? 1 : 0];
    for (int i = 0; i < 4; ++i) {
        if (!in.keyPressed[keys[i].key]) continue;
        in.keyPressed[keys[i].key] = 0;
        for (int j = 0; j < 4; ++j) {
            if (j != i && in.keyHeld[keys[j].key]) {
                // A second direction while one is held does nothing, and stops counting as held.
                in.keyHeld[keys[i].key] = 0;
                return 0;
            }
        }
        // The frame's key: stepFrame makes it the hero's request, and a step of the history.
        game.frameInput.key = keys[i].direction;
        return 1;
    }
    for (const ButtonKeys& b : kButtonKeys) {
        if (!in.keyPressed[b.key] && !in.keyPressed[b.key2]) continue;
        in.keyPressed[b.key] = 0;
        in.keyPressed[b.key2] = 0;
        b.act(game);
        return 1;
    }
    // The level's history: the frame the key brings shows the state it goes back or forth to.
    for (int key : {kKeyUndo, kKeyRedo}) {
        if (!in.keyPressed[key]) continue;
        in.keyPressed[key] = 0;
        if (key == kKeyUndo) requestUndo(game);
        else requestRedo(game);
        return 1;
    }
    return 0;
}

namespace {

// The buttons' labels, as the build drew them in English (game/menu/make_menu_buttons.cpp), in a
// context of their own: a button has less room than a screen's row.
constexpr const char* kMenu = "touch menu";
constexpr const char* kButtonLabels[kMenuButtons][kMenuExtraParts] = {
    {txc("touch menu", "Restart Level")},
    {txc("touch menu", "Prev. Level"), txc("touch menu", "Next Level")},
    {txc("touch menu", "Reverse Screen")},
    {txc("touch menu", "Exit Game")},
    {txc("touch menu", "Undo"), txc("touch menu", "Levels"), txc("touch menu", "Hint")}};

void drawMenu(const Game& game, BackBuffer& back) {
    if (!game.menuShown) return;
    for (int b = 0; b < kMenuButtons; ++b) {
        int parts = 0;
        bool english = true;
        for (; parts < kMenuExtraParts && kButtonLabels[b][parts] != nullptr; ++parts)
            english = english && trc(kMenu, kButtonLabels[b][parts]) == kButtonLabels[b][parts];
        if (english) {
            drawImage565(back, kButtonLeft, kButtonTop[b], kButtonW, kButtonH, kMenuButtonPixels[b]);
            continue;
        }
        // Another language: its words on the bare slab, each part's centred in its part.
        drawImage565(back, kButtonLeft, kButtonTop[b], kButtonW, kButtonH, kMenuSlabPixels[b]);
        // The bold face where every part's words fit their part, else the small one.
        const Ink ink{&back, 0};
        const ScreenFont* face = &kFontBold;
        for (int k = 0; k < parts; ++k)
            if (textWidth(kFontBold, trc(kMenu, kButtonLabels[b][k])) > kButtonW / parts - 8) face = &kFontSmall;
        for (int k = 0; k < parts; ++k) {
            const int32_t centre = kButtonLeft + kButtonW * (2 * k + 1) / (2 * parts);
            drawTextAligned(ink, *face, centre, kButtonTop[b] + kButtonH / 2 + 4, trc(kMenu, kButtonLabels[b][k]), colour::pale,
                            Align::Centre);
        }
    }
}

// Bounds are exclusive on both sides.
bool inside(int32_t v, int32_t low, int32_t high) { return v > low && v < high; }

// The tap in back-buffer coordinates, as the device is held.
void tapInBuffer(const Game& game, int32_t& u, int32_t& v) {
    const InputState& in = game.input;
    u = game.screenFlipped ? 319 - in.stylusY : in.stylusY;
    v = game.screenFlipped ? in.stylusX : 239 - in.stylusX;
}

bool onLevelButton(int32_t u, int32_t v) {
    return inside(u, kButtonLeft, kButtonLeft + kButtonW) &&
           inside(v, kButtonTop[ButtonLevel], kButtonTop[ButtonLevel] + kButtonH);
}

}  // namespace

int touchMenuDrawnThisFrame(const Game& game) {
    if (game.phase != Playing) return 0;
    if (!game.input.stylusDown) return game.menuShown;
    if (!game.menuShown) return 0;
    int32_t u = 0, v = 0;
    tapInBuffer(game, u, v);
    return onLevelButton(u, v) ? 1 : 0;
}

void touchMenu(Game& game, BackBuffer& back) {
    InputState& in = game.input;
    if (game.phase != Playing) {
        game.menuShown = 0;
        in.stylusDown = 0;
        return;
    }
    if (!in.stylusDown) {
        drawMenu(game, back);
        return;
    }
    if (!game.menuShown) {
        // A tap anywhere opens the menu; the buttons appear from the next frame on.
        in.stylusDown = 0;
        game.menuShown = 1;
        return;
    }
    game.menuShown = 0;
    int32_t u = 0, v = 0;
    tapInBuffer(game, u, v);
    in.stylusDown = 0;
    if (inside(u, kButtonLeft, kButtonLeft + kButtonW)) {
        if (inside(v, kButtonTop[ButtonRestart], kButtonTop[ButtonRestart] + kButtonH)) {
            game.progress.restartRequest = 1;
        } else if (onLevelButton(u, v)) {
            if (u <= kButtonLeft + kButtonW / 2) {
                if (game.progress.level > 0) {
                    game.progress.level -= 2;
                    game.progress.advanceRequest = 1;
                }
            } else if (game.progress.level < game.progress.highestLevel) {
                game.progress.advanceRequest = 1;
            }
            game.menuShown = 1;  // stays open for further level steps
        } else if (inside(v, kButtonTop[ButtonReverse], kButtonTop[ButtonReverse] + kButtonH)) {
            game.screenFlipped = game.screenFlipped ? 0 : 1;
        } else if (inside(v, kButtonTop[ButtonExit], kButtonTop[ButtonExit] + kButtonH)) {
            quitRequested = 1;
        } else if (inside(v, kButtonTop[ButtonExtras], kButtonTop[ButtonExtras] + kButtonH)) {
            // As if its key were pressed: the player's screens act on it in the next pass.
            const int part = (u - kButtonLeft - 1) * kMenuExtraParts / (kButtonW - 1);
            in.keyPressed[kExtraKeys[part < kMenuExtraParts ? part : kMenuExtraParts - 1]] = 1;
        }
    }
    drawMenu(game, back);
}

}  // namespace bd
