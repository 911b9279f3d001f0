// The level designer's checks: first on small maps whose answer is known, then on the shipped
// set, where a level that breaks a rule fails with its name and the rule (unless the folder's
// exceptions file still allows it, for a level not yet reworked).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/level_design.h"
#include "tools/level_evolve.h"
#include "session/script.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;
using namespace bd::design;
namespace fs = std::filesystem;

namespace {

const std::string kLevelDir = std::string(BD_SOURCE_DIR) + "/data/levels";

std::unique_ptr<TextMap> mapOf(const char* text) {
    auto m = std::make_unique<TextMap>();
    char error[256] = "";
    EXPECT_EQ(parseTextMap(text, *m, error, sizeof error), 1) << error;
    EXPECT_EQ(checkLevelSource(*m, error, sizeof error), 1) << error;
    return m;
}

std::vector<ScriptMove> script(const char* text) {
    std::vector<ScriptMove> moves;
    std::string error;
    EXPECT_EQ(parseScript(text, moves, error), 1) << error;
    return moves;
}

// The ball must go into the box to open the door; the key lies about for nothing.
const char* const kBallRoom =
    "title: Ball room\nnote: N\nneeds: b\n"
    "middle:\n"
    "#######\n"
    "#>o.b.#\n"
    "#.k..E#\n"
    "#######\n";

TEST(Search, FindsTheShortestScriptInFramesAndProvesNoSolution) {
    auto m = mapOf(kBallRoom);
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    const SearchResult r = search(*g, SearchOptions{});
    ASSERT_TRUE(r.found);
    // Pushes drop the ball; then the door takes its time, and waiting for it is as quick as
    // pressing against the filled box (between equally short scripts the solver waits).
    EXPECT_EQ(scriptText(r.script), "3R 13. D 2R\n");
    EXPECT_EQ(framesToFinish(*g, r.script), 19);
    // With the box gone the ball can never drop, and the search says so having seen everything.
    startGame(*m, "b", false, *g);
    const SearchResult none = search(*g, SearchOptions{});
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.exhaustive);
    // A state limit ends the search without a verdict.
    startGame(*m, "", false, *g);
    SearchOptions tight;
    tight.maxStates = 50;
    const SearchResult cut = search(*g, tight);
    EXPECT_FALSE(cut.found);
    EXPECT_FALSE(cut.exhaustive);
}

TEST(Needs, ProvesWhatTheIdeaRestsOnAndCatchesWhatItDoesNot) {
    auto m = mapOf(kBallRoom);
    struct Case {
        char object;
        bool needed;
    };
    // Without the ball there is none left to drop: the door opens by itself.
    for (const Case c : {Case{'b', true}, Case{'o', false}, Case{'k', false}}) {
        const NeedResult r = checkNeed(*m, c.object, 100000);
        EXPECT_EQ(r.needed, c.needed) << c.object;
        EXPECT_EQ(r.proven, true) << c.object;
        if (!c.needed) {
            EXPECT_GT(r.solvedIn, 0) << c.object;
        }
    }
    EXPECT_EQ(needsOf(*m), "b");
}

TEST(Needs, TheLevelSourceNamesOnlyObjectsItHolds) {
    auto m = std::make_unique<TextMap>();
    char error[256] = "";
    for (const char* text : {"title: T\nnote: N\nneeds: k\nmiddle:\n#>E#\n", "title: T\nnote: N\nneeds: kL\nmiddle:\n#>kLE#\n"}) {
        ASSERT_EQ(parseTextMap(text, *m, error, sizeof error), 1) << error;
        EXPECT_EQ(checkLevelSource(*m, error, sizeof error), 0) << text;
        EXPECT_NE(std::string(error).find("line 3: needs: 'k' is not one object of this map"), std::string::npos) << error;
    }
}

