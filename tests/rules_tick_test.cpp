// The world tick: its pacing, the order of visits and every object's rule, on small maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rules_support.h"

using namespace bd;
using namespace bd::test;

using Sounds = std::vector<int>;

TEST(WorldTick, WaterEveryCallRulesEveryThirdOrAtOnceAfterAKey) {
    Game g = gameFromText(R"(
        middle:
        c
        .
        .
    )");
    const int32_t steps = g.water.stepCounter;
    worldTick(g);
    worldTick(g);
    EXPECT_EQ(middle(g), "c\n.\n.\n");
    worldTick(g);
    EXPECT_EQ(middle(g), ".\nc\n.\n");  // the falling crate moved once
    EXPECT_EQ(g.tick.tickCounter, 0);
    EXPECT_EQ(g.water.stepCounter, steps + 3);
    g.tick.tickCounter = 3;  // as an accepted direction key leaves it
    worldTick(g);
    EXPECT_EQ(middle(g), ".\n.\nc\n");
}

TEST(WorldTick, ACrateRisesThroughEveryFullCellInOneStep) {
    // Moved up, it is met again in the row above; moved down, it is not.
    Game g = gameFromText(R"(
        middle:
        #.#
        #.#
        #.#
        #c#
        ###
    )");
    for (int y = 1; y <= 3; ++y) flood(g, 1, y);
    ruleSteps(g);
    EXPECT_EQ(middle(g), "#c#\n#.#\n#.#\n#.#\n###\n");
    ruleSteps(g, 3);  // it rests on the water
    EXPECT_EQ(middle(g), "#c#\n#.#\n#.#\n#.#\n###\n");

    Game fall = gameFromText(R"(
        middle:
        c
        .
        .
        .
    )");
    ruleSteps(fall);
    EXPECT_EQ(middle(fall), ".\nc\n.\n.\n");
}

TEST(WorldTick, ACrateRestsOnSolidAndSetsOffAMineAbove) {
    Game g = gameFromText(R"(
        middle:
        #m#c
        #c##
        ####
    )");
    flood(g, 1, 1);
    ruleSteps(g);
    EXPECT_EQ(middle(g), "#*#c\n#c##\n####\n");
    EXPECT_EQ(takeSounds(g), Sounds{SoundExplose});

    // Nor does it rise into an explosion, though it could push one.
    Game blast = gameFromText(R"(
        middle:
        #.#
        #*#
        #c#
        ###
    )");
    flood(blast, 1, 1);
    ruleSteps(blast);
    EXPECT_EQ(middle(blast), "#.#\n#*#\n#c#\n###\n");
}

