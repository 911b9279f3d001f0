// The level solver: its packed states keep everything that decides what happens next, its
// answers are the shortest and the same on any number of threads, and `solve` and `check` say
// plainly what they found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/hints.h"
#include "solver/hint.h"
#include "solver/search.h"
#include "tests/support/shipped_levels.h"
#include "solver/state_pack.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "tests/support/text_map.h"
#include "session/level_start.h"
#include "world/level.h"
#include "session/script.h"
#include "session/step.h"
#include "world/level_pack.h"
#include "world/text_map.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

const fs::path kLevels = fs::path(BD_SOURCE_DIR) / "data" / "levels";

// The door opens by itself but slowly, and each rule step brings the lava nearer to carrying
// its three boxes into the gap before the exit: only waiting (no key, so no extra rule step)
// lets the hero through in time.
const char* kWaitLevel = R"(title: Wait for it
note: The door takes its time.
ground:
_______
_______
___lll_
_______

middle:
#######
##E####
#>.bbb#
#######

top:
.......
.......
.......
.......
)";

// Walled in beside the exit.
const char* kShutLevel = R"(title: Shut in
note: No way out.
ground:
_____
_____
_____

middle:
#####
#>#E#
#####

top:
.....
.....
.....
)";

// Our level number n, whatever its name.
fs::path shipped(int n) {
    const std::string source = test::shippedLevelSource(n);
    if (source.empty()) ADD_FAILURE() << "no level " << n;
    return source;
}

// A game at the start of a level source file.
std::unique_ptr<Game> startOf(const fs::path& source, bool odd = false) {
    auto g = test::levelStartOf(source.string(), odd);
    if (g) return g;
    ADD_FAILURE() << source << " does not read as a level";
    g = std::make_unique<Game>();
    std::memset(g.get(), 0, sizeof *g);
    return g;
}

using bd::test::ToolRun;

class SolveTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test::makeTempDir("solver");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    ToolRun run(const std::string& args) { return test::runTool(dir, args); }
};

// Plays random keys and waits from the start of a level; now and then the state is packed and
// unpacked into a second game (which keeps only what the packed form holds), and the game plays
// on with its own frame while the copy plays the same keys with the search's frame: what the
// rules read of both must stay the same, frame after frame.
void expectPackingKeepsTheFuture(const Game& start, uint32_t seed) {
    solver::StatePacker packer(start);
    auto g = std::make_unique<Game>(start);
    auto copy = std::make_unique<Game>(start);
    uint32_t rng = seed;
    auto next = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return rng >> 24;
    };
    solver::ByteBuffer packed;
    for (int frame = 0; frame < 400; ++frame) {
        const solver::Move m = static_cast<solver::Move>(next() % 8 < 3 ? 0 : 1 + next() % 4);
        stepFrame(*g, m);  // the game's own frame, water tiles and all
        if (levelFinished(*g)) return;
        if (frame % 3 != 0) continue;
        packed.clear();
        packer.pack(*g, packed);
        packer.unpack(packed.data(), packed.size(), *copy);
        ASSERT_EQ(packer.ruleView(*copy), packer.ruleView(*g)) << "unpacked at frame " << frame;
        auto g2 = std::make_unique<Game>(*g);
        for (int ahead = 0; ahead < 40 && !levelFinished(*g2); ++ahead) {
            const solver::Move n = static_cast<solver::Move>(next() % 5);
            stepFrame(*g2, n);
            solver::searchFrame(*copy, n);
            ASSERT_EQ(levelFinished(*g2), levelFinished(*copy)) << "frame " << frame << " + " << ahead;
            ASSERT_TRUE(packer.ruleView(*g2) == packer.ruleView(*copy))
                << "the rules part at frame " << frame << " + " << ahead + 1 << " (seed " << seed << ")";
        }
    }
}

}  // namespace

// Our levels with water and a spring (the water's parity), kegs and explosions, a switch and its
// nozzles, lava, crates, gates, and two whole 18 x 13 maps: whatever the packing leaves out
// never changes what happens.
TEST(SolverPacking, KeepsEverythingThatDecidesWhatHappensNext) {
    for (int level : {13, 6, 9, 20, 25, 4, 10, 45, 50}) {
        SCOPED_TRACE(level);
        for (bool odd : {false, true}) {
            const auto start = startOf(shipped(level), odd);
            ASSERT_NO_FATAL_FAILURE(expectPackingKeepsTheFuture(*start, odd ? 7u : 1234u));
        }
    }
}

