// The rules on any map the level loader accepts: every code in every layer, any size up to
// 18 x 13, animations finishing at random, random requests. Run under the sanitizer build, this
// catches any read or write outside the map, the records or the water grid.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/rules_support.h"

using namespace bd;

namespace {

// Everything outside the level stays untouched: map bytes, records and water sub-cells.
void expectOutsideUntouched(const Game& g) {
    const int w = g.world.mapWidth, h = g.world.mapHeight;
    for (int x = 0; x < kMapMaxWidth; ++x)
        for (int y = 0; y < kMapMaxHeight; ++y)
            for (int k = 0; k < kLayers; ++k) {
                const int i = mapIndex(x, y, k);
                ASSERT_TRUE(isObjectCode(g.world.map[i])) << x << "," << y << "," << k;
                if (x < w && y < h) continue;
                ASSERT_EQ(g.world.map[i], 0) << x << "," << y << "," << k;
                const CellState& s = g.world.cells[i];
                ASSERT_TRUE(s.tick == 0 && s.frame == 0 && s.flags == 0 && s.counter == 0);
            }
    for (int row = 0; row < kSubRows; ++row)
        for (int col = 0; col < kSubCols; ++col) {
            if (col < 3 * w && row < 3 * h) continue;
            ASSERT_EQ(g.water.grid.subcellFlags[row * kSubCols + col], 0) << col << "," << row;
            ASSERT_EQ(g.water.grid.displayTiles[row * kSubCols + col], 0) << col << "," << row;
        }
}

}  // namespace

TEST(RulesOnAnyMap, StayInsideTheLevel) {
    std::mt19937 rng(0x5eed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto table = std::make_unique<LevelTable>();
    auto g = std::make_unique<Game>();
    for (int round = 0; round < 2500; ++round) {
        LevelRecord& rec = table->levels[0];
        rec.width = pick(kMapMaxWidth + 1);
        rec.height = pick(kMapMaxHeight + 1);
        // From a full jumble to mostly empty, so that things also have room to move.
        const int emptyShare = pick(90);
        for (int i = 0; i < rec.width * rec.height * kLayers; ++i)
            rec.cells[i] = static_cast<int8_t>(pick(100) < emptyShare ? 0 : pick(kObjectTypeCount));
        *g = Game{};
        startLevel(*g, *table, 0);
        for (int call = 0; call < 60; ++call) {
            // Some animations end and some explosions reach their third frame.
            for (int n = 0; n < 4 && rec.width > 0 && rec.height > 0; ++n) {
                CellState& s = g->world.cells[mapIndex(pick(rec.width), pick(rec.height), pick(kLayers))];
                s.flags = static_cast<int8_t>(pick(2) ? kAnimFinished : kAnimOneShot | kAnimRunning);
                s.frame = static_cast<int8_t>(pick(5));
            }
            g->hero.directionRequest = pick(6);
            if (pick(2)) g->tick.tickCounter = 3;
            worldTick(*g);
            g->sounds.count = 0;
            g->progress.advanceRequest = 0;
        }
        ASSERT_NO_FATAL_FAILURE(expectOutsideUntouched(*g)) << "round " << round;
    }
}
