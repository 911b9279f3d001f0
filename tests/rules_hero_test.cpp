// The hero: walking, turning, pushing, getting burnt, recovering, fleeing heat, WATER sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rules_support.h"

using namespace bd;
using namespace bd::test;

using Sounds = std::vector<int>;

namespace {

// Layers written with '/' between rows, top row first; empty: the layer is left out.
Game level(const std::string& groundRows, const std::string& middleRows, const std::string& topRows) {
    // Takes its rows by value, so turning '/' into line breaks changes only this copy. An empty
    // string yields no text at all, header included, so that layer is missing from the map text.
    auto layer = [](const char* name, std::string rows) {
        if (rows.empty()) return std::string();
        for (char& c : rows)
            if (c == '/') c = '\n';
        return std::string(name) + ":\n" + rows + "\n\n";
    };
    return gameFromText(layer("ground", groundRows) + layer("middle", middleRows) + layer("top", topRows));
}

// Puts an expected layer into the form middle() returns, where the last row also ends in a line
// break: ">/." becomes ">\n.\n".
std::string rows(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\n';
    return s + "\n";
}

void sinkCell(Game& g, int x, int y) { waterSetCellBits(g.water, x, y, true, kWaterFull); }

}  // namespace

// One rule step per case. A turn and the walk after it share that step, so "<." with request 1
// ends as ".>". A hero who walks into fire or lava is burnt in the cell he stands in, already
// turned towards the danger.
TEST(HeroWalk, Cases) {
    const struct {
        const char* name;
        const char* ground;
        const char* middle;
        const char* top;
        // 1 is right, 2 left, 3 up and 4 down; 0 asks for nothing and 7 is ignored.
        int request;
        const char* want;
        // Expected effortCountdown: 1 when the walk is blocked or leaves little strength, else 0.
        // Pushing a key leaves 20 and counts as an effort; dropping the ball into the box leaves
        // 30 and does not.
        int effort;
        Sounds sounds;
    } cases[] = {
        {"walk into empty: 40 left", "", ">.", "", 1, ".>", 0, {}},
        {"push a key: 20 left", "", ">k.", "", 1, ".>k", 1, {}},
        {"drop a ball into a box: 30 left", "", ">ob", "", 1, ".>@", 0, {SoundBallBox}},
        {"against a wall", "", ">#.", "", 1, ">#.", 1, {}},
        {"at the map's edge", "", ".>", "", 1, ".>", 1, {}},
        {"on mud every walk is an effort", "M.", ">.", "", 1, ".>", 1, {}},
        {"on mud a box will not move", "M..", ">b.", "", 1, ">b.", 1, {}},
        {"turns right, then walks", "", "<.", "", 1, ".>", 0, {}},
        {"turns left against a wall", "", "#>", "", 2, "#<", 1, {}},
        {"no request", "", ">.", "", 0, ">.", 0, {}},
        {"a request out of range", "", ">.", "", 7, ">.", 0, {}},
        {"right into fire", "", ">.", ".f", 1, "}.", 0, {SoundInFire}},
        {"left into fire, facing right", "", ".>", "f.", 2, ".{", 0, {SoundInFire}},
        {"right into lava, facing left", ".l", "<.", "", 1, "}.", 0, {SoundInFire}},
        {"left into lava", "l.", ".<", "", 2, ".{", 0, {SoundInFire}},
        // Flames are no danger to walk into, but he is met again there and flees at once.
        {"into flames and out again", "", ">.", ".^", 1, ">.", 0, {SoundInFire}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g = level(c.ground, c.middle, c.top);
        g.hero.directionRequest = c.request;
        ruleSteps(g);
        EXPECT_EQ(middle(g), rows(c.want));
        EXPECT_EQ(g.hero.effortCountdown, c.effort);
        // The step uses up the request even when the walk is refused or the number is out of
        // range.
        EXPECT_EQ(g.hero.directionRequest, 0);
        EXPECT_EQ(takeSounds(g), c.sounds);
    }
}

// Row 0 is the top row, so request 3 lowers y and request 4 raises it. The hero has no upward or
// downward form and keeps facing left or right.
TEST(HeroWalk, UpAndDownKeepTheFacing) {
    const struct {
        const char* middle;
        const char* top;
        int request;
        const char* want;
    } cases[] = {
        {"./>", "", 3, ">/."},
        {"</.", "", 4, "./<"},
        {"./>", "f/.", 3, "./}"},  // up into fire: burnt the way he faces
        {"./<", "f/.", 3, "./{"},
        {">/.", "./f", 4, "}/."},
        // Walking up or down into a torch that meets a lit one: the lighting stops the walk (as
        // walking left does; only walking right pushes on).
        {"./T/t/>", "", 3, "./T/T/>"},
        {"./t/T/>", "", 3, "./T/T/>"},
        {">/t/T/.", "", 4, ">/T/T/."},
    };
    for (const auto& c : cases) {
        // These cases have no name, so the starting map labels a failure. "./>" labels two of
        // them, with and without fire.
        SCOPED_TRACE(c.middle);
        Game g = level("", c.middle, c.top);
        g.hero.directionRequest = c.request;
        ruleSteps(g);
        EXPECT_EQ(middle(g), rows(c.want));
    }
}

TEST(HeroWalk, OnlyTheFirstHeroInTheScanCarriesOutTheRequest) {
    Game g = level("", ">..>.", "");
    g.hero.directionRequest = 1;
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows(".>.>."));
    EXPECT_EQ(g.hero.heroCellX, 3);  // the first scan keeps the last hero it meets
    EXPECT_EQ(g.hero.heroCellY, 0);
}

