#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_map.h"
#include "water/water.h"
#include "session/level_start.h"
#include "world/level.h"

using namespace bd;

namespace {

uint8_t& sub(Game& g, int col, int row) { return g.water.grid.subcellFlags[row * kSubCols + col]; }
uint8_t tile(const Game& g, int col, int row) { return g.water.grid.displayTiles[row * kSubCols + col]; }

void putWater(Game& g, int col, int row) { sub(g, col, row) |= kWaterFull; }

bool wetAt(Game& g, int col, int row) { return (sub(g, col, row) & 3) == 3; }

// Runs water steps until the next one has the given parity (true: odd).
void alignParity(Game& g, bool nextOdd) {
    if (((g.water.stepCounter + 1) % 2 == 1) != nextOdd) ++g.water.stepCounter;
}

// The low bits of sub-rows top..bottom of the given sub-columns, one line each:
// '.' dry, '~' wet, '#' solid, ' ' blank.
std::string picture(Game& g, int col0, int col1, int rowTop, int rowBottom) {
    std::string s;
    for (int r = rowTop; r >= rowBottom; --r) {
        for (int c = col0; c <= col1; ++c) s += " #.~"[sub(g, c, r) & 3];
        s += '\n';
    }
    return s;
}

// A 6 x 5 room: walls all round, open inside (sub-columns 3..14, sub-rows 3..11).
const char* kRoom = R"(
    middle:
    ######
    #....#
    #....#
    #....#
    ######
)";

}  // namespace

TEST(WaterMarking, ShapesFromTheMap) {
    Game g = test::gameFromText(R"(
        middle:
        #######
        #-:+/\#
        #.....#
        #######
        top:
        .......
        ......X
        ....X..
        .......
    )");
    // Cell (1, 2) holds an across pipe: open only along its middle sub-row.
    EXPECT_EQ(picture(g, 3, 5, 8, 6), "###\n...\n###\n");
    // (2, 2) along pipe: the middle sub-column.
    EXPECT_EQ(picture(g, 6, 8, 8, 6), "#.#\n#.#\n#.#\n");
    // (3, 2) junction: the middle sub-row and an opening upwards.
    EXPECT_EQ(picture(g, 9, 11, 8, 6), "#.#\n...\n###\n");
    // (4, 2) pipe piece: blank middle sub-row and upper-left corner; (5, 2) mirrored.
    EXPECT_EQ(picture(g, 12, 14, 8, 6), " ..\n   \n...\n");
    EXPECT_EQ(picture(g, 15, 17, 8, 6), ".. \n   \n...\n");
    // A breakable wall makes its cell solid whatever else it holds.
    EXPECT_EQ(picture(g, 18, 20, 8, 6), "###\n###\n###\n");
    // Also over an empty inner cell, which the pipe shaping opens otherwise.
    EXPECT_EQ(picture(g, 12, 14, 5, 3), "###\n###\n###\n");
    // Row tests answer the full bit: solid counts, an open dry cell does not.
    EXPECT_EQ(waterInTopRow(g.water, 0, 0, 1), 1);
    EXPECT_EQ(waterInTopRow(g.water, 2, 1, 1), 0);
}

TEST(WaterMarking, PipePieceOnTheOuterRingStaysOpen) {
    Game g = test::gameFromText(R"(
        middle:
        /..
        ...
    )");
    EXPECT_EQ(picture(g, 0, 2, 5, 3), "...\n...\n...\n");
}

TEST(WaterMarking, OpenPipesAfterAPieceMoves) {
    Game g = test::gameFromText(R"(
        middle:
        #####
        #/..#
        #...#
        #####
    )");
    putWater(g, 4, 6);  // water in the piece's cell, in an open sub-cell
    // The piece is pushed one cell right: the map changes, then the shapes follow.
    g.world.map[mapIndex(1, 2, kMiddle)] = Empty;
    g.world.map[mapIndex(2, 2, kMiddle)] = PipePiece;
    waterOpenPipes(g.water, g.world);
    EXPECT_EQ(picture(g, 3, 5, 8, 6), "...\n...\n.~.\n");  // wholly open, the water kept
    EXPECT_EQ(picture(g, 6, 8, 8, 6), " ..\n   \n...\n");
}

