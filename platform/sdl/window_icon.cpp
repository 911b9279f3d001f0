/*
 * Names the window's class through environment variables that SDL reads, and sets its icon from
 * pixels compiled in; without window_icon.inc the icon step does nothing.
 */
#include "platform/sdl/window_icon.h"

#include <cstdlib>

#ifndef BD_APP_ID
#define BD_APP_ID "org.barrowdeep.barrowdeep"
#endif

#if __has_include("window_icon.inc")
#include "window_icon.inc"
#define BD_HAVE_WINDOW_ICON 1
#endif

namespace bd::shell {

const char* windowClass() { return BD_APP_ID; }

void chooseWindowClass() {
    // The final 0 forbids overwriting, so a value already in the environment wins.
    setenv("SDL_VIDEO_X11_WMCLASS", BD_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", BD_APP_ID, 0);
}

void setWindowIcon(SDL_Window* window) {
#if defined(BD_HAVE_WINDOW_ICON)
    // A side of 64, say, needs 16384 bytes; SDL would read past a shorter array.
    static_assert(sizeof kWindowIconRgba == static_cast<size_t>(kWindowIconSize * kWindowIconSize * 4));
    // RGBA bytes in memory order, whatever the machine's byte order.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize,
                                                           kWindowIconSize, 32, kWindowIconSize * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;  // the window simply keeps the desktop's default icon
    SDL_SetWindowIcon(window, icon);
    // The window has its own copy by now, and the surface only borrowed the pixel array.
    SDL_FreeSurface(icon);
#else
    (void)window;
#endif
}

}  // namespace bd::shell