// States that differ only where no rule reads (the animation of an object whose rule never
// waits for it, the record of an empty layer) pack to the same bytes, so the search keeps one;
// a rule counter or a timed object's animation tells them apart. The water packed once for
// several states gives the same bytes as packing it with each.
TEST(SolverPacking, StatesAlikeToTheRulesPackAlike) {
    for (int level : {20, 50}) {
        SCOPED_TRACE(level);
        const auto start = startOf(shipped(level));
        solver::StatePacker packer(*start);
        auto g = std::make_unique<Game>(*start);
        for (const int m : {1, 0, 0, 3, 0, 2}) solver::searchFrame(*g, static_cast<solver::Move>(m));
        const auto packed = [&](const Game& s) {
            solver::ByteBuffer out;
            packer.pack(s, out);
            return std::vector<uint8_t>(out.data(), out.data() + out.size());
        };
        auto other = std::make_unique<Game>(*g);
        int shown = 0;
        for (int i = 0; i < kMapBytes; ++i) {
            CellState& c = other->world.cells[i];
            if (ruleWaitsForAnimation(other->world.map[i])) continue;
            c.tick = static_cast<int8_t>(c.tick + 1);
            c.frame = static_cast<int8_t>(c.frame ^ 3);
            c.flags = static_cast<int8_t>(c.flags ^ 5);
            if (other->world.map[i] == Empty) c.counter = static_cast<int8_t>(c.counter + 7);
            ++shown;
        }
        ASSERT_GT(shown, 100);
        EXPECT_EQ(packed(*other), packed(*g)) << "only what shows differs";

        solver::ByteBuffer water;
        packer.packWater(*g, water);
        solver::ByteBuffer withWater;
        packer.pack(*g, withWater, nullptr, &water);
        EXPECT_EQ(std::vector<uint8_t>(withWater.data(), withWater.data() + withWater.size()), packed(*g));

        // A counter of an object on the map, then the animation of a timed object.
        auto counted = std::make_unique<Game>(*g);
        for (int i = 0; i < kMapBytes; ++i)
            if (counted->world.map[i] != Empty && counted->world.map[i] != Wall) {
                ++counted->world.cells[i].counter;
                break;
            }
        EXPECT_NE(packed(*counted), packed(*g));
        auto lit = std::make_unique<Game>(*g);
        const int at = mapIndex(1, 1, kMiddle);
        lit->world.map[at] = LitKeg;
        lit->world.cells[at] = CellState{0, 0, 1, 0};
        auto later = std::make_unique<Game>(*lit);
        later->world.cells[at].frame = 1;
        EXPECT_NE(packed(*later), packed(*lit)) << "a fuse further down";
    }
}