// The scan reaches x = 1 after x = 0, so a hero who steps right is visited twice in one step. Both
// cells are full, which puts him under water at either visit: the count goes from 0 to 2 while he
// moves only one cell.
TEST(HeroWalk, AHeroWhoWalkedRightIsMetAgainButDoesNotMoveAgain) {
    Game g = level("", ">..", "");
    sinkCell(g, 0, 0);
    sinkCell(g, 1, 0);
    g.hero.directionRequest = 1;
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows(".>."));
    EXPECT_EQ(g.hero.submergedCounter, 2);  // counted at both visits
}

TEST(HeroBurnt, BackOnHisFeetAtTheThirdStepThenTheWaitingRequest) {
    Game g = level("", ">..", ".f.");
    g.hero.directionRequest = 1;
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows("}.."));
    g.hero.directionRequest = 2;  // asked while burnt: it waits
    // Steps two and three leave him burnt. The fourth only puts him back on his feet, and the
    // request is carried out in the fifth.
    ruleSteps(g, 2);
    EXPECT_EQ(middle(g), rows("}.."));
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows(">.."));
    EXPECT_EQ(g.hero.directionRequest, 2);
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows("<.."));  // turned; the edge stops him
    EXPECT_EQ(g.hero.directionRequest, 0);
    // One sound for the whole run: recovering and turning are silent.
    EXPECT_EQ(takeSounds(g), Sounds{SoundInFire});

    // The camera follows him while he is burnt, too.
    Game burnt = level("", "..}", "");
    ruleSteps(burnt);
    EXPECT_EQ(burnt.hero.heroCellX, 2);
    EXPECT_EQ(burnt.hero.heroCellY, 0);
}

