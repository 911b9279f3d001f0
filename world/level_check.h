// Playing a level without the frame loop, frame by frame as the loop plays it, for the level
// checker and the solver: a direction key sets the hero's request and forces a rule step in the
// frame it brings at once; a plain frame just ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/state.h"

namespace bd {

// One frame of a solution script: a direction key (1 right, 2 left, 3 up, 4 down, as the
// hero's directionRequest) or 0, a frame with no key.
using ScriptMove = int8_t;

// Reads a script: '#' starts a comment to the end of the line; tokens are separated by white
// space; each is an optional decimal count followed by R, L, U, D or '.'.
// Returns 1, or 0 with "line N: reason" in error.
int parseScript(const std::string& text, std::vector<ScriptMove>& moves, std::string& error);

// The moves as a script, runs counted ("3R 2U 6."), about width characters a line.
std::string scriptText(const std::vector<ScriptMove>& moves, size_t width = 72);

// Advances the animation of every object on the map by one frame, as the frame composition
// does after the world tick, and counts down the effort sprite.
void advanceAnimations(World& world, int32_t& effortCountdown);

// Runs one frame of play with the move. Without water tiles the frame plays the same but leaves
// the water's display tiles alone (nothing draws them here).
void playFrame(Game& game, ScriptMove move, bool withWaterTiles = true);

// The level is finished (the hero stood on the exit at a rule step).
inline bool levelFinished(const Game& game) { return game.progress.advanceRequest != 0; }

}  // namespace bd
