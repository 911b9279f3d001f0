// The session as the player's screens see it: the best replay and the saved game of a level for
// the list and the card, and the best replay played on the card's request. (The moves and frames
// of the level in play are the history's: currentMoves and currentFrames of game/game.h.)
#pragma once

#include <cstdint>

#include "game/game.h"
#include "game/screens.h"

namespace bd {

// What the replay files and the resume file keep of a level, into `out`.
void keptResult(const GameData& data, int32_t level, LevelResult& out);

// Plays the best replay of a level from its start, on the water steps it was made on. 0 when
// there is none.
int watchBest(Game& game, GameData& data, int32_t level);

}  // namespace bd