TEST(Idle, CountsWaitsAndKeysThatChangeNothingButTheFacing) {
    auto m = mapOf("title: T\nnote: N\nmiddle:\n######\n#>..b#\n######\ntop:\n......\n...x..\n......\n");
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    // L: turns to face the wall; '.': a wait; R R: walks; the exit takes him at the second.
    EXPECT_EQ(idleFrames(*g, script("L . R R")), 2);
    EXPECT_EQ(framesToFinish(*g, script("L . R R")), 4);
    // Pushing the box along counts; the box against the wall does not.
    auto boxed = mapOf("title: T\nnote: N\nmiddle:\n######\n#>b..#\n#...E#\n######\n");
    startGame(*boxed, "", false, *g);
    EXPECT_EQ(idleFrames(*g, script("R R R R")), 2);
}

// A lit torch must light the keg whose blast moves the block; the solution lights the keg just
// in time, and one frame later is already too late.
const char* const kHeavyGoing =
    "title: Heavy going\nnote: N\n"
    "middle:\n"
    "###########\n"
    "#>...#....#\n"
    "#..T.#....#\n"
    "#.....h..E#\n"
    "#..g.#....#\n"
    "#....#....#\n"
    "###########\n";

TEST(Slack, FindsTheKeyThatCannotComeLateAndForgivesWhereTimeDoesNotMatter) {
    auto heavy = mapOf(kHeavyGoing);
    auto g = std::make_unique<Game>();
    startGame(*heavy, "", false, *g);
    const std::vector<ScriptMove> tight = script("2R 2D L 2D 2R D R U L 9. U R 3. 3R U 2R D R");
    ASSERT_EQ(framesToFinish(*g, tight), 35);
    const SlackResult late = checkSlack(*g, tight, 3, 200000);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.frame, 22);
    EXPECT_EQ(late.late, 1);
    EXPECT_TRUE(late.proven);

    auto ball = mapOf(kBallRoom);
    startGame(*ball, "", true, *g);
    EXPECT_TRUE(checkSlack(*g, script("16R D 2R"), 3, 100000).ok);
}