// No request is set, so any move comes from the heat. The cases close one neighbour after another
// and show the order left, right, down, up. He keeps his facing even when he flees left, and a box
// in the way is not pushed. A breakable wall stands in the top layer: it ends the escape without a
// try to the right, and he stays unburnt.
TEST(HeroEscape, IntoTheFirstOpenNeighbour) {
    const struct {
        const char* name;
        const char* ground;
        const char* middle;
        const char* top;
        const char* want;
        // The sound is expected even when he gets away unhurt.
        Sounds sounds;
    } cases[] = {
        {"left first", ".../.l./...", ".../.>./...", "", ".../>../...", {SoundInFire}},
        {"then right", ".../.l./...", ".../#>./...", "", ".../#.>/...", {SoundInFire}},
        {"then down", ".../.l./...", ".../#>#/...", "", ".../#.#/.>.", {SoundInFire}},
        {"then up", ".../.l./...", ".../#>#/.b.", "", ".>./#.#/.b.", {SoundInFire}},
        {"nowhere: burnt", ".../.l./...", ".#./#>#/.b.", "", ".#./#}#/.b.", {SoundInFire}},
        {"not onto lava", ".../ll./...", ".../.>./...", "", ".../..>/...", {SoundInFire}},
        {"into fire overhead", ".../.l./...", ".../.>./...", ".../f../...", ".../>../...", {SoundInFire}},
        {"out of the flames", "", ".../.<./...", ".../.v./...", ".../<../...", {SoundInFire}},
        {"a breakable wall refuses", ".../.l./...", ".../.>./...", ".../X../...", ".../.>./...", {SoundInFire}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g = level(c.ground, c.middle, c.top);
        ruleSteps(g);
        EXPECT_EQ(middle(g), rows(c.want));
        EXPECT_EQ(takeSounds(g), c.sounds);
    }
}

// The requested walk comes before the heat is looked at. If it came after, he would flee left with
// a sound instead of standing in the row above.
TEST(HeroEscape, NotWhenHeHasWalkedOutOfTheHeat) {
    Game g = level(".../.l./...", ".../.>./...", "");
    g.hero.directionRequest = 3;
    ruleSteps(g);
    EXPECT_EQ(middle(g), rows(".>./.../..."));
    EXPECT_EQ(takeSounds(g), Sounds{});
}

TEST(HeroUnderWater, TheWaterSoundIsPaced) {
    // A one-row level keeps its water still.
    Game g = level("", ">", "");
    sinkCell(g, 0, 0);
    std::vector<int> soundAt;
    for (int step = 1; step <= 42; ++step) {
        ruleSteps(g);
        // The sounds are taken at every step, because a request left in the list would be counted
        // again at the next one.
        if (!takeSounds(g).empty()) soundAt.push_back(step);
    }
    // From the program's start the count runs up from 0: the 21st step, then every 21.
    EXPECT_EQ(soundAt, (std::vector<int>{21, 42}));

    waterClearCell(g.water, 0, 0);
    ruleSteps(g);
    // A dry step sets the count to 15, not 0, so after a short breath the next sound comes sooner:
    // five steps reach 20 in silence and the sixth reaches 21.
    EXPECT_EQ(g.hero.submergedCounter, 15);
    sinkCell(g, 0, 0);
    ruleSteps(g, 5);
    EXPECT_EQ(takeSounds(g), Sounds{});
    ruleSteps(g);
    EXPECT_EQ(takeSounds(g), Sounds{SoundWater});
}

TEST(HeroUnderWater, OnlyBothUpperCornersCount) {
    Game g = level("", ">", "");
    // Sub-rows count upwards from the bottom of the level, so row 2 is the upper one of this
    // single cell, with columns 0 and 2 as its corners. The |= keeps the bits already set there.
    g.water.grid.subcellFlags[2 * kSubCols + 0] |= kWaterFull;
    g.water.grid.subcellFlags[2 * kSubCols + 1] |= kWaterFull;
    ruleSteps(g);
    // Left corner and middle are wet but the right corner is dry, so he counts as out of the water
    // and gets the dry value of 15.
    EXPECT_EQ(g.hero.submergedCounter, 15);
    g.water.grid.subcellFlags[2 * kSubCols + 2] |= kWaterFull;
    ruleSteps(g);
    // With the second corner wet the count goes on from 15.
    EXPECT_EQ(g.hero.submergedCounter, 16);
}
