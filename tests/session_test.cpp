// The level's history on our own levels: undo returns exactly to the state before the undone
// key, redo to the state at the undo, a restart is a step that undo takes back; and the files
// of a level in play (resume, replays) with the grammar they share.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "session/history.h"
#include "session/level_start.h"
#include "session/records.h"
#include "session/script.h"
#include "session/step.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "tests/support/text_map.h"

using namespace bd;

namespace {

const std::string kLevelDir = std::string(BD_SOURCE_DIR) + "/data/levels";

// The 51 shipped levels, packed as the build packs them, and their solutions.
struct Shipped {
    std::unique_ptr<LevelTable> table = std::make_unique<LevelTable>();
    std::vector<std::string> solutions;
    Shipped() {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_EQ(packLevelFolder(kLevelDir.c_str(), bytes, error), 1) << error;
        EXPECT_EQ(loadLevelBytes(*table, bytes.data(), bytes.size()), 1);
        std::vector<LevelSource> sources;
        EXPECT_EQ(findLevelSources(kLevelDir.c_str(), sources, error), 1) << error;
        for (const LevelSource& s : sources) {
            std::ifstream in(s.path.substr(0, s.path.size() - 4) + ".solution");
            std::stringstream text;
            text << in.rdbuf();
            solutions.push_back(text.str());
        }
    }
    std::vector<ScriptMove> solution(int level) const {
        std::vector<ScriptMove> moves;
        std::string error;
        EXPECT_EQ(parseScript(solutions[static_cast<size_t>(level)], moves, error), 1) << error;
        return moves;
    }
};

const Shipped& shipped() {
    static const Shipped s;
    return s;
}

// Everything undo promises to put back, compared field by field (no padding bytes).
::testing::AssertionResult sameState(const Game& a, const Game& b) {
    auto differs = [](const void* x, const void* y, size_t n) { return std::memcmp(x, y, n) != 0; };
    const char* what = nullptr;
    if (differs(a.world.map, b.world.map, sizeof a.world.map)) what = "map";
    else if (differs(a.world.cells, b.world.cells, sizeof a.world.cells)) what = "cells";
    else if (a.world.mapWidth != b.world.mapWidth || a.world.mapHeight != b.world.mapHeight) what = "map size";
    else if (differs(a.water.grid.subcellFlags, b.water.grid.subcellFlags, sizeof a.water.grid.subcellFlags)) what = "water";
    else if (differs(a.water.grid.displayTiles, b.water.grid.displayTiles, sizeof a.water.grid.displayTiles)) what = "tiles";
    else if (a.water.stepCounter != b.water.stepCounter || a.water.drainCount != b.water.drainCount ||
             differs(a.water.drains, b.water.drains, sizeof a.water.drains)) what = "water lists";
    else if (differs(&a.tick, &b.tick, sizeof a.tick)) what = "rule state";
    else if (differs(&a.hero, &b.hero, sizeof a.hero)) what = "hero";
    else if (differs(&a.camera, &b.camera, sizeof a.camera)) what = "camera";
    else if (differs(&a.banner, &b.banner, sizeof a.banner)) what = "banner";
    else if (differs(&a.shown, &b.shown, sizeof a.shown)) what = "what the frame shows";
    if (what == nullptr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the " << what << " differ";
}

// A game at the start of a shipped level, with its history begun.
struct Play {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    History history;
    explicit Play(int level, int32_t water = 0) {
        game->water.stepCounter = water;
        game->phase = Playing;
        startLevel(*game, *shipped().table, level);
        historyBegin(history, *game, *shipped().table, level);
    }
    void play(ScriptMove m) { historyPlay(history, *game, m); }
    void play(const std::vector<ScriptMove>& moves) {
        for (ScriptMove m : moves) play(m);
    }
};

}  // namespace

// Our levels with water, fire, explosions and lava: after every second key of the solution an
// undo must give back the state before that key and a redo the state at the undo; the solution,
// with those undos and redos in it, still finishes in its own number of frames.
TEST(History, UndoAndRedoOnRealLevelsGiveBackTheStatesTheyLeft) {
    for (int level : {6, 8, 10, 12, 36}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<ScriptMove> moves = shipped().solution(level);
        Play p(level);
        auto before = std::make_unique<Game>();
        auto atUndo = std::make_unique<Game>();
        int keys = 0;
        for (ScriptMove m : moves) {
            *before = *p.game;
            p.play(m);
            if (!isDirection(m) || ++keys % 2 != 0 || levelFinished(*p.game)) continue;
            *atUndo = *p.game;
            p.play(kMoveUndo);
            ASSERT_TRUE(sameState(*p.game, *before)) << "undo after key " << keys;
            p.play(kMoveRedo);
            ASSERT_TRUE(sameState(*p.game, *atUndo)) << "redo after key " << keys;
        }
        EXPECT_TRUE(levelFinished(*p.game));
        EXPECT_EQ(historyFrames(p.history), moves.size());
    }
}

TEST(History, ARestartIsAStepThatUndoTakesBack) {
    Play p(8);  // water running from the start
    p.play({kMoveWait, 4, 2, 2, 2, kMoveWait, kMoveWait});
    auto atRestart = std::make_unique<Game>(*p.game);
    p.play(kMoveRestart);
    EXPECT_FALSE(sameState(*p.game, *atRestart));
    p.play({3, kMoveWait});
    p.play(kMoveUndo);  // the key after the restart
    p.play(kMoveUndo);  // the restart
    EXPECT_TRUE(sameState(*p.game, *atRestart));
    EXPECT_EQ(historyMoves(p.history), 4);
}

TEST(History, UndoWithNothingToUndoAndRedoAfterANewKeyChangeNothing) {
    Play p(0);
    auto start = std::make_unique<Game>(*p.game);
    EXPECT_EQ(historyUndo(p.history, *p.game), 0);
    EXPECT_TRUE(sameState(*p.game, *start));
    p.play({1, kMoveWait});
    p.play(kMoveUndo);
    p.play(2);  // a new key: the redo list is gone
    auto now = std::make_unique<Game>(*p.game);
    EXPECT_EQ(historyRedo(p.history, *p.game), 0);
    EXPECT_TRUE(sameState(*p.game, *now));
    EXPECT_EQ(p.history.log.size(), 6u) << "every frame is in the log, undo and redo too";
}

// A long random game against the plainest history there is (a full copy before every step),
// long enough for many keyframes and for redo over stretches longer than a keyframe's reach.
TEST(History, ALongGameAgreesWithFullCopies) {
    Play p(45);  // plumbing: water everywhere
    auto ref = std::make_unique<Game>(*p.game);
    struct Redo {
        Snapshot before, at;
    };
    std::vector<Snapshot> undo;
    std::vector<Redo> redo;
    std::mt19937 rng(1234);
    for (int op = 0; op < 2500; ++op) {
        const auto r = rng() % 100;
        if (r < 55) {
            const ScriptMove key = static_cast<ScriptMove>(1 + rng() % 4);
            undo.push_back(takeSnapshot(*ref));
            redo.clear();
            stepFrame(*ref, key);
            p.play(key);
        } else if (r < 75) {
            const int waits = rng() % 40 == 0 ? 600 : static_cast<int>(rng() % 6);
            for (int i = 0; i < waits; ++i) {
                stepFrame(*ref, 0);
                p.play(kMoveWait);
            }
        } else if (r < 88) {
            if (!undo.empty()) {
                redo.push_back({undo.back(), takeSnapshot(*ref)});
                putSnapshot(*ref, undo.back());
                undo.pop_back();
            }
            p.play(kMoveUndo);
        } else if (r < 98) {
            if (!redo.empty()) {
                undo.push_back(redo.back().before);
                putSnapshot(*ref, redo.back().at);
                redo.pop_back();
            }
            p.play(kMoveRedo);
        } else {
            undo.push_back(takeSnapshot(*ref));
            redo.clear();
            startLevel(*ref, *shipped().table, 45);
            stepFrame(*ref, 0);
            p.play(kMoveRestart);
        }
        ASSERT_TRUE(sameState(*p.game, *ref)) << "after operation " << op;
    }
    EXPECT_GT(p.history.keyframes.size(), 10u);
}

// The line of play that finished a level, from its last restart, finishes it again when played
// from the level's start on the water parity it names.
TEST(History, TheLineOfPlayReplaysOnItsWaterParity) {
    for (int32_t water : {0, 1}) {
        Play p(12, water);
        p.play({kMoveWait, 1, 1, kMoveWait, kMoveUndo, kMoveUndo, 2, kMoveWait});
        p.play(kMoveRestart);
        p.play(shipped().solution(12));
        ASSERT_TRUE(levelFinished(*p.game));
        int32_t lineWater = -1;
        std::vector<ScriptMove> line = historyLine(p.history, *p.game, lineWater);
        EXPECT_EQ(lineWater, (water + 6) & 1) << "the set-up and 5 frames before the restart";
        EXPECT_EQ(line.size(), shipped().solution(12).size() + 1) << "the restart's frame and the solution";
        Play again(12, lineWater);
        for (ScriptMove m : line) again.play(m);
        EXPECT_TRUE(levelFinished(*again.game));
        // The same level on the same parity; only the count of water steps since the program
        // started is higher in the game that played on before the restart.
        EXPECT_EQ((again.game->water.stepCounter - p.game->water.stepCounter) & 1, 0);
        again.game->water.stepCounter = p.game->water.stepCounter;
        EXPECT_TRUE(sameState(*again.game, *p.game));
    }
}

// A move as the player counts it: a step, a push or a switch thrown; a key into a wall, which
// only turns the hero, is none. Moves count from the last restart; undo takes them back, and an
// undone restart brings the attempt before it back.
TEST(History, OnlyKeysThatMoveSomethingAreMoves) {
    const LevelTable table = test::tableFromText(test::dedent(R"(
        title: Counting
        ground:
        _______
        _______
        _______
        middle:
        #######
        #w>b..#
        #######
        top:
        .......
        .......
        .......
    )"));
    auto game = std::make_unique<Game>();
    game->phase = Playing;
    startLevel(*game, table, 0);
    History h;
    historyBegin(h, *game, table, 0);
    struct Key {
        char letter;
        int32_t movesAfter;
    };
    const Key keys[] = {
        {'U', 0}, {'.', 0}, {'D', 0}, {'.', 0},  // walls above and below: the hero only turns
        {'L', 1}, {'.', 1},                       // the switch on his left is thrown
        {'L', 1},                                // thrown already, it does not move: nothing
        {'R', 2}, {'R', 3},                      // a step right, then the box pushed
        {'Z', 2}, {'Y', 3},                      // undo and redo take the count along
        {'X', 0}, {'R', 1}, {'Z', 0}, {'Z', 3},  // a restart and a move; undoing both is back before it
    };
    for (const Key& k : keys) {
        historyPlay(h, *game, static_cast<ScriptMove>(moveOfLetter(k.letter)));
        EXPECT_EQ(historyAttemptMoves(h), k.movesAfter) << "after " << k.letter;
    }
}

TEST(Script, ReadsEveryTokenAndWritesThemBack) {
    std::vector<ScriptRun> runs;
    std::string error;
    ASSERT_EQ(parseScript("2R . L\n# a comment\n3Z Y X 12.", "s.txt", runs, error), 1) << error;
    EXPECT_EQ(expandScript(runs), (std::vector<ScriptMove>{1, 1, 0, 2, 5, 5, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(scriptText(runs), "2R . L 3Z Y X 12.\n");
    std::vector<ScriptRun> back;
    ASSERT_EQ(parseScript(scriptText(runs), "again", back, error), 1);
    EXPECT_EQ(expandScript(back), expandScript(runs));
}

TEST(Script, RefusesWithFileAndLine) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"R\n\nQ", "s.txt:3: unknown token 'Q'"},
        {"R RR", "s.txt:1: unknown token 'RR'"},
        {"0Z", "s.txt:1: unknown token '0Z': a count is 1 to 1000000"},
        {"1000001.", "s.txt:1: unknown token '1000001.'"},
        {"99999999999999999999R", "a count is 1 to 1000000"},
        {"R# no space before the comment is fine\n3", "s.txt:2: unknown token '3'"},
        {"1000000. 1000000. 1000000. 1000000. R", "s.txt:1: more than 4000000 frames in all"},
        {std::string("R\n") + std::string(100, 'x'), "s.txt:2: unknown token '" + std::string(40, 'x') + "'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptRun> runs;
        std::string error;
        EXPECT_EQ(parseScript(c.text, "s.txt", runs, error), 0) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(runs.empty());
    }
}

TEST(Records, AResumeReadsBackAsWritten) {
    ResumeRecord r;
    r.level = 17;
    r.digest = levelDigest(shipped().table->levels[17]);
    r.water = 1;
    r.submerged = 15;
    std::string error;
    ASSERT_EQ(parseScript("3. R Z Y X 2L", "x", r.inputs, error), 1);
    ResumeRecord back;
    ASSERT_EQ(parseResume(resumeText(r), "resume.txt", back, error), 1) << error << "\n" << resumeText(r);
    EXPECT_EQ(back.level, 17);
    EXPECT_EQ(back.digest, r.digest);
    EXPECT_EQ(back.water, 1);
    EXPECT_EQ(back.submerged, 15);
    EXPECT_EQ(expandScript(back.inputs), expandScript(r.inputs));
    EXPECT_NE(levelDigest(shipped().table->levels[17]), levelDigest(shipped().table->levels[18]));
}

TEST(Records, ADamagedResumeIsRefusedWithItsLine) {
    const std::string good = "barrowdeep resume 1\nlevel 3\ndigest 00000000000000ff\nwater even\nsubmerged 0\n";
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"", "resume.txt:1: expected \"barrowdeep resume ...\""},
        {"barrowdeep resume 2\n", "resume.txt:1: version 2 is not one this game reads"},
        {"barrowdeep resume 1\nlevel 51\n", "resume.txt:2: not a level number 0 to 50"},
        {"barrowdeep resume 1\nlevel -1\n", "resume.txt:2: not a level number"},
        {"barrowdeep resume 1\nlevel 3\ndigest 12\n", "resume.txt:3: not a digest"},
        {"barrowdeep resume 1\nlevel 3\ndigest 00000000000000FF\n", "resume.txt:3: not a digest"},
        {"barrowdeep resume 1\nlevel 3\ndigest 00000000000000ff\nwater wet\n", "resume.txt:4: water is even or odd"},
        {"barrowdeep resume 1\nlevel 3\ndigest 00000000000000ff\nwater odd\n", "resume.txt:5: expected \"submerged"},
        {good + "3R\n2. Q\n", "resume.txt:7: unknown token 'Q'"},
        {good + std::string(kMaxScriptBytes, '.'), "larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        ResumeRecord r;
        std::string error;
        EXPECT_EQ(parseResume(c.text, "resume.txt", r, error), 0) << c.text.substr(0, 80);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Records, AReplayIsAPlainScriptWithItsHeader) {
    const uint64_t digest = levelDigest(shipped().table->levels[4]);
    const std::string text = replayText(4, "Switch\nand more", digest, 1, {0, 1, 1, 0, 3});
    EXPECT_EQ(text.substr(0, text.find('\n')), "# Barrowdeep replay of level 4: Switch and more");
    ReplayRecord r;
    std::string error;
    ASSERT_EQ(parseReplay(text, "04-best.txt", r, error), 1) << error;
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.title, "Switch and more");
    EXPECT_EQ(r.digest, digest);
    EXPECT_EQ(r.water, 1);
    EXPECT_EQ(r.frames, 5);
    EXPECT_EQ(r.keys, 3);
    EXPECT_EQ(expandScript(r.moves), (std::vector<ScriptMove>{0, 1, 1, 0, 3}));
    EXPECT_EQ(r.counted, -1) << "no result as the player counts it was given";
    ASSERT_EQ(parseReplay(replayText(4, "", digest, 0, {0, 1, 1}, 1, 2), "04-best.txt", r, error), 1) << error;
    EXPECT_EQ(r.counted, 1);
    EXPECT_EQ(r.time, 2);
    EXPECT_EQ(parseReplay("# moves 3\nR\n", "bad", r, error), 0);
    EXPECT_EQ(error, "bad:1: expected \"# moves N time T\"");
    // Any script is a replay; a header that says something must say it right.
    ASSERT_EQ(parseReplay("R . L", "plain", r, error), 1);
    EXPECT_EQ(r.level, -1);
    EXPECT_EQ(r.water, -1);
    EXPECT_EQ(parseReplay("# Barrowdeep replay of level 60\nR\n", "bad", r, error), 0);
    EXPECT_EQ(error, "bad:1: not a level number 0 to 50");
    EXPECT_EQ(parseReplay("# digest 1\n# water damp\nR\n", "bad", r, error), 0);
    EXPECT_EQ(error, "bad:1: not a digest of 16 hex digits");
}