// The search packs each state one frame on from another from what its frame changed (as the
// rules tell it), against the other's packed form, and puts back only that: the bytes are those
// of packing the state whole, the hero is found as whole, and what is put back is the other
// state again. Random walks on levels with water, a spring, kegs, explosions, a switch, lava,
// crates and gates.
TEST(SolverPacking, ASuccessorPacksFromWhatItsFrameChangedAsWhole) {
    for (int level : {13, 6, 9, 20, 25, 4, 10, 45, 50, 41}) {
        SCOPED_TRACE(level);
        const auto start = startOf(shipped(level));
        solver::StatePacker packer(*start);
        auto g = std::make_unique<Game>(*start);
        auto watered = std::make_unique<Game>(*start);
        auto child = std::make_unique<Game>(*start);
        auto whole = std::make_unique<Game>(*start);
        uint32_t rng = 99u + static_cast<uint32_t>(level);
        solver::ByteBuffer parentBytes, water, fromChanges, asWhole;
        int changedWater = 0;
        for (int frame = 0; frame < 300 && !levelFinished(*g); ++frame) {
            parentBytes.clear();
            packer.pack(*g, parentBytes);
            packer.unpack(parentBytes.data(), parentBytes.size(), *watered);
            stepRulesWater(*watered);
            packer.packWater(*watered, water);
            RuleScan scan;
            scanRuleStep(*watered, scan);
            packer.beginParent(*watered, parentBytes.data(), parentBytes.size(), &scan);
            packer.copyPlayState(*child, *watered);
            for (int m = 0; m < 5; ++m) {
                FrameChanges changes{};
                stepRulesAfterWater(*child, m, changes, &scan);
                *whole = *child;
                if (!changes.water) {
                    ASSERT_EQ(std::memcmp(child->water.grid.subcellFlags, watered->water.grid.subcellFlags, kSubCells), 0)
                        << "the water changed unannounced at frame " << frame << ", key " << m;
                }
                changedWater += changes.water;
                fromChanges.clear();
                asWhole.clear();
                bool heroA = false, heroB = false;
                packer.packChild(*child, *watered, water, fromChanges, &heroA, nullptr, &changes);
                packer.pack(*whole, asWhole, &heroB);
                ASSERT_EQ(std::vector<uint8_t>(fromChanges.data(), fromChanges.data() + fromChanges.size()),
                          std::vector<uint8_t>(asWhole.data(), asWhole.data() + asWhole.size()))
                    << "frame " << frame << ", key " << m;
                ASSERT_EQ(heroA, heroB);
                ASSERT_EQ(packer.ruleView(*child), packer.ruleView(*watered)) << "put back, frame " << frame;
            }
            rng = rng * 1664525u + 1013904223u;
            stepFrame(*g, static_cast<int32_t>((rng >> 24) % 8 < 3 ? 0 : 1 + (rng >> 20) % 4));
        }
        if (level == 13) {
            EXPECT_GT(changedWater, 0) << "the spring floods its cell";
        }
    }
}

TEST(SolverPacking, ASmallChangePacksSmall) {
    const auto start = startOf(shipped(50));
    solver::StatePacker packer(*start);
    auto g = std::make_unique<Game>(*start);
    solver::searchFrame(*g, 1);
    solver::ByteBuffer out;
    packer.pack(*g, out);
    // The hero's step and a few counters: a few dozen bytes, where the game holds thousands.
    EXPECT_LT(out.size(), 80u);
}

// A state like the level's first packs into a single byte; the buffers that gather packed
// states must grow from there (a hint once spun for ever on one).
TEST(SolverPacking, BuffersGrowFromAnySize) {
    for (size_t first : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
        solver::ByteBuffer b;
        b.extend(first);
        for (size_t more : {size_t{1}, size_t{9}, size_t{100}, size_t{5000}}) {
            const size_t before = b.size();
            b.extend(more);
            EXPECT_EQ(b.size(), before + more);
            EXPECT_GE(b.capacity(), b.size());
        }
    }
    const auto start = startOf(shipped(37));
    solver::StatePacker packer(*start);
    solver::ByteBuffer out;
    packer.pack(*start, out);
    solver::ByteBuffer gathered;
    for (int i = 0; i < 3; ++i) std::memcpy(gathered.extend(out.size()), out.data(), out.size());
    EXPECT_EQ(gathered.size(), 3 * out.size());
}

TEST(SolverSearch, TheSameShortestScriptOnAnyNumberOfThreads) {
    for (int level : {1, 8}) {
        SCOPED_TRACE(level);
        const auto start = startOf(shipped(level));
        std::vector<solver::Move> first;
        for (int threads : {1, 3, 8}) {
            solver::SearchOptions o;
            o.threads = threads;
            const solver::SearchResult r = solver::search(*start, o);
            ASSERT_EQ(r.outcome, solver::Outcome::Solved);
            if (first.empty()) {
                first = r.moves;
                // It finishes the level, and only at its last frame.
                auto g = std::make_unique<Game>(*start);
                for (size_t i = 0; i < first.size(); ++i) {
                    EXPECT_FALSE(levelFinished(*g)) << "finished early, at frame " << i;
                    stepFrame(*g, first[i]);
                }
                EXPECT_TRUE(levelFinished(*g));
            } else {
                EXPECT_EQ(r.moves, first) << threads << " threads";
            }
        }
    }
}