TEST(Exceptions, ReadsLevelsAndSetRulesAndRefusesMistakes) {
    const fs::path dir = fs::temp_directory_path() / ("bd_exceptions_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "exceptions").string();
    Exceptions e;
    std::string error;
    std::ofstream(path) << "# levels not yet reworked\n07 idle slack   # waits for the glass\n\nset curve\n"
                           "12 actions matters wait trap\nset actions-rise teaching difficulty\n";
    ASSERT_EQ(readExceptions(path, e, error), 1) << error;
    ASSERT_EQ(e.entries.size(), 10u);
    EXPECT_TRUE(e.excepts(12, "trap"));
    EXPECT_TRUE(e.excepts(-1, "teaching"));
    EXPECT_TRUE(e.excepts(7, "idle"));
    EXPECT_TRUE(e.excepts(7, "slack"));
    EXPECT_FALSE(e.excepts(7, "needs"));
    EXPECT_TRUE(e.excepts(-1, "curve"));
    EXPECT_EQ(e.entries[0].why, "waits for the glass");
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case c : {Case{"7 idle\n", ":1: '7' is neither"}, Case{"51 idle\n", ":1: '51' is neither"},
                         Case{"\n03 boredom\n", ":2: unknown level rule 'boredom'"},
                         Case{"set slack\n", ":1: unknown set rule 'slack'"}, Case{"12\n", ":1: names no rule"}}) {
        std::ofstream(path) << c.text;
        EXPECT_EQ(readExceptions(path, e, error), 0) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    EXPECT_EQ(readExceptions((dir / "none").string(), e, error), 1);
    EXPECT_TRUE(e.entries.empty());
    fs::remove_all(dir);
}

TEST(SetRules, SharedLayoutsAndSharedRunsBelongToTheLaterLevel) {
    const char* room = "title: T\nnote: N\nmiddle:\n#######\n#>.#.E#\n#..#..#\n#######\n";
    const char* other = "title: T\nnote: N\nmiddle:\n#######\n#>...E#\n#.#.#.#\n#######\n";
    std::vector<LevelInput> levels(3);
    const char* maps[3] = {room, other, room};
    const char* scripts[3] = {"20R", "19R 5L", "D 20R"};
    for (int i = 0; i < 3; ++i) {
        levels[i].number = i;
        levels[i].name = "0";  // built up in place: `"0" + std::string` draws a false alarm from GCC 12 at -O3
        levels[i].name += std::to_string(i) + "-room";
        levels[i].map = std::shared_ptr<TextMap>(mapOf(maps[i]).release());
        levels[i].moves = script(scripts[i]);
    }
    std::vector<LevelFigures> figures(3);
    std::vector<Finding> findings;
    checkSet(levels, figures, Exceptions{}, findings);
    std::vector<std::string> said;
    for (const Finding& f : findings)
        if (f.level >= 0) said.push_back(std::to_string(f.level) + " " + f.rule + ": " + f.why);
    EXPECT_EQ(said, (std::vector<std::string>{"2 layout: shares its layout with 00-room",
                                              "2 runs: its solution shares a run of 20 frames with 00-room's"}));
    EXPECT_EQ(longestSharedRun(script("19R 5L"), script("20R")), 19);
}

TEST(SetRules, ANewObjectArrivesAloneOrWithItsPartner) {
    // The door opens by itself (no ball is loose) and leaves the exit: met, though on no map.
    // Then a ball and a box, one idea; then a switch, a nozzle and a crate at once.
    const char* maps[] = {"title: T\nnote: N\nneeds: E\nmiddle:\n#####\n#>.E#\n#####\n",
                          "title: T\nnote: N\nmiddle:\n#######\n#>ob.E#\n#######\n",
                          "title: T\nnote: N\nground:\n________\n_n______\n________\nmiddle:\n########\n#>c..wE#\n########\n"};
    std::vector<LevelInput> levels(3);
    for (int i = 0; i < 3; ++i) {
        levels[i].number = i;
        levels[i].name = "level";
        levels[i].map = std::shared_ptr<TextMap>(mapOf(maps[i]).release());
        levels[i].moves = script(i == 0 ? "20R" : i == 1 ? "D" : "U");
    }
    EXPECT_EQ(newObjects(levels), (std::vector<std::string>{"E", "bo", "wnc"}));
    std::vector<LevelFigures> figures(3);
    std::vector<Finding> findings;
    checkSet(levels, figures, Exceptions{}, findings);
    std::vector<std::string> said;
    for (const Finding& f : findings)
        if (f.level >= 0) said.push_back(std::to_string(f.level) + " " + f.rule);  // the set's own rules aside
    EXPECT_EQ(said, std::vector<std::string>{"2 new"});
    Exceptions allowed;
    allowed.entries.push_back({2, "new", "not yet reworked"});
    findings.clear();
    checkSet(levels, figures, allowed, findings);
    for (const Finding& f : findings) EXPECT_NE(f.rule, "new");
    struct Case {
        const char* fresh;
        bool alone;
    };
    for (const Case c : {Case{"", true}, Case{"s", true}, Case{"Lk", true}, Case{"H=", true}, Case{"wn", true},
                         Case{"wc", false}, Case{"Lm", false}, Case{"SD:", false}})
        EXPECT_EQ(arrivesAlone(c.fresh), c.alone) << c.fresh;
}

TEST(SetRules, ActionsRiseByTensAndNothingIsNewInTheFinale) {
    // Twenty rooms numbered 31..50: a box room, and from 41 on a key room (the key new there).
    const char* box = "title: T\nnote: N\nmiddle:\n######\n#>b.E#\n######\n";
    const char* key = "title: T\nnote: N\nmiddle:\n######\n#>k.E#\n######\n";
    std::vector<LevelInput> levels(20);
    std::vector<LevelFigures> figures(20);
    for (int i = 0; i < 20; ++i) {
        levels[i].number = 31 + i;
        levels[i].name = "room";
        levels[i].map = std::shared_ptr<TextMap>(mapOf(i < 10 ? box : key).release());
        levels[i].moves = script("3R");
        figures[i].number = levels[i].number;
        figures[i].objects = objectsOf(*levels[i].map);
    }
    struct Case {
        int firstTen, secondTen;
        bool rises;
    };
    for (const Case c : {Case{2, 3, true}, Case{2, 2, false}, Case{3, 1, false}}) {
        for (int i = 0; i < 20; ++i) figures[i].actions.assign(static_cast<size_t>(i < 10 ? c.firstTen : c.secondTen), Action{});
        std::vector<Finding> findings;
        checkSet(levels, figures, Exceptions{}, findings);
        std::vector<std::string> teaching;
        bool risen = true;
        for (const Finding& f : findings) {
            if (f.rule == "actions-rise") risen = false;
            if (f.rule == "teaching") teaching.push_back(f.why);
        }
        EXPECT_EQ(risen, c.rises) << c.firstTen << " " << c.secondTen;
        // The key arrives at 41, after level 40; a ball is in no level at all.
        EXPECT_NE(std::find(teaching.begin(), teaching.end(),
                            "room brings k, which the player has not met (nothing new after level 40)"),
                  teaching.end());
        EXPECT_NE(std::find(teaching.begin(), teaching.end(), "'o' is used in 0 level(s) (at least 3)"), teaching.end());
        EXPECT_EQ(std::find(teaching.begin(), teaching.end(), "'b' is used in 10 level(s) (at least 3)"), teaching.end());
    }
    // The difficulty's curve, once every level is explored: rising, or falling back.
    for (const bool rising : {true, false}) {
        for (int i = 0; i < 20; ++i) figures[i].difficulty = rising ? i % 10 + i / 2 : 20 - i;
        std::vector<Finding> findings;
        checkSet(levels, figures, Exceptions{}, findings);
        int curve = 0;
        for (const Finding& f : findings) curve += f.rule == "difficulty";
        EXPECT_EQ(curve, rising ? 0 : 1);
    }
}

// ---- The decisions ----

TEST(Actions, ARunOfPushesIsOneActionAndEachThrowIsOne) {
    // The box three cells right, then one up; then the switch, thrown by a push to the left.
    auto m = mapOf("title: T\nnote: N\nmiddle:\n##########\n#.......E#\n#>b......#\n#......w.#\n##########\n");
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    std::vector<std::string> said;
    for (const Action& a : actionsOf(*g, script("3R D R U 3R D L")))
        said.push_back(std::to_string(a.frame) + " " + a.object + " " + std::to_string(a.x) + "," + std::to_string(a.y) +
                       " " + std::to_string(a.move) + " x" + std::to_string(a.pushes));
    EXPECT_EQ(said, (std::vector<std::string>{"0 b 2,2 1 x3", "5 b 5,2 3 x1", "10 w 7,1 2 x1"}));
    // Walking, pressing into walls and waiting are no actions.
    EXPECT_TRUE(actionsOf(*g, script("L 5. U U L")).empty());
}

TEST(HonestIdle, CountsWaitsDeadKeysAndStepsStraightBack) {
    auto m = mapOf("title: T\nnote: N\nmiddle:\n########\n#>....E#\n########\n");
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    // L turns him to the wall; a wait; R L R: there, back and there again; then on.
    const HonestIdle h = honestIdle(*g, script("L . R L R R R"));
    EXPECT_EQ(h.waits, 1);
    EXPECT_EQ(h.deadKeys, 1);
    EXPECT_EQ(h.backSteps, 3);
    EXPECT_EQ(h.total(), 5);
    EXPECT_EQ(h.longestWait, 5);
    EXPECT_EQ(h.longestAt, 0);
    const HonestIdle busy = honestIdle(*g, script("R R 2. R R"));
    EXPECT_EQ(busy.total(), 2);
    EXPECT_EQ(busy.backSteps, 0);
    EXPECT_EQ(busy.longestAt, 2);
}

// The ball must go right into the box; pushed left into the corner it is lost.
const char* const kCornerTrap =
    "title: Corner\nnote: N\nmiddle:\n"
    "#######\n"
    "#>o..b#\n"
    "#....E#\n"
    "#######\n";

TEST(Explore, FindsTheFewestKeysAmongTheShortestTheTrapsAndTheDeadEnds) {
    for (const char* text : {kCornerTrap, kBallRoom}) {
        auto m = mapOf(text);
        auto g = std::make_unique<Game>();
        startGame(*m, "", false, *g);
        const SearchResult shortest = search(*g, SearchOptions{});
        ASSERT_TRUE(shortest.found);
        const Exploration x = explore(*g, ExploreOptions{});
        EXPECT_TRUE(x.complete);
        ASSERT_EQ(x.shortest, static_cast<int>(shortest.script.size())) << text;
        EXPECT_EQ(framesToFinish(*g, x.fewestKeys), x.shortest);
        int keys = 0, solverKeys = 0;
        for (ScriptMove k : x.fewestKeys) keys += k != 0;
        for (ScriptMove k : shortest.script) solverKeys += k != 0;
        EXPECT_EQ(keys, x.fewestKeyCount);
        EXPECT_LE(keys, solverKeys);
        // Asking for the fewest keys alone gives the same script.
        ExploreOptions quick;
        quick.stopAtShortest = true;
        EXPECT_EQ(explore(*g, quick).fewestKeys, x.fewestKeys);
    }
    auto m = mapOf(kCornerTrap);
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    const Exploration x = explore(*g, ExploreOptions{});
    std::vector<std::string> firsts;
    for (const FirstAction& a : x.firstActions)
        firsts.push_back(std::string(1, a.object) + std::to_string(a.move) + ":" + std::to_string(a.verdict));
    EXPECT_EQ(firsts, (std::vector<std::string>{"o1:0", "o2:2"}));  // right: fine; left: lost
    EXPECT_EQ(x.traps(), 1);
    EXPECT_DOUBLE_EQ(x.trapShare(), 0.5);
    EXPECT_GT(x.dead, 0);
    EXPECT_GT(x.nearDead, 0);
    // A budget ends it without verdicts that are not proven.
    ExploreOptions tight;
    tight.maxStates = 20;
    const Exploration cut = explore(*g, tight);
    EXPECT_FALSE(cut.complete);
    for (const FirstAction& a : cut.firstActions) EXPECT_NE(a.verdict, FirstAction::Lost);
    EXPECT_EQ(cut.dead, 0);
    // So does a raised cancel flag (a newer edit in the editor), before any state is expanded.
    std::atomic<bool> raised{true};
    ExploreOptions cancelled;
    cancelled.cancel = &raised;
    const Exploration none = explore(*g, cancelled);
    EXPECT_FALSE(none.complete);
    EXPECT_EQ(none.expanded, 0);
    EXPECT_TRUE(none.firstActions.empty());
}

TEST(ObjectCost, TellsWhatEachObjectDoesToTheShortestSolution) {
    auto m = mapOf(kBallRoom);
    auto g = std::make_unique<Game>();
    startGame(*m, "", false, *g);
    const SearchResult shortest = search(*g, SearchOptions{});
    ASSERT_TRUE(shortest.found);
    std::vector<std::string> said;
    for (const ObjectCost& c : objectCosts(*m, static_cast<int>(shortest.script.size()), shortest.script, 100000))
        said.push_back(std::string(1, c.object) + " " + effectWord(c.effect));
    // Without the ball the door opens by itself; the key is never in the way.
    EXPECT_EQ(said, (std::vector<std::string>{"b unsolvable", "o shorter", "k unchanged"}));
    // A fixed piece is also walled up: here the drain walled up.
    auto piped = mapOf("title: T\nnote: N\nmiddle:\n######\n#>.DE#\n######\n");
    wallUp(*piped, 'D');
    EXPECT_EQ(levelSourceText(*piped).find("#>.#E#") != std::string::npos, true) << levelSourceText(*piped);
    EXPECT_TRUE(isFixedPiece('D'));
    EXPECT_FALSE(isFixedPiece('b'));
}

TEST(Difficulty, RankCorrelationAndTheLevelText) {
    struct Case {
        std::vector<double> a, b;
        double rho;
    };
    for (const Case& c : {Case{{1, 2, 3, 4}, {10, 20, 30, 40}, 1.0}, Case{{1, 2, 3, 4}, {4, 3, 2, 1}, -1.0},
                          Case{{1, 2, 3}, {5, 5, 5}, 0.0}, Case{{1, 2, 3, 4}, {1, 3, 2, 4}, 0.8}, Case{{1}, {1}, 0.0}})
        EXPECT_NEAR(rankCorrelation(c.a, c.b), c.rho, 1e-9);
    EXPECT_NEAR(rankCorrelation({1, 2, 3}, {1, 2, 2}), 0.8660254, 1e-6);  // ties share their mean rank
    EXPECT_GT(difficultyOf(3, 0.5, 0.2, 1000), difficultyOf(3, 0, 0, 1000));
    EXPECT_GT(difficultyOf(4, 0, 0, 100), difficultyOf(3, 0, 0, 1000));  // an action outweighs ten times the states
    // A map written out reads back the same.
    auto m = mapOf(kHeavyGoing);
    auto back = mapOf(levelSourceText(*m).c_str());
    EXPECT_EQ(std::memcmp(m->level.cells, back->level.cells, sizeof m->level.cells), 0);
    EXPECT_STREQ(back->title, m->title);
}

// ---- The evolver ----

// The ball into the box, in a room with space to change (too much to explore whole: the seed
// itself is not kept, its walled-in variants are).
const char* const kEvolveSeed =
    "title: Seed\nnote: N\nneeds: b\nmiddle:\n"
    "#######\n"
    "#>....#\n"
    "#.o.#.#\n"
    "#...b.#\n"
    "#....E#\n"
    "#######\n";

// Under a sanitizer the evolver runs ten times slower: fewer rounds there.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

TEST(Evolve, TheSameSeedGivesTheSameProvenCandidatesThatKeepTheirNeeds) {
    auto seed = mapOf(kEvolveSeed);
    EvolveOptions o;
    o.rounds = kSanitized ? 8 : 16;
    o.maxSeconds = 0;
    o.maxStates = kSanitized ? 6000 : 20000;
    o.keep = 4;
    const EvolveResult a = evolve(*seed, o);
    o.jobs = 1;  // the same on one thread as on four
    const EvolveResult b = evolve(*seed, o);
    ASSERT_FALSE(a.best.empty());
    EXPECT_EQ(a.tried, o.rounds);
    EXPECT_EQ(a.proven, b.proven);
    ASSERT_EQ(a.best.size(), b.best.size());
    bool changed = false;
    for (size_t i = 0; i < a.best.size(); ++i) {
        const Candidate& c = a.best[i];
        EXPECT_EQ(levelSourceText(*c.map), levelSourceText(*b.best[i].map)) << i;
        EXPECT_EQ(c.score, b.best[i].score);
        EXPECT_EQ(c.solution, b.best[i].solution);
        if (i > 0) {
            EXPECT_GE(a.best[i - 1].score, c.score);
        }
        changed = changed || c.round > 0;
        // Each is a level that reads back, finishes with its solution in its frames and still
        // needs the box (proven).
        auto back = mapOf(levelSourceText(*c.map).c_str());
        auto g = std::make_unique<Game>();
        startGame(*back, "", false, *g);
        EXPECT_EQ(framesToFinish(*g, c.solution), c.frames);
        const NeedResult r = checkNeed(*back, 'b', 20000);
        EXPECT_TRUE(r.needed && r.proven) << levelSourceText(*c.map);
    }
    EXPECT_TRUE(changed);
    EXPECT_GE(a.best.front().score, candidateScore(1, 0, 0, 1, 0));
}

TEST(Evolve, BudgetsEndItCleanly) {
    auto seed = mapOf(kEvolveSeed);
    EvolveOptions o;
    o.rounds = 100000000;
    o.maxSeconds = 0.2;
    o.maxStates = 20000;
    const EvolveResult timed = evolve(*seed, o);
    EXPECT_TRUE(timed.stoppedByTime);
    EXPECT_LT(timed.tried, o.rounds);
    for (const Candidate& c : timed.best) {  // what it kept by then is proven all the same
        auto g = std::make_unique<Game>();
        startGame(*c.map, "", false, *g);
        EXPECT_EQ(framesToFinish(*g, c.solution), c.frames);
    }
    // Too few states to explore anything fully: nothing is proven, so nothing is kept.
    o.maxSeconds = 0;
    o.rounds = 10;
    o.maxStates = 5;
    const EvolveResult starved = evolve(*seed, o);
    EXPECT_TRUE(starved.best.empty());
    EXPECT_NE(starved.seedProblem.find("not fully explored"), std::string::npos) << starved.seedProblem;
    EXPECT_EQ(starved.proven, 0);
}

// ---- The shipped levels ----

struct ShippedSet {
    std::vector<LevelInput> levels;
    Exceptions exceptions;
    void load() {
        std::string error;
        ASSERT_EQ(loadLevelSet(kLevelDir.c_str(), levels, error), 1) << error;
        ASSERT_EQ(readExceptions(kLevelDir + "/exceptions", exceptions, error), 1) << error;
    }
};

std::string describe(const std::vector<Finding>& findings, const std::vector<LevelInput>& levels) {
    std::string out;
    for (const Finding& f : findings)
        out += "\n  " + (f.level < 0 ? std::string("the set") : levels[static_cast<size_t>(f.level)].name) + " breaks '" +
               f.rule + "': " + f.why;
    return out;
}

// The searches are long under the sanitizers; the normal build runs them on every change.
bool searchesTooSlowHere() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

class ShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ShippedLevel, KeepsTheDesignRules) {
    if (searchesTooSlowHere()) GTEST_SKIP() << "the design checks' searches run in the normal build";
    ShippedSet set;
    ASSERT_NO_FATAL_FAILURE(set.load());
    CheckOptions options;
    options.slack = 3;
    options.maxStates = 1500000;
    options.skipExcepted = true;
    options.deep = true;
    std::vector<Finding> findings;
    checkLevel(set.levels[static_cast<size_t>(GetParam())], options, set.exceptions, findings);
    EXPECT_TRUE(findings.empty()) << describe(findings, set.levels);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, testing::Range(0, kLevelCount),
                         [](const testing::TestParamInfo<int>& param) {
                             char name[8];
                             std::snprintf(name, sizeof name, "L%02d", param.param);
                             return std::string(name);
                         });