TEST(WaterStep, AUnitFallsOneSubRowPerStep) {
    Game g = test::gameFromText(kRoom);
    putWater(g, 6, 11);
    waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 6, 10));
    EXPECT_FALSE(wetAt(g, 6, 11));
    for (int i = 0; i < 7; ++i) waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 6, 3));  // resting on the floor's solid sub-cells
    waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 6, 3) || wetAt(g, 5, 3) || wetAt(g, 7, 3));
}

TEST(WaterStep, SwingsWhileAgeingAndIsGoneOnTheSeventhStep) {
    Game g = test::gameFromText(kRoom);
    putWater(g, 8, 3);
    alignParity(g, true);
    int col = 8;
    for (int step = 1; step <= 6; ++step) {
        waterStep(g.water);
        col += (step % 2 == 1) ? 1 : -1;  // right on odd steps, left on even ones
        ASSERT_TRUE(wetAt(g, col, 3)) << "step " << step;
        EXPECT_EQ(sub(g, col, 3) >> 4, step);
    }
    waterStep(g.water);
    for (int c = 3; c < 15; ++c) EXPECT_FALSE(wetAt(g, c, 3)) << c;
    EXPECT_EQ(sub(g, col, 3) & 0xF0, 0);
}

TEST(WaterStep, OneSidedRoomMovesWithoutAgeing) {
    Game g = test::gameFromText(kRoom);
    putWater(g, 3, 3);  // against the left wall
    alignParity(g, false);
    waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 4, 3));
    EXPECT_EQ(sub(g, 4, 3) >> 4, 0);
}

TEST(WaterStep, DiagonalChoiceFollowsParity) {
    for (bool odd : {true, false}) {
        Game g = test::gameFromText(kRoom);
        putWater(g, 8, 3);  // a unit to stand on
        putWater(g, 8, 4);
        sub(g, 8, 3) = 1;   // make the one below solid so it stays
        alignParity(g, odd);
        waterStep(g.water);
        EXPECT_TRUE(wetAt(g, odd ? 9 : 7, 3)) << odd;
    }
}

TEST(WaterStep, DrainsComeFirst) {
    struct Case {
        const char* what;
        int drainCol, drainRow;
        int expectCol, expectRow;
    } cases[] = {
        {"drain beside wins over falling", 9, 6, 9, 6},
        {"drain below", 8, 5, 8, 5},
        {"drain to the left", 7, 6, 7, 6},
    };
    for (auto& c : cases) {
        Game g = test::gameFromText(kRoom);
        putWater(g, 8, 6);
        sub(g, c.drainCol, c.drainRow) |= kWaterDrain;
        waterStep(g.water);
        EXPECT_TRUE(wetAt(g, c.expectCol, c.expectRow)) << c.what;
    }
    // Drains on both sides: right.
    Game g = test::gameFromText(kRoom);
    putWater(g, 8, 3);
    sub(g, 7, 3) |= kWaterDrain;
    sub(g, 9, 3) |= kWaterDrain;
    waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 9, 3));
}

TEST(WaterStep, DrainCellsEmptyAtTheNextStepAndLoseTheirBitToAMovingUnit) {
    Game g = test::gameFromText(R"(
        middle:
        #####
        #...#
        #.D.#
        #####
    )");
    // The drain's cell (2, 1) is listed; its nine sub-cells carry the drain bit.
    ASSERT_EQ(g.water.drainCount, 1);
    EXPECT_TRUE(sub(g, 7, 4) & kWaterDrain);
    putWater(g, 7, 6);  // just above the drain cell
    waterStep(g.water);
    // The unit moved into the drain sub-cell below and took its byte along: the drain bit went.
    EXPECT_TRUE(wetAt(g, 7, 5));
    EXPECT_FALSE(sub(g, 7, 5) & kWaterDrain);
    EXPECT_NE(tile(g, 7, 5), 0);  // still shown after the step that brought it in
    waterStep(g.water);
    // Emptied at the start of the next step, before the unit could move on within the drain.
    for (int row = 3; row < 6; ++row)
        for (int col = 6; col < 9; ++col) EXPECT_FALSE(sub(g, col, row) & kWaterFull) << col << "," << row;
    waterMarkDrains(g.water, g.world);
    EXPECT_TRUE(sub(g, 7, 5) & kWaterDrain);
}

