// Every replay the game keeps plays back the same from a fresh start of its level: random lines
// of play with restarts, undos and redos on our levels with water, each finished with the
// level's solution, and the replay of each checked as `barrowdeep-tool check` plays it (a fresh
// game on the replay's water parity, undo, redo and restart as in the game).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "session/history.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "tests/support/shipped_levels.h"
#include "world/level_pack.h"
#include "world/objects.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

std::string solutionOf(const std::string& source) {
    fs::path p = source;
    p.replace_extension(".solution");
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool hasWater(const LevelRecord& r) {
    for (int i = 0; i < r.width * r.height * 3; ++i)
        if (r.cells[i] == WaterSource) return true;
    return false;
}

// A fresh game (as the checker makes one) on level 0 of the table, the water `water` steps in.
std::unique_ptr<Game> freshStart(const LevelTable& table, int32_t water) {
    auto g = std::make_unique<Game>();
    std::memset(g.get(), 0, sizeof(Game));
    g->water.stepCounter = water;
    g->phase = Playing;
    startLevel(*g, table, 0);
    return g;
}

// What the rules read of a state (map, records, water and its parity, rule and hero state; the
// level's survey is made afresh at every rule step before it is read).
uint64_t stateDigest(const Game& g) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    };
    add(g.world.map, sizeof g.world.map);
    add(g.world.cells, sizeof g.world.cells);
    add(g.water.grid.subcellFlags, sizeof g.water.grid.subcellFlags);
    const int32_t rest[] = {g.water.stepCounter & 1, g.tick.tickCounter, g.tick.switchOn,
                            g.hero.heroCellX,        g.hero.heroCellY,  g.hero.directionRequest};
    add(rest, sizeof rest);
    return h;
}

// A script played as the checker plays it (undo, redo and restart as in the game) from a fresh
// start on the water's parity: the digest of every frame's state, up to the frame that finishes.
std::vector<uint64_t> playAsTheChecker(const LevelTable& table, const std::vector<ScriptMove>& script, int32_t water,
                                       bool stopAtTheFinish = true) {
    auto g = freshStart(table, water);
    History h;
    historyBegin(h, *g, table, 0);
    std::vector<uint64_t> states;
    for (ScriptMove m : script) {
        historyPlay(h, *g, m);
        states.push_back(stateDigest(*g));
        if (stopAtTheFinish && levelFinished(*g)) break;
    }
    return states;
}

TEST(Replays, EverySavedReplayFinishesFromAFreshStartInItsFrames) {
    int levelsWithWater = 0, replays = 0, fromTheStart = 0;
    for (int n = 0; n < kLevelCount; ++n) {
        const std::string source = test::shippedLevelSource(n);
        if (source.empty()) continue;
        auto map = std::make_unique<TextMap>();
        std::string error;
        ASSERT_TRUE(readLevelSource(source, *map, error)) << error;
        auto table = std::make_unique<LevelTable>();
        table->levels[0] = map->level;
        std::vector<ScriptMove> solution;
        if (!hasWater(map->level) || !parseScript(solutionOf(source), source, solution, error)) continue;
        ++levelsWithWater;
        std::mt19937 random(static_cast<uint32_t>(n) * 7919u + 1u);
        const ScriptMove wanderings[] = {kMoveWait, kMoveWait, kMoveWait, 1, 2, 3, 4, kMoveUndo, kMoveRedo};
        for (int trial = 0; trial < 60; ++trial) {
            SCOPED_TRACE(source + ", trial " + std::to_string(trial));
            const int32_t startWater = static_cast<int32_t>(random() & 1);
            auto g = freshStart(*table, startWater);
            History h;
            historyBegin(h, *g, *table, 0);
            auto play = [&](ScriptMove m) {
                if (!levelFinished(*g)) historyPlay(h, *g, m);
            };
            // Wander (the water runs on meanwhile), restart, perhaps wait, then the solution with an
            // undo and a redo somewhere in it.
            const int wander = static_cast<int>(random() % 300);
            for (int i = 0; i < wander; ++i) play(wanderings[random() % std::size(wanderings)]);
            if (trial % 4 != 3) play(kMoveRestart);
            const int waits = static_cast<int>(random() % 3);
            for (int i = 0; i < waits; ++i) play(kMoveWait);
            const size_t undoAt = random() % (solution.size() + 1);
            for (size_t i = 0; i < solution.size(); ++i) {
                if (i == undoAt) {
                    play(kMoveUndo);
                    play(kMoveRedo);
                }
                play(solution[i]);
            }
            for (int i = 0; i < 40; ++i) play(kMoveWait);  // a solution that waits at its end
            if (!levelFinished(*g)) continue;  // the wandering changed the level for good
            int32_t water = 0;
            const std::vector<ScriptMove> replay = historyLine(h, *g, water);
            ++replays;
            if (replay.size() == historyFrames(h)) ++fromTheStart;
            // The line of play as it was (from the level's start, restarts in it), and the replay.
            const std::vector<uint64_t> played = playAsTheChecker(*table, h.path, startWater, false);
            const std::vector<uint64_t> watched = playAsTheChecker(*table, replay, water);
            ASSERT_EQ(watched.size(), replay.size()) << "the replay (water " << water << ") does not finish in its frames";
            ASSERT_GE(played.size(), replay.size());
            EXPECT_TRUE(std::equal(watched.begin(), watched.end(), played.end() - static_cast<long>(watched.size())))
                << "the replay plays differently from the play it records";
        }
    }
    std::printf("levels with water: %d, replays checked: %d, of them from the level's start: %d\n", levelsWithWater,
                replays, fromTheStart);
    EXPECT_GT(levelsWithWater, 0);
    EXPECT_GT(replays, 3 * levelsWithWater);
}

}  // namespace