TEST(ShippedSet, KeepsTheRulesOfTheWholeSet) {
    if (searchesTooSlowHere()) GTEST_SKIP() << "the design checks' searches run in the normal build";
    ShippedSet set;
    ASSERT_NO_FATAL_FAILURE(set.load());
    CheckOptions options;
    options.slack = 0;
    options.maxStates = 1500000;
    // The states of every level are needed only for the curve.
    options.search = !set.exceptions.excepts(-1, "curve");
    // Every level explored only for the difficulty's curve.
    options.deep = !set.exceptions.excepts(-1, "difficulty");
    options.skipExcepted = true;
    // Each level's own rules have their own tests: here only the figures the set's rules read,
    // measured a few levels at a time.
    Exceptions all = set.exceptions;
    for (const LevelInput& level : set.levels)
        for (const char* rule : {"slack", "needs", "matters", "wait", "trap"}) all.entries.push_back({level.number, rule, ""});
    std::vector<LevelFigures> figures(set.levels.size());
    std::atomic<size_t> next{0};
    auto measure = [&] {
        std::vector<Finding> levelFindings;
        for (size_t i = next++; i < set.levels.size(); i = next++) figures[i] = checkLevel(set.levels[i], options, all, levelFindings);
    };
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(measure);
    measure();
    for (std::thread& w : workers) w.join();
    std::vector<Finding> findings;
    checkSet(set.levels, figures, set.exceptions, findings);
    EXPECT_TRUE(findings.empty()) << describe(findings, set.levels);
}

}  // namespace