// Every level, the first 20,000 states: the search as it packs (from what each frame changed)
// and as it packs with a frame of its own (each state copied and packed whole) store the same
// states in the same order and give the same answer.
TEST(SolverSearch, PackingFromChangesGivesTheSameSearchOnEveryLevel) {
    for (int level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const auto start = startOf(shipped(level));
        solver::SearchOptions o;
        o.maxStates = 20000;
        const solver::SearchResult fast = solver::search(*start, o);
        o.frame = [](Game& g, solver::Move m) { stepRulesFrame(g, m); };
        const solver::SearchResult whole = solver::search(*start, o);
        EXPECT_EQ(fast.outcome, whole.outcome);
        EXPECT_EQ(fast.moves, whole.moves);
        EXPECT_EQ(fast.states, whole.states);
        EXPECT_EQ(fast.generated, whole.generated);
        EXPECT_EQ(fast.framesSearched, whole.framesSearched);
    }
}

TEST(SolverSearch, BudgetsEndTheSearchSayingItWasNotExhaustive) {
    const auto start = startOf(shipped(13));
    struct Case {
        uint64_t states;
        int32_t frames;
        uint64_t memory;
        solver::Outcome expected;
    } cases[] = {
        {1000, 0, 2048ull << 20, solver::Outcome::StateLimit},
        {0, 10, 2048ull << 20, solver::Outcome::FrameLimit},
        {0, 0, 1ull << 20, solver::Outcome::MemoryLimit},
    };
    for (const Case& c : cases) {
        solver::SearchOptions o;
        o.maxStates = c.states;
        o.maxFrames = c.frames;
        o.memoryLimit = c.memory;
        const solver::SearchResult r = solver::search(*start, o);
        EXPECT_EQ(r.outcome, c.expected);
        EXPECT_FALSE(solver::exhaustive(r.outcome));
        EXPECT_TRUE(r.moves.empty());
        EXPECT_GT(r.framesSearched, 0);
        if (c.frames > 0) {
            EXPECT_EQ(r.framesSearched, c.frames);
        }
    }
}

