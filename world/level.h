// The level file: the 51 levels read once at start-up into the level table.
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

// Non-zero when a one-shot animation has finished.
inline int stateAnimDone(const CellState& s) { return (s.flags & kAnimFinished) != 0; }

}  // namespace bd
