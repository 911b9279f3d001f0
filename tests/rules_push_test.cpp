// Placement and the push chain, each case on a one-row level written as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rules_support.h"

using namespace bd;
using namespace bd::test;

namespace {

// A one-row level from its layers (empty strings: the layer is left out).
Game rowLevel(const std::string& ground, const std::string& middleRow, const std::string& topRow) {
    std::string text;
    if (!ground.empty()) text += "ground:\n" + ground + "\n\n";
    text += "middle:\n" + middleRow + "\n\n";
    if (!topRow.empty()) text += "top:\n" + topRow + "\n";
    return gameFromText(text);
}

struct PushCase {
    const char* name;
    const char* ground;
    const char* middle;
    const char* top;
    int x;            // the cell the chain starts at (row 0)
    int dx;
    int32_t start;    // strength given
    int32_t pusherKind;
    const char* wantMiddle;
    int32_t wantStrength;
    int wantResult;
    std::vector<int> wantSounds;
};

const PushCase kPushCases[] = {
    // Plain chains: each link needs 10 left before it is looked at, then its weight is spent.
    {"walk into empty", "", ">.", "", 0, +1, 60, HeroRight, ".>", 40, 1, {}},
    {"box into empty", "", ">b.", "", 0, +1, 60, HeroRight, ".>b", 10, 1, {}},
    {"box behind a box", "", ">bb.", "", 0, +1, 60, HeroRight, ">bb.", -20, 0, {}},
    {"two keys use it all", "", ">kk.", "", 0, +1, 60, HeroRight, ".>kk", 0, 1, {}},
    {"third key finds 0", "", ">kkk.", "", 0, +1, 60, HeroRight, ">kkk.", 0, 0, {}},
    {"wall", "", ">#.", "", 0, +1, 60, HeroRight, ">#.", -160, 0, {}},
    {"wall at the map's edge", "", ">#", "", 0, +1, 60, HeroRight, ">#", 0, 0, {}},
    {"heavy block", "", ">h.", "", 0, +1, 60, HeroRight, ">h.", -10, 0, {}},
    {"left along the row", "", ".b<", "", 2, -1, 60, HeroLeft, "b<.", 10, 1, {}},
    {"weightless code is overwritten", "", ">(", "", 0, +1, 60, HeroRight, ".>", 40, 1, {}},
    {"below the floor of 10", "", ">.", "", 0, +1, 9, HeroRight, ">.", 9, 0, {}},
    {"mud: a walk", "M.", ">.", "", 0, +1, 30, HeroRight, ".>", 10, 1, {}},
    {"mud: a box is too heavy", "M..", ">b.", "", 0, +1, 30, HeroRight, ">b.", -20, 0, {}},
    // Refusals that set strength to 0.
    {"out of the map", "", ".>", "", 1, +1, 60, HeroRight, ".>", 0, 0, {}},
    {"breakable wall over empty", "", ">.", ".X", 0, +1, 60, HeroRight, ">.", 0, 0, {}},
    {"breakable wall behind a box", "", ">b.", "..X", 0, +1, 60, HeroRight, ">b.", 0, 0, {}},
    // Heat is no refusal for the chain itself.
    {"fire overhead", "", ">.", ".f", 0, +1, 60, HeroRight, ".>", 40, 1, {}},
    {"lava underfoot", ".l", ">.", "", 0, +1, 60, HeroRight, ".>", 40, 1, {}},
    // The switch: thrown by a push moving left, a weight of 200 from anywhere else.
    {"switch thrown from its right", "", "w<", "", 1, -1, 60, HeroLeft, "W<", 50, 0, {SoundSwitch}},
    {"box pushed into a switch", "", "wb<", "", 2, -1, 60, HeroLeft, "Wb<", 30, 0, {SoundSwitch}},
    {"switch from its left", "", ">w.", "", 0, +1, 60, HeroRight, ">w.", -160, 0, {}},
    {"thrown switch is pushed", "", ">W.", "", 0, +1, 60, HeroRight, ".>W", 20, 1, {}},
    // Joining: the source vanishes into the target and the pusher takes its cell.
    {"box onto ball", "", ">bo", "", 0, +1, 60, HeroRight, ".>@", 30, 1, {SoundBallBox}},
    {"ball into box", "", ">ob", "", 0, +1, 60, HeroRight, ".>@", 30, 1, {SoundBallBox}},
    {"ball into box, leftward", "", "bo<", "", 2, -1, 60, HeroLeft, "@<.", 30, 1, {SoundBallBox}},
    {"key into lock", "", ">kL", "", 0, +1, 60, HeroRight, ".>K", 30, 1, {SoundSerrure}},
    {"plug into drain", "", ">pD", "", 0, +1, 60, HeroRight, ".>P", 30, 1, {}},
    {"lava pushes a ball into a box", "", "bo", "", 1, -1, 50, Ball, "@o", 40, 1, {SoundBallBox}},
    // Ignition: the hero walking left, up or down stops at the lighting; otherwise it goes on.
    {"torch into lit torch, walking left", "", "Tt<", "", 2, -1, 60, HeroLeft, "TT<", 40, 0, {SoundEnflam}},
    {"torch into lit torch, walking right", "", ">tT.", "", 0, +1, 60, HeroRight, ".>TT", 0, 1, {SoundEnflam}},
    {"lit torch into torch, walking right", "", ">Tt.", "", 0, +1, 60, HeroRight, ".>TT", 0, 1, {SoundEnflam}},
    {"lit torch lights a keg, too heavy to go on", "", ">Tg.", "", 0, +1, 60, HeroRight, ">TG.", -10, 0, {}},
    {"lit torch lights a keg, walking left", "", "gT<", "", 2, -1, 60, HeroLeft, "GT<", 40, 0, {}},
};

}  // namespace

