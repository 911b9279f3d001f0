// The level file: the 51 levels read once at start-up into the level table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/state.h"

namespace bd {

// Reads "MapData.dat" from the data folder into the table. 1 when all 51 levels were read; 0
// for a file that cannot be read, a count other than 51, a level larger than 18 x 13, a code
// outside the object table, or a file that ends before its 51st level does (a truncated file
// would start empty or half levels).
int loadLevelFile(LevelTable& table);
// The same from an explicit path (tools and tests); the reason of a refusal, in words that finish
// "the level file ...", goes into `why` (room bytes) when given.
int loadLevelFileFrom(LevelTable& table, const char* path, char* why = nullptr, size_t room = 0);
// The same from bytes in memory.
int loadLevelBytes(LevelTable& table, const uint8_t* data, size_t size, char* why = nullptr, size_t room = 0);

// Non-zero when a one-shot animation has finished.
inline int stateAnimDone(const CellState& s) { return (s.flags & kAnimFinished) != 0; }

}  // namespace bd