TEST(WaterLists, TenSourcesAndSixteenDrainsAtMost) {
    // Sources and drains in column order (x outer, y inner).
    std::string rows[2] = {"", ""};
    for (int x = 0; x < 11; ++x) rows[0] += 'S';
    for (int x = 0; x < 17; ++x) rows[1] += 'D';
    rows[0] += std::string(17 - 11, '.');
    Game g = test::gameFromText("middle:\n" + rows[0] + "\n" + rows[1] + "\n");
    EXPECT_EQ(g.water.sourceCount, 10);
    EXPECT_EQ(g.water.sources[9].x, 9);
    EXPECT_EQ(g.water.drainCount, 16);
    EXPECT_EQ(g.water.drains[15].x, 15);
    // The seventeenth drain cell keeps its drain bits but is never emptied.
    EXPECT_TRUE(sub(g, 16 * 3, 0) & kWaterDrain);
    // The eleventh source cell gets no water.
    EXPECT_FALSE(sub(g, 10 * 3 + 1, 3) & kWaterFull);
    EXPECT_TRUE(sub(g, 9 * 3 + 1, 3) & kWaterFull);
}

TEST(WaterStep, ScanBounds) {
    // Water in sub-row 2 (top of map row 0) never moves again.
    Game g = test::gameFromText(R"(
        middle:
        .....
        .....
        .....
    )");
    putWater(g, 7, 2);
    for (int i = 0; i < 4; ++i) waterStep(g.water);
    EXPECT_TRUE(wetAt(g, 7, 2));
    // A source in the top row puts water into sub-row heightLimit, which is scanned: it falls.
    Game s = test::gameFromText(R"(
        middle:
        ..S..
        .....
        .....
    )");
    EXPECT_EQ(s.water.grid.heightLimit, 6);
    EXPECT_TRUE(wetAt(s, 7, 6));
    waterStep(s.water);
    EXPECT_TRUE(wetAt(s, 7, 5));

    // Levels one or two cells wide: nothing is scanned, the sources still get water.
    for (const char* narrow : {"middle:\n.\nS\n.\n", "middle:\n..\nS.\n..\n"}) {
        Game n = test::gameFromText(narrow);
        EXPECT_LE(n.water.grid.widthLimit, 3);
        waterStep(n.water);
        EXPECT_TRUE(wetAt(n, 1, 3)) << narrow;
        EXPECT_FALSE(wetAt(n, 1, 2)) << narrow;
        for (int i = 0; i < kSubCells; ++i) EXPECT_EQ(n.water.grid.displayTiles[i], 0);
    }
}

TEST(WaterTiles, ChosenByTheNeighbours) {
    Game g = test::gameFromText(kRoom);
    putWater(g, 8, 8);  // a lone drop in open space
    waterStep(g.water);
    // Tiles are worked out after the move: the drop fell one sub-row and shows tile 1.
    EXPECT_EQ(tile(g, 8, 7), 1);
    EXPECT_EQ(tile(g, 8, 8), 0);
    EXPECT_EQ(tile(g, 5, 5), 0);  // dry sub-cells draw nothing

    // A settled picture: a row of water between solid walls shows tile 2 throughout.
    Game w = test::gameFromText(R"(
        middle:
        #####
        #...#
        #####
    )");
    for (int c = 3; c < 12; ++c) putWater(w, c, 3);
    waterStep(w.water);
    for (int c = 3; c < 12; ++c) EXPECT_EQ(tile(w, c, 3), 2) << c;
    // A drop resting on the floor with nothing at its sides shows tile 3.
    Game d = test::gameFromText(R"(
        middle:
        #####
        #...#
        #####
    )");
    sub(d, 3, 3) = 1;  // make both neighbours of sub-column 4 non-dry so the drop stays
    sub(d, 5, 3) = 1;
    putWater(d, 4, 3);
    waterStep(d.water);
    EXPECT_EQ(tile(d, 4, 3), 2);  // solid neighbours count as full: a body of water
    sub(d, 3, 3) = 0;                 // blank sides count as empty
    sub(d, 5, 3) = 0;
    waterStep(d.water);
    EXPECT_EQ(tile(d, 4, 3), 3);
}

