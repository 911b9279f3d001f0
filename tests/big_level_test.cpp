// The largest level there can be (18 x 13 cells) with water: every water sub-cell of it counts
// in a state's digest, the solver and the hints work on it, and the hint's arrow at the edge of
// the view stays in the picture. Run under the asan preset too: a loop past the level's end or a
// pixel before the back buffer shows there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/hints.h"
#include "solver/hint.h"
#include "solver/search.h"
#include "solver/state_pack.h"
#include "tests/support/text_map.h"

using namespace bd;

namespace {

// Water falls from a source to a drain in the middle; the exit is in the top row, right above
// the hero.
const char* kBig = R"(
    ground:
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    __________________
    middle:
    #................#
    #<...............#
    #................#
    #................#
    #................#
    #................#
    #.......S........#
    #................#
    #................#
    #................#
    #.......D........#
    #................#
    ##################
    top:
    .x................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
    ..................
)";

std::unique_ptr<Game> bigStart() { return std::make_unique<Game>(test::gameFromText(test::dedent(kBig))); }

std::vector<uint8_t> packed(const solver::StatePacker& packer, const Game& g) {
    solver::ByteBuffer out;
    packer.pack(g, out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

TEST(BigLevel, EveryWaterSubCellOfTheLevelCountsInAState) {
    auto start = bigStart();
    ASSERT_EQ(start->world.mapWidth, 18);
    ASSERT_EQ(start->world.mapHeight, 13);
    for (int i = 0; i < 30; ++i) stepFrame(*start, 0);  // the water running
    const solver::StatePacker packer(*start);
    const std::vector<uint8_t> root = packed(packer, *start);
    int open = 0;
    for (int row = 0; row < 3 * 13; ++row)
        for (int col = 0; col < 3 * 18; ++col) {
            const uint8_t f = start->water.grid.subcellFlags[row * kSubCols + col];
            if ((f & kWaterOpen) == 0) continue;
            ++open;
            auto g = std::make_unique<Game>(*start);
            g->water.grid.subcellFlags[row * kSubCols + col] = static_cast<uint8_t>(f ^ kWaterFull);
            EXPECT_NE(packed(packer, *g), root) << "sub-cell " << col << "," << row << " is left out";
        }
    EXPECT_GT(open, 16 * 11 * 9);
}

TEST(BigLevel, TheSolverAndTheHintsWorkOnIt) {
    auto start = bigStart();
    // Away from the exit first, across the falling water.
    for (int i = 0; i < 12; ++i) stepFrame(*start, 1);
    for (int i = 0; i < 6; ++i) stepFrame(*start, 4);
    const solver::SearchResult r = solver::search(*start, solver::SearchOptions{});
    ASSERT_EQ(r.outcome, solver::Outcome::Solved);
    EXPECT_GE(r.moves.size(), 12u);
    solver::KnownWays known(*start);
    ASSERT_EQ(known.add(*start, r.moves), 1);
    auto g = std::make_unique<Game>(*start);
    for (int i = 0; i < 3; ++i) stepFrame(*g, 2);  // off the way
    const solver::SearchResult on = solver::searchToKnown(*g, known, solver::HintBudget{1, 256ull << 20, 2000000});
    EXPECT_EQ(on.outcome, solver::Outcome::Solved);
}

// At the level's start the view is centred: the top row, the exit's, is partly above the
// picture. The arrow up to it is drawn where it is in the picture, none of it before.
TEST(BigLevel, TheHintArrowAtTheEdgeOfTheViewStaysInThePicture) {
    auto data = std::make_unique<GameData>();
    data->loaded.levels = test::tableFromText(test::dedent(kBig));
    auto g = bigStart();
    g->phase = Playing;
    ASSERT_LT(239 - 13 * 21 - g->camera.camY + 1, 0) << "the top row reaches above the picture";
    auto hints = std::make_unique<GameHints>();
    hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(requestHint(*g, hints.get()), 1);
    for (int i = 0; i < 2000 && hints->asked.current().status == solver::HintStatus::Searching; ++i) usleep(5000);
    ASSERT_EQ(hints->asked.current().status, solver::HintStatus::Ready);
    EXPECT_EQ(hints->asked.current().key, 3) << "up, to the exit";
    hintsForPlay(*hints, *g, *data);
    ASSERT_EQ(hints->shown, 1);
    auto back = std::make_unique<BackBuffer>();
    std::memset(back.get(), 0, sizeof(BackBuffer));
    drawHints(*g, *hints, *back);
    int drawn = 0;
    for (uint16_t p : back->pixels) drawn += p != 0 ? 1 : 0;
    EXPECT_GT(drawn, 50) << "the arrow's tail is in the picture";
}

}  // namespace