TEST(PushChain, Cases) {
    for (const PushCase& c : kPushCases) {
        SCOPED_TRACE(c.name);
        Game g = rowLevel(c.ground, c.middle, c.top);
        int32_t strength = c.start;
        EXPECT_EQ(pushObject(g, c.x, 0, c.dx, 0, strength, c.pusherKind), c.wantResult);
        EXPECT_EQ(middle(g), std::string(c.wantMiddle) + "\n");
        EXPECT_EQ(strength, c.wantStrength);
        EXPECT_EQ(takeSounds(g), c.wantSounds);
    }
}

TEST(PushChain, UpAndDownStopAtTheMapEdge) {
    Game g = gameFromText(R"(
        middle:
        k
        >
        .
    )");
    int32_t strength = 60;
    EXPECT_EQ(pushObject(g, 0, 1, 0, +1, strength, HeroLeft), 0);
    EXPECT_EQ(strength, 0);
    strength = 60;
    EXPECT_EQ(pushObject(g, 0, 1, 0, -1, strength, HeroLeft), 1);
    EXPECT_EQ(middle(g), "k\n.\n>\n");
    EXPECT_EQ(strength, 40);
}

TEST(PushChain, TheRecordTravelsWithTheObject) {
    Game g = rowLevel("", ">b.", "");
    stateOf(g, 1, 0, kMiddle) = CellState{2, 0, 1, 5};
    int32_t strength = 60;
    ASSERT_EQ(pushObject(g, 0, 0, +1, 0, strength, HeroRight), 1);
    const CellState box = stateOf(g, 2, 0, kMiddle);
    EXPECT_EQ(box.tick, 2);
    EXPECT_EQ(box.counter, 5);
    // The cell the hero left is empty and its record starts afresh.
    const CellState left = stateOf(g, 0, 0, kMiddle);
    EXPECT_EQ(left.flags, kAnimRunning);
    EXPECT_EQ(left.counter, 0);
}