TEST(WaterTiles, WaterAboveMakesTheSideTiles) {
    // A drop held in place, water above it and on one side (set as full sub-cells that are not
    // open, so nothing of them moves), blank below: the tile of a surface's corner under water.
    for (bool waterOnTheLeft : {true, false}) {
        SCOPED_TRACE(waterOnTheLeft ? "water on the left" : "water on the right");
        Game g = test::gameFromText(R"(
            middle:
            #####
            #...#
            #...#
            #####
        )");
        for (int c = 5; c <= 7; ++c) sub(g, c, 3) = 0;  // blank below: it cannot fall
        sub(g, 6, 5) = kWaterFull;                        // above
        sub(g, waterOnTheLeft ? 5 : 7, 4) = kWaterFull;
        sub(g, waterOnTheLeft ? 7 : 5, 4) = 0;
        putWater(g, 6, 4);
        waterStep(g.water);
        ASSERT_TRUE(wetAt(g, 6, 4));
        EXPECT_EQ(tile(g, 6, 4), waterOnTheLeft ? 6 : 7);
    }
}

TEST(WaterTiles, TableMatchesItsRules) {
    WaterGrid grid{};
    buildWaterTileTable(grid);
    for (int p = 0; p < 32; ++p) {
        bool left = p & 1, self = p & 2, right = p & 4, above = p & 8, below = p & 16;
        int expect;
        if (!self)
            expect = 0;
        else if (!above)
            expect = left && right ? 2 : left ? 4 : right ? 5 : below ? 3 : 1;
        else if (below)
            expect = 2;
        else
            expect = left && !right ? 6 : !left && right ? 7 : 2;
        EXPECT_EQ(grid.tileTable[p], expect) << p;
    }
}

TEST(WaterSetUp, KeepsAgeButClearsWaterOfTheLevel) {
    Game g = test::gameFromText(kRoom);
    EXPECT_EQ(g.water.grid.widthLimit, 15);
    EXPECT_EQ(g.water.grid.heightLimit, 12);
    EXPECT_EQ(g.water.stepCounter, 1);  // set-up takes one step
    putWater(g, 6, 6);
    sub(g, 6, 6) |= 3 << 4;
    LevelTable t = test::tableFromText(kRoom);
    startLevel(g, t, 0);
    EXPECT_FALSE(sub(g, 6, 6) & kWaterFull);
    EXPECT_EQ(sub(g, 6, 6) >> 4, 3);
    EXPECT_EQ(g.water.stepCounter, 2);  // never reset
}

TEST(WaterCells, SetClearOpen) {
    Game g = test::gameFromText(kRoom);
    waterSetCellBits(g.water, 2, 2, true, kWaterFull);
    EXPECT_EQ(picture(g, 6, 8, 8, 6), "~~~\n~~~\n~~~\n");
    EXPECT_EQ(waterInTopRow(g.water, 2, 2, 0), 1);
    EXPECT_EQ(waterInBottomRow(g.water, 2, 2, 2), 1);
    waterClearCell(g.water, 0, 0);  // a wall cell becomes dry
    EXPECT_EQ(picture(g, 0, 2, 2, 0), "...\n...\n...\n");
    waterAddSource(g.water, 1, 1);
    EXPECT_TRUE(sub(g, 4, 3) & kWaterFull);
}
