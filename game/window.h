// What the game window does with the platform's events: it records keys and stylus taps, and
// shuts the game down once a quit has been asked for.
#pragma once

#include "game/game.h"
#include "platform/platform.h"

namespace bd {

// Key and pen events go into the input record; key 197 asks to quit. After any of them, if a
// quit has been asked for and the quit sequence has not run, it runs: input, sound and display
// are closed and the quit event is posted. Other events are ignored.
void gameWindowEvent(Game& game, GameData& data, const PlatformEvent& event);

// The virtual-key code of the exit key.
inline constexpr int kExitKey = 197;

}  // namespace bd
