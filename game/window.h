// What the game window does with the platform's events: it records keys and stylus taps, and
// shuts the game down once a quit has been asked for.
#pragma once

#include "game/game.h"
#include "game/settings.h"
#include "platform/api/platform.h"

namespace bd {

// Key, button and pen events go into the input record, desktop keys and buttons through the
// input map (game/input_map.h); key 197 asks to quit, and so does closing the window. After any
// of them, if a quit has been asked for and the quit sequence has not run, it runs: input, sound
// and display are closed and the quit event is posted.
void gameWindowEvent(Game& game, GameData& data, const PlatformEvent& event);

// The settings the desktop keys follow: the player's, or the defaults where the game has none
// (the tools).
const Settings& keySettings(const GameData& data);

// 1 once the program is to shut down (the exit key, the menu's exit button, or a start that
// cannot go on); never cleared while the program runs.
extern int32_t quitRequested;
void requestQuit();
// The player's screens quit at once (the pause menu's Quit): the quit sequence runs now, as
// after the exit key, without waiting for the platform's next event.
void quitFromScreens(const Game& game, GameData& data);

// The virtual-key code of the exit key.
inline constexpr int kExitKey = 197;

}  // namespace bd
