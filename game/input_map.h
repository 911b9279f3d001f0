// The input map: what the front ends hand over (desktop keys with their modifiers, controller
// buttons, the mouse wheel, the window closed) becomes the handheld's key codes and the game's
// own codes, through the player's key settings. The one place where a key gets its meaning:
// every front end sends the same raw keys, so every front end plays alike.
#pragma once

#include <cstdint>

#include "game/settings.h"
#include "platform/api/keys.h"

namespace bd {

// The code each key and button went down with, so that its release matches even when the
// settings changed meanwhile; a repeat comes with the code of the first press.
struct InputMap {
    int16_t keyCode[kKeyTableSize];
    int16_t buttonCode[kPadButtonCount];
};

// The code the game is handed for an action. Walking keys give the direction pad's button that
// points that way on the screen as the window shows it.
int32_t codeForAction(int32_t action);

// The game's code for a desktop key with its modifiers under these settings; 0 for keys the
// game does not use. Escape is always the back key (it closes what is open, and in play
// pauses), Ctrl+Q always the exit key; Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z
// redo whatever the settings say; the digits 1 2 4 8 and the full stop (either keyboard) set
// the speed of a replay where no setting gives them another action; Delete, when it does
// nothing else, clears a key on the settings screen. With Alt a key means nothing here.
int32_t codeForDesktopKey(const Settings& s, int32_t key, int32_t mods);

// The game's code for a controller's button.
int32_t codeForPadButton(int32_t button);

// The code that goes down for a press (0: none), and the one that comes up for a release.
int32_t mapPress(int16_t& held, int32_t code);
int32_t mapRelease(int16_t& held);

// A key that switches the window between full screen and not: F11, Alt+Enter.
bool isFullscreenKey(int32_t key, int32_t mods);

// The keys the game listens to under these settings, one bit each (PanelView::keysTaken); while
// the settings screen waits for a key to bind, every key that has a name.
void keysTaken(const Settings& s, int capturing, uint8_t out[32]);

}  // namespace bd
