// The water grid: marking from the map, propagation, the row tests the rules ask.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {

void waterSetCellBits(Water& w, int x, int y, bool set, uint8_t bits);
void waterClearCell(Water& w, int x, int y);
void waterOpenSubcell(Water& w, int x, int y, int c, int d);
void waterAddSource(Water& w, int x, int y);
int waterInTopRow(const Water& w, int x, int y, int k);
int waterInBottomRow(const Water& w, int x, int y, int k);
void waterMarkCells(Water& w, const World& world);
void waterOpenPipes(Water& w, const World& world);
void waterMarkDrains(Water& w, const World& world);
void waterSetUpLevel(Water& w, const World& world);
// One propagation step. The display tiles are recomputed too unless withTiles is false: the
// solver and the checker, which never draw, skip them; nothing else reads them.
void waterStep(Water& w, bool withTiles = true);

// Fills the grid's tile table (the tile for each neighbour pattern).
void buildWaterTileTable(WaterGrid& grid);

}  // namespace bd
