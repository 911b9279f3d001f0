// The desktop game's window: what main.cpp opens and closes around the game, beside the
// platform interface that the game itself calls.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd::shell {

struct WindowOptions {
    int32_t scale;  // the window starts at this whole multiple of the landscape picture
};

enum class OpenResult : int {
    Open,
    NoDisplay,     // SDL found no X11 or Wayland server, only an off-screen driver or none
    WindowFailed,  // a display, but no window or renderer on it
};

// Opens the video and controller input and the window "Barrowdeep" (black until the first
// frame). On failure `error` holds one line of reason.
OpenResult openGameWindow(const WindowOptions& options, char* error, int errorRoom);

// The game whose phase and screen turn the window follows when it shows the panel.
void watchGame(const Game* game);

// Asks the window, from any thread, to come to the front (a later start of the game).
void requestRaise(void*);

// Destroys the window and ends SDL.
void closeGameWindow();

}  // namespace bd::shell
