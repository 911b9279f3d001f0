/*
 * Moves water through a level as a cellular automaton: each map cell is split into 3 by 3
 * sub-cells of one flag byte, with row 0 at the bottom. waterSetUpLevel turns the world's tiles
 * into open, solid and drain bits, lists sources and drains, and runs a first step. Each waterStep
 * then empties the drains, moves the water, refills the sources and, if asked, picks display
 * tiles. It never reads the World, so a changed tile affects the flow only once the marking or
 * clearing functions have updated the grid.
 */
#include "water/water.h"

#include <cstring>

namespace bd {

namespace {

// Takes sub-cell coordinates: cell (4, 2) covers columns 12 to 14 and rows 6 to 8. Rows lie
// kSubCols apart whatever the level's width, and the range is not checked.
inline uint8_t& sub(Water& w, int col, int row) { return w.grid.subcellFlags[row * kSubCols + col]; }
inline uint8_t subAt(const Water& w, int col, int row) { return w.grid.subcellFlags[row * kSubCols + col]; }

// Full and open together mean wet, open alone means dry. Anything else, such as the full without
// open that makeSolid leaves, is neither water nor room for it.
inline uint8_t lowBits(uint8_t f) { return f & (kWaterFull | kWaterOpen); }
inline bool isWet(uint8_t f) { return lowBits(f) == (kWaterFull | kWaterOpen); }
inline bool isDry(uint8_t f) { return lowBits(f) == kWaterOpen; }
inline bool hasDrain(uint8_t f) { return (f & kWaterDrain) != 0; }

// Whether any of the eight sub-cells from p on is wet (both low bits set).
inline bool anyWet(const uint8_t* p) {
    // The shift lines up each byte's second bit with its first, and the mask drops bits that
    // crossed from a neighbouring byte, so byte order does not matter. memcpy lets p be unaligned.
    uint64_t v;
    std::memcpy(&v, p, 8);
    return (v & (v >> 1) & 0x0101010101010101ull) != 0;
}

// The upper four bits count a unit's sideways moves made with both sides free. The count travels
// with the unit, and falling does not reset it.
constexpr uint8_t kAgeMask = 0xF0;

// A unit of water moving from s to d takes its whole byte along; s keeps only what belongs to
// the place: its open, drain and spare bits.
inline void moveWater(uint8_t& s, uint8_t& d) {
    d = s;
    s = static_cast<uint8_t>(s & (kWaterOpen | kWaterDrain | kWaterSpare));
}

inline int8_t middleAt(const World& world, int x, int y) { return world.map[mapIndex(x, y, kMiddle)]; }
inline int8_t topAt(const World& world, int x, int y) { return world.map[mapIndex(x, y, kTop)]; }
inline int8_t groundAt(const World& world, int x, int y) { return world.map[mapIndex(x, y, kGround)]; }

// Solid sub-cells keep the full bit, so they count as filled neighbours when tiles are picked, and
// waterInTopRow and waterInBottomRow are non-zero for them too.
void makeSolid(Water& w, int x, int y) {
    waterSetCellBits(w, x, y, false, kWaterOpen);
    waterSetCellBits(w, x, y, true, kWaterFull);
}

bool blocksWater(const World& world, int x, int y) {
    if (topAt(world, x, y) == BreakableWall) return true;
    switch (middleAt(world, x, y)) {
        case Wall: case Lock: case ExitDoor: case Fixed38: case StainedGlass: case Fixed61:
            return true;
        default:
            return false;
    }
}

// A pipe piece: open, with a blank middle sub-row and one blank upper corner.
void shapePipePiece(Water& w, int x, int y, int corner) {
    waterSetCellBits(w, x, y, true, kWaterOpen);
    // Zero is neither open nor full, so these sub-cells hold no water and offer it no room; any
    // drain bit goes as well. With corner 0 the bottom sub-row and the two upper sub-cells to the
    // right stay open; corner 2 mirrors that.
    sub(w, 3 * x + corner, 3 * y + 2) = 0;
    for (int c = 0; c < 3; ++c) sub(w, 3 * x + c, 3 * y + 1) = 0;
}

}  // namespace

void waterSetCellBits(Water& w, int x, int y, bool set, uint8_t bits) {
    for (int d = 0; d < 3; ++d)
        for (int c = 0; c < 3; ++c) {
            uint8_t& f = sub(w, 3 * x + c, 3 * y + d);
            f = set ? static_cast<uint8_t>(f | bits) : static_cast<uint8_t>(f & ~bits);
        }
}

void waterClearCell(Water& w, int x, int y) {
    for (int d = 0; d < 3; ++d)
        for (int c = 0; c < 3; ++c) waterOpenSubcell(w, x, y, c, d);
}

// Clears full as well as setting open: a solid sub-cell is marked full, so adding open alone would
// turn it into water.
void waterOpenSubcell(Water& w, int x, int y, int c, int d) {
    uint8_t& f = sub(w, 3 * x + c, 3 * y + d);
    f = static_cast<uint8_t>((f & ~kWaterFull) | kWaterOpen);
}

// Fills the middle of the bottom sub-row: a source in cell (4, 5) fills sub-cell (13, 15).
void waterAddSource(Water& w, int x, int y) { sub(w, 3 * x + 1, 3 * y) |= kWaterFull; }

int waterInTopRow(const Water& w, int x, int y, int k) { return subAt(w, 3 * x + k, 3 * y + 2) & kWaterFull; }

int waterInBottomRow(const Water& w, int x, int y, int k) { return subAt(w, 3 * x + k, 3 * y) & kWaterFull; }

void waterMarkCells(Water& w, const World& world) {
    for (int x = 0; x < world.mapWidth; ++x)
        for (int y = 0; y < world.mapHeight; ++y) {
            if (blocksWater(world, x, y)) {
                makeSolid(w, x, y);
                continue;
            }
            switch (middleAt(world, x, y)) {
                // Pipes are made solid first and then get a channel cut through them, which also
                // removes any water that was in the cell.
                case PipeAcross:
                    makeSolid(w, x, y);
                    for (int c = 0; c < 3; ++c) waterOpenSubcell(w, x, y, c, 1);
                    break;
                case PipeAlong:
                    makeSolid(w, x, y);
                    for (int d = 0; d < 3; ++d) waterOpenSubcell(w, x, y, 1, d);
                    break;
                case PipeJunction:
                    makeSolid(w, x, y);
                    for (int c = 0; c < 3; ++c) waterOpenSubcell(w, x, y, c, 1);
                    waterOpenSubcell(w, x, y, 1, 2);
                    break;
                default:
                    // Only open is added, so water already in the cell survives a new marking.
                    waterSetCellBits(w, x, y, true, kWaterOpen);
                    break;
            }
        }
    // The default case opened pipe pieces whole; this pass closes their blank sub-cells.
    waterOpenPipes(w, world);
}

void waterOpenPipes(Water& w, const World& world) {
    // Only inner cells: a pipe piece on the level's outer ring stays wholly open.
    for (int x = 1; x <= world.mapWidth - 2; ++x)
        for (int y = 1; y <= world.mapHeight - 2; ++y) {
            switch (middleAt(world, x, y)) {
                case Empty:
                    // A breakable wall in the top layer still blocks an empty middle layer, and
                    // opening its full sub-cells would make them wet.
                    if (topAt(world, x, y) != BreakableWall) waterSetCellBits(w, x, y, true, kWaterOpen);
                    break;
                case PipePiece:
                    shapePipePiece(w, x, y, 0);
                    break;
                case PipePieceMirrored:
                    shapePipePiece(w, x, y, 2);
                    break;
                default:
                    break;
            }
        }
}

void waterMarkDrains(Water& w, const World& world) {
    // The drain bit of each sub-cell, by map row: the list of drains is made column by column as
    // before, and the bits are then written one sub-row at a time.
    uint8_t drainBits[kMapMaxHeight][kSubCols];
    std::memset(drainBits, 0, sizeof drainBits);
    w.drainCount = 0;
    for (int x = 0; x < world.mapWidth; ++x)
        for (int y = 0; y < world.mapHeight; ++y) {
            bool drain = middleAt(world, x, y) == Drain || topAt(world, x, y) == Exit || groundAt(world, x, y) == Lava;
            if (!drain) continue;
            for (int c = 0; c < 3; ++c) drainBits[y][3 * x + c] = kWaterDrain;
            // Past kMaxDrains a cell still gets its drain bits but no place in the list.
            if (w.drainCount < kMaxDrains) w.drains[w.drainCount++] = CellPos{x, y};
        }
    const int cols = 3 * world.mapWidth;
    for (int y = 0; y < world.mapHeight; ++y)
        for (int d = 0; d < 3; ++d) {
            uint8_t* p = &sub(w, 0, 3 * y + d);
            // Replaces just the drain bit, so a former drain loses it while water, age and open
            // bits stay.
            for (int col = 0; col < cols; ++col) p[col] = static_cast<uint8_t>((p[col] & ~kWaterDrain) | drainBits[y][col]);
        }
}

void waterSetUpLevel(Water& w, const World& world) {
    // Limits the scan to inner columns: a level 10 cells wide gives 27, so columns 3 to 26 are
    // scanned and the neighbours at 2 and 27 lie in the outer ring.
    w.grid.widthLimit = 3 * world.mapWidth - 3;
    w.grid.heightLimit = 3 * world.mapHeight - 3;
    w.sourceCount = 0;
    for (int x = 0; x < world.mapWidth; ++x)
        for (int y = 0; y < world.mapHeight; ++y) {
            // Old water must go before waterMarkCells, which sets full again to mark solid cells.
            waterSetCellBits(w, x, y, false, kWaterFull);
            if (middleAt(world, x, y) == WaterSource && w.sourceCount < kMaxSources)
                w.sources[w.sourceCount++] = CellPos{x, y};
        }
    waterMarkCells(w, world);
    // Drains come after the cells because shaping a pipe piece zeroes whole bytes, drain bit
    // included.
    waterMarkDrains(w, world);
    // Puts the first water at the sources and advances the step counter, so setting up a level
    // also flips the parity.
    waterStep(w);
}

void waterStep(Water& w, bool withTiles) {
    WaterGrid& g = w.grid;
    ++w.stepCounter;
    const bool odd = (w.stepCounter & 1) != 0;

    // Water that reached a drain in the previous step vanishes here, before anything moves.
    for (int i = 0; i < w.drainCount; ++i) waterSetCellBits(w, w.drains[i].x, w.drains[i].y, false, kWaterFull);

    // One in-place pass, bottom to top and left to right. Water moved right skips the next
    // column, and moves down or left land on sub-cells already passed, so no unit moves twice.
    for (int row = 3; row <= g.heightLimit; ++row) {
        for (int col = 3; col < g.widthLimit; ++col) {
            // Eight sub-cells without water are passed at once: nothing in them can move, and
            // no water reaches them before the scan has passed (moves to the right are skipped).
            if (col + 8 <= g.widthLimit && !anyWet(&sub(w, col, row))) {
                // Seven here and one from the loop make eight.
                col += 7;
                continue;
            }
            uint8_t& s = sub(w, col, row);
            if (!isWet(s)) continue;
            uint8_t& below = sub(w, col, row - 1);
            uint8_t& left = sub(w, col - 1, row);
            uint8_t& right = sub(w, col + 1, row);
            uint8_t& belowLeft = sub(w, col - 1, row - 1);
            uint8_t& belowRight = sub(w, col + 1, row - 1);
            bool movedRight = false;
            // The first match wins: drains below, right and left come before an ordinary fall,
            // then the diagonals, then sideways. A drain is not asked whether it is dry, so a unit
            // entering a filled one replaces the water there.
            if (hasDrain(below)) {
                moveWater(s, below);
            } else if (hasDrain(right)) {
                moveWater(s, right);
                movedRight = true;
            } else if (hasDrain(left)) {
                moveWater(s, left);
            } else if (isDry(below)) {
                moveWater(s, below);
            } else if (isDry(belowRight) && isDry(belowLeft)) {
                // With both diagonals free the step's parity decides, so water spreads to both
                // sides over successive steps without any randomness.
                moveWater(s, odd ? belowRight : belowLeft);
            } else if (isDry(belowRight)) {
                moveWater(s, belowRight);
            } else if (isDry(belowLeft)) {
                moveWater(s, belowLeft);
            } else if (isDry(right) && isDry(left)) {
                // A lone unit on a wide flat floor rocks right on odd steps and left on even ones.
                // Starting at age 0 it makes six such moves, and on the seventh try its age is 6
                // and it disappears, so thin puddles dry up.
                int age = s >> 4;
                if (age >= 6) {
                    s = static_cast<uint8_t>(s & ~(kWaterFull | kAgeMask));
                } else {
                    s = static_cast<uint8_t>((s & ~kAgeMask) | ((age + 1) << 4));
                    if (odd) {
                        moveWater(s, right);
                        movedRight = true;
                    } else {
                        moveWater(s, left);
                    }
                }
            } else if (isDry(right)) {
                moveWater(s, right);
                movedRight = true;
            } else if (isDry(left)) {
                moveWater(s, left);
            }
            if (movedRight) ++col;
        }
    }

    // Refilled after the scan, so new water first moves in the next step.
    for (int i = 0; i < w.sourceCount; ++i) waterAddSource(w, w.sources[i].x, w.sources[i].y);

    if (!withTiles) return;
    for (int row = 2; row <= g.heightLimit; ++row) {
        for (int col = 3; col < g.widthLimit; ++col) {
            uint8_t s = subAt(w, col, row);
            uint8_t& tile = g.displayTiles[row * kSubCols + col];
            if ((s & kWaterOpen) == 0) {
                tile = 0;
                continue;
            }
            // Bits 0 to 4 stand for left, self, right, above and below. A wet sub-cell with only a
            // solid floor beneath it gives 2 + 16 = 18, which the table turns into tile 3.
            int pattern = (subAt(w, col - 1, row) & kWaterFull) | (s & kWaterFull) << 1 |
                          (subAt(w, col + 1, row) & kWaterFull) << 2 | (subAt(w, col, row + 1) & kWaterFull) << 3 |
                          (subAt(w, col, row - 1) & kWaterFull) << 4;
            tile = g.tileTable[pattern];
        }
    }
}

void buildWaterTileTable(WaterGrid& grid) {
    // Entries without the self bit are 0, so a dry sub-cell shows nothing whatever its neighbours
    // hold. The table must be filled before a waterStep that picks tiles.
    static constexpr uint8_t kTiles[32] = {0, 0, 1, 4, 0, 0, 5, 2, 0, 0, 2, 6, 0, 0, 7, 2,
                                           0, 0, 3, 4, 0, 0, 5, 2, 0, 0, 2, 2, 0, 0, 2, 2};
    for (int i = 0; i < 32; ++i) grid.tileTable[i] = kTiles[i];
}

}  // namespace bd
