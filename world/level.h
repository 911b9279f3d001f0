// The level file, and setting up a level for play.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/state.h"

namespace bd {

// Reads "MapData.dat" from the data folder into the table. 1 when all 51 levels were read.
int loadLevelFile(LevelTable& table);
// The same from an explicit path (tools and tests).
int loadLevelFileFrom(LevelTable& table, const char* path);
// The same from bytes in memory.
int loadLevelBytes(LevelTable& table, const uint8_t* data, size_t size);

void clearLevelMap(World& world, int32_t& effortCountdown);
void loadLevelIntoMap(Game& game, int32_t& effortCountdown, int32_t width, int32_t height,
                      const int8_t* cells);
void initCellStates(World& world);

// Sets up level n (0..50) of the table for play.
void startLevel(Game& game, const LevelTable& table, int32_t n);

// Non-zero when a one-shot animation has finished.
inline int stateAnimDone(const CellState& s) { return (s.flags & kAnimFinished) != 0; }

}  // namespace bd
