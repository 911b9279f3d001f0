// The desktop game's window: what main.cpp opens and closes around the game, beside the
// platform interface that the game itself calls.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {
struct Screens;
struct Settings;
}  // namespace bd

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

// The game whose phase and screen turn the window follows when it shows the panel.
void watchGame(const Game* game);

// The player's screens: an open one is shown landscape, and a key the settings screen waits for
// goes to it. Marks them as shown in a window that turns a reversed screen over.
void watchScreens(Screens* screens);

// The settings the keys and the picture's fit follow (nullptr: the defaults); `changed` is
// called when F11 changes the full-screen setting.
void useSettings(Settings* settings, void (*changed)());

// Puts the settings' full screen and fit into effect.
void applySettings();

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

// Shows a line about something that went wrong in play: on stderr, and in the window's title
// until the game ends.
void showNotice(const char* line, void* user);

}  // namespace bd::shell
