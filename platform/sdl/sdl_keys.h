// SDL's keyboard and controller as the platform's key table and pad buttons: what the desktop
// layer hands over for an SDL event, and nothing more (what a key does is the game's).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/desktop/desktop_input.h"

namespace bd::sdl {

// The table's key (platform/api/keys.h) for an SDL key; 0 for keys outside it.
int32_t keyFor(SDL_Keycode key);

// The modifiers of an SDL key event as PlatformEvent::mods.
int32_t modsFor(Uint16 mod, int repeat);

// The pad button for an SDL controller button; 0 for buttons the game has no use for.
int32_t padButtonFor(int button);

// The events of one SDL key event, into `out`.
void keyEvents(const SDL_KeyboardEvent& e, shell::EventQueue& out);

}  // namespace bd::sdl
