// Setting a level up for play: the map and its records copied afresh from the level table, the
// water grid, the rule state, the water tiles, the banner and the camera.
#pragma once

#include <cstdint>

#include "world/level.h"
#include "world/state.h"

namespace bd {

void clearLevelMap(World& world, int32_t& effortCountdown);
void loadLevelIntoMap(Game& game, int32_t& effortCountdown, int32_t width, int32_t height,
                      const int8_t* cells);
void initCellStates(World& world);

// Sets up level n (0..50) of the table for play.
void startLevel(Game& game, const LevelTable& table, int32_t n);

}  // namespace bd
