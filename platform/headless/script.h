// Scripts (session/script.h) played through the real frame loop on the headless clock and
// events, as a player at the keys would play them.
#pragma once

#include <cstdint>

#include "game/game.h"
#include "session/script.h"

namespace bd::headless {

// The key that asks for a direction (1..4) as the device is held now.
int32_t directionKey(const Game& game, int32_t direction);

enum StepResult : int {
    StepQuit = 0,     // the loop has ended
    StepNoFrame = 1,  // the passes ran but no frame (the title waits for a key)
    StepFrame = 2,    // a frame ran
};

// One frame of a script through the frame loop. A key (a direction, undo, redo, restart): it
// goes down, the pass after it runs a frame at once, it comes up. A wait: the clock moves on to
// the moment the next frame is due and that frame runs.
int runScriptMove(Game& game, GameData& data, ScriptMove move);

// Hands every pending event to the window. 0 when the quit event came.
int drainEvents(Game& game, GameData& data);

}  // namespace bd::headless
