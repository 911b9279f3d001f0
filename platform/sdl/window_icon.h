// How the desktop knows the game's window: its class (the menu entry's name, so that a dock or
// a task bar puts the window under the game's own entry and icon) and the icon it shows.
#pragma once

#include <SDL.h>

namespace bd::shell {

// The window class, "org.barrowdeep.barrowdeep": the menu entry is that name followed by
// ".desktop", and its StartupWMClass says the same.
const char* windowClass();

// Before SDL's video starts: asks for that class on X11 and as the Wayland application id
// (unless the player set SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS).
void chooseWindowClass();

// Gives the window the game's icon (drawn by bd-art, built into the program).
void setWindowIcon(SDL_Window* window);

}  // namespace bd::shell
