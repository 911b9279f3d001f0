// The desktop game's window: what main.cpp opens and closes around the game, beside the
// platform interface that the game itself calls.
#pragma once

#include <cstdint>


namespace bd::shell {

struct WindowOptions {
    int32_t scale;       // the window starts at this whole multiple of the landscape picture
    int32_t fullscreen;  // and covers the whole screen at once
};

enum class OpenResult : int {
    Open,
    NoDisplay,     // SDL found no X11 or Wayland server, only an off-screen driver or none
    WindowFailed,  // a display, but no window or renderer on it
};

// Opens the video and controller input and the window "Barrowdeep" (black until the first
// frame). On failure `error` holds one line of reason.
OpenResult openGameWindow(const WindowOptions& options, char* error, int errorRoom);

// Asks the window, from any thread, to come to the front (a later start of the game).
void requestRaise(void*);

// Destroys the window and ends SDL.
void closeGameWindow();

// SIGTERM and SIGINT end the game cleanly in every phase: during the start the start gives up at
// its next step; in play they are the exit key (the quit sequence runs). A second signal before
// that ends the program at once. Installed before anything else; SDL's own handlers stay off.
void installStopSignals();
// The signal that asked the game to end, or 0.
int stopSignal();

}  // namespace bd::shell