TEST(PushChain, LitTorchPushedIntoWaterArrivesPutOut) {
    Game g = rowLevel("", ">T..", "");
    waterSetCellBits(g.water, 2, 0, true, kWaterFull);
    int32_t strength = 60;
    ASSERT_EQ(pushObject(g, 0, 0, +1, 0, strength, HeroRight), 1);
    EXPECT_EQ(middle(g), ".>t.\n");
    // Dry at its new cell it keeps burning.
    Game dry = rowLevel("", ">T..", "");
    strength = 60;
    ASSERT_EQ(pushObject(dry, 0, 0, +1, 0, strength, HeroRight), 1);
    EXPECT_EQ(middle(dry), ".>T.\n");
}

TEST(PushChain, PluggingADrainTakesItOffTheDrainList) {
    Game g = rowLevel("", ">pD.D", "");
    ASSERT_EQ(g.water.drainCount, 2);
    int32_t strength = 60;
    ASSERT_EQ(pushObject(g, 0, 0, +1, 0, strength, HeroRight), 1);
    EXPECT_EQ(g.water.drainCount, 1);
    EXPECT_EQ(g.water.drains[0].x, 4);
    EXPECT_EQ(g.water.grid.subcellFlags[1 * kSubCols + 7] & kWaterDrain, 0);
}

TEST(PushChain, PushedPipePieceReshapesTheWater) {
    // Inner cells only: the ring of the level keeps pipe pieces wholly open.
    Game g = gameFromText(R"(
        middle:
        ######
        #>/..#
        ######
    )");
    auto lowBits = [&](int col, int row) { return g.water.grid.subcellFlags[row * kSubCols + col] & 3; };
    ASSERT_EQ(lowBits(6, 4), 0);  // (2, 1) middle sub-row is blank
    int32_t strength = 60;
    ASSERT_EQ(pushObject(g, 1, 1, +1, 0, strength, HeroRight), 1);
    EXPECT_EQ(lowBits(6, 4), kWaterOpen);  // the cell it left is open again
    EXPECT_EQ(lowBits(9, 4), 0);           // its new cell has the blank middle sub-row
    EXPECT_EQ(lowBits(9, 5), 0);           // and the blank upper-left corner
    EXPECT_EQ(lowBits(10, 5), kWaterOpen);
}

TEST(Placement, RestartsTheRecordAndAsksForItsSound) {
    Game g = rowLevel("", "b.", "");
    stateOf(g, 0, 0, kMiddle) = CellState{3, 2, 4, 7};
    placeObject(g, 0, 0, kMiddle, ThrownSwitch);
    CellState s = stateOf(g, 0, 0, kMiddle);
    EXPECT_EQ(s.tick, 0);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.counter, 0);
    EXPECT_EQ(s.flags, kAnimOneShot | kAnimRunning);  // a one-shot placed by a rule runs
    placeObject(g, 1, 0, kMiddle, Box);
    EXPECT_EQ(stateOf(g, 1, 0, kMiddle).flags, kAnimRunning);
    placeObject(g, 1, 0, kGround, OpenGate);
    placeObject(g, 1, 0, kMiddle, BurntHeroRight);
    placeObject(g, 1, 0, kTop, Exit);  // silent
    EXPECT_EQ(takeSounds(g), (std::vector<int>{SoundSwitch, SoundGrille, SoundInFire}));
}

TEST(CellIsOpen, Cases) {
    Game g = gameFromText(R"(
        ground:
        .lf..
        middle:
        ....b
        top:
        ...f.
    )");
    const struct {
        int x, y, want;
    } cases[] = {
        {0, 0, 1},   // empty
        {1, 0, 0},   // lava underfoot
        {2, 0, 0},   // fire in the ground layer
        {3, 0, 1},   // fire overhead does not count
        {4, 0, 0},   // something stands there
        {-1, 0, 0},  // outside the level
        {5, 0, 0},   // beyond its width, though the array goes on
        {0, 1, 0},   // above its top row
    };
    for (const auto& c : cases) EXPECT_EQ(cellIsOpen(g, c.x, c.y), c.want) << c.x << "," << c.y;
}