TEST_F(SolveTool, ALevelThatNeedsAWaitIsSolvedToItsShortestScriptWhichCheckFinishes) {
    const fs::path level = write("wait.txt", kWaitLevel);
    const ToolRun r = run("solve " + level.string() + " --threads 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "R 15. U\n");
    EXPECT_NE(r.err.find("17 frames, 2 keys"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("proven shortest"), std::string::npos) << r.err;
    const fs::path script = write("wait.solution", r.out);
    const ToolRun c = run("check " + level.string() + " " + script.string());
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, "finished in 17 frames of 17\n");
    // Pressing keys instead of waiting is too late.
    const fs::path hurried = write("hurried.txt", "R 15U U 4R 4U\n");
    EXPECT_EQ(run("check " + level.string() + " " + hurried.string()).status, 1);
}

TEST_F(SolveTool, ALevelWithoutSolutionIsReportedAsProven) {
    const ToolRun r = run("solve " + write("shut.txt", kShutLevel).string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("no solution (proven", 0), 0u) << r.out;
}

TEST_F(SolveTool, AStoppedSearchSaysItWasNotExhaustive) {
    const ToolRun r = run("solve " + shipped(13).string() + " --max-states 500");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("state budget reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("not exhaustive"), std::string::npos) << r.out;
}

TEST_F(SolveTool, APrefixAndAStageKeepTheirMeaning) {
    const fs::path level = write("wait.txt", kWaitLevel);
    // Reaching the gap is one step right; after a prefix that went there the search goes on.
    ToolRun r = run("solve " + level.string() + " --reach 2,1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "R\n");
    const fs::path prefix = write("prefix.txt", "R 3.\n");
    r = run("solve " + level.string() + " --prefix " + prefix.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "R 15. U\n");
}

TEST_F(SolveTool, BadInputIsRefusedInOneLineWithStatus2) {
    const fs::path level = write("wait.txt", kWaitLevel);
    const fs::path badScript = write("bad.txt", "3R Q\n");
    const std::string l = level.string();
    const std::string cases[] = {
        "solve " + (dir / "missing.txt").string(),
        "solve " + l + " --max-states 0",
        "solve " + l + " --max-memory 0",
        "solve " + l + " --threads 0",
        "solve " + l + " --prefix " + badScript.string(),
        "solve " + l + " --prefix " + write("undo.txt", "R Z\n").string(),
        "solve " + l + " --reach 2",
        "solve " + l + " --frobnicate",
        "solve",
        "check " + l + " " + badScript.string(),
    };
    for (const std::string& args : cases) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

TEST_F(SolveTool, HelpListsEveryOption) {
    const ToolRun r = run("solve --help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--remove", "--replace", "--prefix", "--reach", "--odd", "--threads", "--max-memory",
                               "--max-states", "--max-frames", "--max-seconds", "--quiet", "--wait", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

namespace {

// A hint service's answer, waited for (the worker thread has a few seconds at most here).
solver::Hint awaitHint(const solver::HintService& service) {
    for (int i = 0; i < 2000; ++i) {
        const solver::Hint h = service.current();
        if (h.status != solver::HintStatus::Searching) return h;
        usleep(10000);
    }
    return service.current();
}

}  // namespace

TEST_F(SolveTool, HintsPointTheWayOnOrSayTheLevelIsLost) {
    const auto wait = startOf(write("wait.txt", kWaitLevel));
    const auto shut = startOf(write("shut.txt", kShutLevel));
    auto stepped = std::make_unique<Game>(*wait);
    stepFrame(*stepped, 1);  // into the gap: now the way on is to wait, then go up
    struct Case {
        const Game* state;
        solver::HintStatus status;
        solver::Move key;
        int32_t waitFrames;
        const char* notice;
    } cases[] = {
        {wait.get(), solver::HintStatus::Ready, 1, 0, nullptr},
        // Up now only bumps into the shut door: the wait is needed, and how long is said.
        {stepped.get(), solver::HintStatus::Ready, 3, 15, "Wait 1.5 s, then"},
        {shut.get(), solver::HintStatus::Stuck, 0, 0, "This level can no longer be finished:\nundo, or restart"},
    };
    solver::HintService service;
    for (const Case& c : cases) {
        service.request(*c.state);
        const solver::Hint h = awaitHint(service);
        EXPECT_EQ(h.status, c.status);
        EXPECT_EQ(h.key, c.key);
        EXPECT_EQ(h.waitFrames, c.waitFrames);
        EXPECT_EQ(hintNotice(h), c.notice == nullptr ? "" : c.notice);
    }
    // A known way that dawdles first: its wait is not needed, pressing the key now finishes too.
    solver::KnownWays known(*wait);
    // 2 waits, R, 15 waits, U.
    std::vector<solver::Move> dawdling(2, 0);
    dawdling.push_back(1);
    dawdling.insert(dawdling.end(), 15, 0);
    dawdling.push_back(3);
    ASSERT_EQ(known.add(*wait, dawdling), 1);
    const solver::Hint now = solver::HintService::answer(*wait, solver::HintBudget{}, nullptr, &known);
    EXPECT_EQ(now.status, solver::HintStatus::Ready);
    EXPECT_EQ(now.key, 1);
    EXPECT_EQ(now.waitFrames, 0);
    EXPECT_EQ(hintNotice(now), "");
    // A dropped question shows nothing, even when its answer comes in later.
    service.request(*wait);
    service.drop();
    usleep(100000);
    EXPECT_EQ(service.current().status, solver::HintStatus::None);
}

TEST_F(SolveTool, TheHintArrowPointsFromTheHeroTheWayOfTheKey) {
    auto game = startOf(write("wait.txt", kWaitLevel));
    auto hints = std::make_unique<GameHints>();
    ASSERT_EQ(requestHint(*game, hints.get()), 1);
    ASSERT_EQ(awaitHint(hints->asked).status, solver::HintStatus::Ready);
    auto back = std::make_unique<BackBuffer>();
    std::memset(back.get(), 0, sizeof *back);
    drawHints(*game, *hints, *back);
    // The hero stands in cell (1, 1); the arrow runs from his middle to the middle of (2, 1).
    const int cx = 1 * 21 + game->camera.camX + 10;
    const int cy = 239 - 1 * 21 - game->camera.camY - 10;
    auto at = [&](int x, int y) { return back->pixels[y * kScreenW + x]; };
    EXPECT_EQ(at(cx + 15, cy), 0xFFE0);
    EXPECT_EQ(at(cx - 5, cy), 0);
    EXPECT_EQ(at(cx, cy - 10), 0);
    // A move drops it.
    hintsAfterMove(*hints, *game);
    std::memset(back.get(), 0, sizeof *back);
    drawHints(*game, *hints, *back);
    EXPECT_EQ(at(cx + 15, cy), 0);
}
