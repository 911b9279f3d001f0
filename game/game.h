// The game's top level: loading at start-up, the phases, and the frame loop.
#pragma once

#include <cstdint>

#include "gfx/compose.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprites.h"
#include "world/state.h"

namespace bd {

struct Screens;

// What the game loads once and the loop's own equipment; lives beside the `Game` record for
// the whole run (it is too large for the stack: keep it static or on the heap).
struct GameData {
    LevelTable levels;
    SpriteBank sprites;
    BackBuffer back;
    DisplayWriter writeDisplay;  // chosen once before the first frame; nullptr draws nowhere
    int32_t saveProgressOn;      // 0 for the tools: they never touch the player's progress
    int32_t quitSequenceDone;    // the window's quit sequence has run
    // Called at the end of every frame, after the display writer and before the frame's sound
    // requests go to the mixer (the tools read the frame here).
    void (*afterFrame)(const Game& game, const GameData& data, void* user);
    void* afterFrameUser;
    // The player's screens around the game (game/screens.h); nullptr plays the handheld's game
    // alone, as the tools do.
    Screens* screens;
};

// Loads sounds, levels, pictures and progress, in that order; the first failure stops the rest
// and returns 0. On success the game waits for its first frame (`Starting`) and returns 1.
int initGame(Game& game, GameData& data);

// The state that initGame leaves once everything is loaded: level 0, no requests, the given
// highest level, `Starting`, title picture, no map.
void openGame(Game& game, int32_t highestLevel);

// Once at the start of every frame: phase changes, level advance and restart, saving progress.
void updatePhase(Game& game, GameData& data);

enum PassResult : int {
    PassQuit = 0,   // the platform's quit event arrived: the loop ends
    PassEvent = 1,  // an event was handed to the window
    PassIdle = 2,   // no frame was due
    PassFrame = 3,  // a frame ran
};

// One pass of the frame loop.
int framePass(Game& game, GameData& data);

// Runs passes until the platform's quit event; returns the exit code (0).
int runFrameLoop(Game& game, GameData& data);

// A frame runs when more than this many milliseconds have passed since the last one.
inline constexpr uint32_t kFramePeriodMs = 100;

}  // namespace bd