TEST(WorldTick, PlatesOpenGates) {
    const struct {
        const char* onPlate;
        bool opens;
    } cases[] = {
        {".", false}, {"o", false},  // a ball weighs 18
        {"k", true},  {"t", true},  {"<", true}, {"b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onPlate);
        Game g = gameFromText("ground:\n=.\nmiddle:\n" + std::string(c.onPlate) + "H\n");
        ruleSteps(g);
        EXPECT_EQ(ground(g), c.opens ? "=U\n" : "=.\n");
        EXPECT_EQ(middle(g), std::string(c.onPlate) + (c.opens ? ".\n" : "H\n"));
        EXPECT_EQ(takeSounds(g), c.opens ? Sounds{SoundGrille} : Sounds{});
    }
    // Without any plate every gate opens at the first step.
    Game none = gameFromText("middle:\nHH\n");
    ruleSteps(none);
    EXPECT_EQ(ground(none), "UU\n");
}

TEST(WorldTick, AnOpenGateClosesOnlyWhenNothingStandsInIt) {
    const struct {
        const char* inGate;
        const char* wantGround;
        const char* wantMiddle;
        Sounds sounds;
    } cases[] = {
        {".", "=_\n", ".H\n", {SoundGrilleC}},
        {"m", "=U\n", ".*\n", {SoundExplose}},  // the mine goes off and the gate stays open
        {"b", "=U\n", ".b\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inGate);
        Game g = gameFromText("ground:\n=U\nmiddle:\n." + std::string(c.inGate) + "\n");
        ruleSteps(g);
        EXPECT_EQ(ground(g), c.wantGround);
        EXPECT_EQ(middle(g), c.wantMiddle);
        EXPECT_EQ(takeSounds(g), c.sounds);
    }
}

TEST(WorldTick, ExitDoorsOpenWhenNoBallIsLeft) {
    Game balls = gameFromText("middle:\nEo\n");
    ruleSteps(balls, 3);
    EXPECT_EQ(middle(balls), "Eo\n");

    Game g = gameFromText("middle:\n.E.\n");
    ASSERT_EQ(waterInTopRow(g.water, 1, 0, 1), 1);  // the door blocks water
    ruleSteps(g);
    EXPECT_EQ(middle(g), ".Q.\n");
    EXPECT_EQ(waterInTopRow(g.water, 1, 0, 1), 0);
    EXPECT_EQ(takeSounds(g), Sounds{SoundDoorEnd});
    ruleSteps(g, 5);
    EXPECT_EQ(middle(g), ".Q.\n");  // until its animation ends
    finishAnimation(g, 1, 0, kMiddle);
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...\n");
    EXPECT_EQ(top(g), ".x.\n");
    ASSERT_EQ(g.water.drainCount, 1);
    EXPECT_EQ(g.water.drains[0].x, 1);
    EXPECT_EQ(takeSounds(g), Sounds{});
}

TEST(WorldTick, TheExitTakesAwayWhateverStandsOnIt) {
    const struct {
        char on;
        int advance;
        Sounds sounds;
    } cases[] = {
        {'>', 1, {SoundTelep}}, {'<', 1, {SoundTelep}}, {'b', 0, {SoundTelep}},
        {'c', 0, {SoundTelep}}, {'}', 0, {SoundTelep}}, {'.', 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        Game g = gameFromText(std::string("middle:\n") + c.on + "\ntop:\nx\n");
        ruleSteps(g);
        EXPECT_EQ(middle(g), ".\n");
        EXPECT_EQ(g.progress.advanceRequest, c.advance);
        EXPECT_EQ(takeSounds(g), c.sounds);
    }
}

TEST(WorldTick, LavaCarriesItsObjectLeftEverySeventhStep) {
    Game g = gameFromText(R"(
        ground:
        ..l
        middle:
        ..o
    )");
    ruleSteps(g, 6);
    EXPECT_EQ(middle(g), "..o\n");
    ruleSteps(g);
    EXPECT_EQ(middle(g), ".o.\n");
    EXPECT_EQ(stateOf(g, 2, 0, kGround).counter, 0);
    // An explosion on lava is left alone, and nothing is counted for it.
    Game blast = gameFromText("ground:\n.l\nmiddle:\n.*\n");
    ruleSteps(blast, 7);
    EXPECT_EQ(middle(blast), ".*\n");
    EXPECT_EQ(stateOf(blast, 1, 0, kGround).counter, 0);
}

TEST(WorldTick, FireGoesOutAtItsSecondStepInWaterAndIsHotUntilThen) {
    // A one-row level: its water never moves. The torch's count of hot steps shows the heat.
    Game g = gameFromText("middle:\nt\ntop:\nf\n");
    ruleSteps(g, 3);
    EXPECT_EQ(stateOf(g, 0, 0, kMiddle).counter, 3);
    EXPECT_EQ(top(g), "f\n");
    Game wet = gameFromText("middle:\nt\ntop:\nf\n");
    waterSetCellBits(wet.water, 0, 0, true, kWaterFull);
    ruleSteps(wet);
    EXPECT_EQ(top(wet), "f\n");
    ruleSteps(wet);
    EXPECT_EQ(top(wet), ".\n");
    ruleSteps(wet);
    EXPECT_EQ(stateOf(wet, 0, 0, kMiddle).counter, 2);
}

TEST(WorldTick, HeatSetsThingsAlightAtTheirCounts) {
    const struct {
        char object;
        int steps;
        char becomes;
        Sounds sounds;
    } cases[] = {
        {'t', 4, 'T', {SoundEnflam}}, {'g', 4, 'G', {}}, {'a', 4, 'A', {}},
        {'c', 3, 'C', {}},            {'m', 7, '*', {SoundExplose}},
    };
    for (const char* heat : {"top:\nf\n", "top:\n^\n", "top:\nv\n", "ground:\nl\n"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(heat) + c.object);
            Game g = gameFromText(std::string("middle:\n") + c.object + "\n" + heat);
            ruleSteps(g, c.steps - 1);
            EXPECT_EQ(middle(g), std::string(1, c.object) + "\n");
            ruleSteps(g);
            EXPECT_EQ(middle(g), std::string(1, c.becomes) + "\n");
            EXPECT_EQ(takeSounds(g), c.sounds);
        }
    }
}

TEST(WorldTick, ALitTorchIsPutOutByWaterAtItsTop) {
    const struct {
        int subcell;
        char want;
    } cases[] = {{0, 't'}, {1, 't'}, {2, 'T'}};
    for (const auto& c : cases) {
        Game g = gameFromText("middle:\nT\n");
        g.water.grid.subcellFlags[2 * kSubCols + c.subcell] |= kWaterFull;
        ruleSteps(g);
        EXPECT_EQ(middle(g), std::string(1, c.want) + "\n") << c.subcell;
    }
}

TEST(WorldTick, FinishedAnimationsGiveWayToWhatComesNext) {
    const struct {
        char object;
        char after;
        Sounds sounds;
    } cases[] = {
        {'W', 'w', {}}, {'G', '*', {SoundExplose}}, {'A', '*', {SoundExplose}}, {'K', '.', {}},
        {'@', 'B', {}}, {'C', '.', {}},             {'*', '.', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Game g = gameFromText(std::string("middle:\n") + c.object + "\n");
        // As it stands in the level file it rests on its first frame and never finishes.
        ruleSteps(g, 20);
        EXPECT_EQ(middle(g), std::string(1, c.object) + "\n");
        finishAnimation(g, 0, 0, kMiddle);
        ruleSteps(g);
        EXPECT_EQ(middle(g), std::string(1, c.after) + "\n");
        EXPECT_EQ(takeSounds(g), c.sounds);
    }
}

TEST(WorldTick, TheSwitchLightsTheNozzlesFromTheNextStep) {
    Game g = gameFromText(R"(
        ground:
        ..n
        n..
        ...
        middle:
        ...
        ...
        w<.
    )");
    g.hero.directionRequest = 2;
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...\n...\nW<.\n");
    EXPECT_EQ(top(g), "...\n...\n...\n");
    EXPECT_EQ(takeSounds(g), Sounds{SoundSwitch});
    ruleSteps(g);
    // Upper flame over the cell above, lower flame over the nozzle; none above the top row.
    EXPECT_EQ(top(g), "^.v\nv..\n...\n");
    EXPECT_EQ(g.tick.switchOn, 1);
    finishAnimation(g, 0, 0, kMiddle);
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...\n...\nw<.\n");
    EXPECT_EQ(g.tick.switchOn, 0);
    EXPECT_EQ(top(g), "...\n...\n...\n");
}

TEST(WorldTick, ANozzleWithWaterAtItsMouthDoesNotLight) {
    Game g = gameFromText(R"(
        ground:
        ...
        n..
        ...
        middle:
        ...
        ...
        W..
    )");
    stateOf(g, 0, 0, kMiddle).flags = kAnimOneShot | kAnimRunning;
    g.water.grid.subcellFlags[5 * kSubCols + 1] |= kWaterFull;  // (0, 1), upper middle sub-cell
    ruleSteps(g, 2);
    EXPECT_EQ(top(g), "...\n...\n...\n");
}

TEST(WorldTick, AnExplosionSpreadsOnceAndBreaksWallsAndGlass) {
    Game g = gameFromText(R"(
        middle:
        ...Z...
        ..g*b..
        ...#...
        top:
        .......
        .......
        ...X...
    )");
    stateOf(g, 3, 1, kMiddle) = CellState{0, 1, kAnimOneShot | kAnimRunning, 0};
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...Z...\n..g*b..\n...#...\n");  // not before its third frame
    stateOf(g, 3, 1, kMiddle).frame = 2;
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...*...\n.G***b.\n...*...\n");
    EXPECT_EQ(ground(g), "...z...\n.......\n...,...\n");
    EXPECT_EQ(top(g), ".......\n.......\n.......\n");
    EXPECT_EQ(takeSounds(g), Sounds{SoundVitrail});
    EXPECT_EQ(waterInTopRow(g.water, 3, 0, 1), 0);  // the broken wall lets water through
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(stateOf(g, x, 1, kMiddle).counter, 1);
    ruleSteps(g);
    EXPECT_EQ(middle(g), "...*...\n.G***b.\n...*...\n");  // never again
    for (auto [x, y] : {std::pair{3, 0}, {2, 1}, {3, 1}, {4, 1}, {3, 2}}) finishAnimation(g, x, y, kMiddle);
    ruleSteps(g);
    EXPECT_EQ(middle(g), ".......\n.G...b.\n.......\n");
}

TEST(WorldTick, TheBlastReachesNeighboursItCannotEnter) {
    Game g = gameFromText(R"(
        middle:
        .a.
        T*#
        .h.
    )");
    stateOf(g, 1, 1, kMiddle).frame = 2;
    ruleSteps(g);
    EXPECT_EQ(middle(g), ".A.\nt*#\n.h.\n");
    EXPECT_EQ(takeSounds(g), Sounds{});
}

TEST(WorldTick, ALockAndStainedGlassLetWaterThroughOnceTheyAreGone) {
    // One-row levels: the water grid only changes where the rules open a cell.
    Game lock = gameFromText("middle:\n>kL\n");
    ASSERT_EQ(waterInTopRow(lock.water, 2, 0, 1), 1);  // a lock is solid
    lock.hero.directionRequest = 1;
    ruleSteps(lock);
    EXPECT_EQ(middle(lock), ".>K\n");
    EXPECT_EQ(waterInTopRow(lock.water, 2, 0, 1), 1);  // still shut while the key turns
    finishAnimation(lock, 2, 0, kMiddle);
    ruleSteps(lock);
    EXPECT_EQ(middle(lock), ".>.\n");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(waterInTopRow(lock.water, 2, 0, k), 0);
        EXPECT_EQ(waterInBottomRow(lock.water, 2, 0, k), 0);
    }

    Game glass = gameFromText("middle:\n*Z\n");
    ASSERT_EQ(waterInBottomRow(glass.water, 1, 0, 1), 1);
    stateOf(glass, 0, 0, kMiddle).frame = 2;
    ruleSteps(glass);
    EXPECT_EQ(ground(glass), ".z\n");
    EXPECT_EQ(middle(glass), "**\n");  // the blast moved into the shattered pane
    for (int k = 0; k < 3; ++k) EXPECT_EQ(waterInBottomRow(glass.water, 1, 0, k), 0);
}

TEST(WorldTick, ASpreadingExplosionMarksTheDrainsAfresh) {
    // Water that ran into a drain sub-cell took its drain bit; the blast gives it back.
    Game g = gameFromText("middle:\n*.D\n");
    uint8_t& drainSub = g.water.grid.subcellFlags[1 * kSubCols + 7];
    drainSub = static_cast<uint8_t>(drainSub & ~kWaterDrain);
    stateOf(g, 0, 0, kMiddle).frame = 2;
    ruleSteps(g);
    EXPECT_NE(drainSub & kWaterDrain, 0);
}

TEST(WorldTick, ASpringFloodsItsCellEveryFifteenthStep) {
    Game g = gameFromText("top:\ns\n");  // one row: the water stays where the spring puts it
    ruleSteps(g, 14);
    EXPECT_EQ(waterInBottomRow(g.water, 0, 0, 1), 0);
    ruleSteps(g);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(waterInBottomRow(g.water, 0, 0, k), 1);
        EXPECT_EQ(waterInTopRow(g.water, 0, 0, k), 1);
    }
    waterClearCell(g.water, 0, 0);
    ruleSteps(g, 14);
    EXPECT_EQ(waterInTopRow(g.water, 0, 0, 1), 0);
    ruleSteps(g);
    EXPECT_EQ(waterInTopRow(g.water, 0, 0, 1), 1);
}

TEST(WorldTick, SoundsOfAShortLevelInOrder) {
    Game g = gameFromText(R"(
        middle:
        ....HE
        w<ob..
    )");
    std::vector<int> heard;
    auto step = [&](int request) {
        g.hero.directionRequest = request;
        ruleSteps(g);
        for (int id : takeSounds(g)) heard.push_back(id);
    };
    step(2);  // throws the switch; the gate opens later in the same step
    step(1);  // turns and drops the ball into the box
    step(0);  // no ball left: the door opens
    EXPECT_EQ(middle(g), ".....Q\nW.>@..\n");
    finishAnimation(g, 5, 1, kMiddle);
    finishAnimation(g, 3, 0, kMiddle);
    step(0);  // the exit appears, the box fills, silently
    EXPECT_EQ(middle(g), "......\nW.>B..\n");
    EXPECT_EQ(top(g), ".....x\n......\n");
    step(3);
    step(1);
    step(1);
    EXPECT_EQ(g.progress.advanceRequest, 0);
    step(1);  // moved right onto the exit, he is met again there and taken away
    EXPECT_EQ(g.progress.advanceRequest, 1);
    EXPECT_EQ(middle(g), "......\nW..B..\n");
    EXPECT_EQ(heard, (std::vector<int>{SoundSwitch, SoundGrille, SoundBallBox, SoundDoorEnd, SoundTelep}));
}
