// The level's history in the game itself, through the real frame loop on the headless clock:
// the undo and redo keys, the resume file after a game that was killed or ended in the middle
// of a level, a resume file that is damaged or for other levels, the replays of finished levels,
// and watching one.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/folder_seam.h"
#include "game/window.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "game/screens/session.h"
#include "tests/support/shipped_levels.h"
#include "game/watch.h"
#include "platform/headless/clock_events.h"
#include "platform/headless/script.h"
#include "session/step.h"
#include "world/datafolder.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "tests/support/player_folder.h"
#ifndef _WIN32
#include "tests/support/as_other_user.h"
#endif
#include "tests/support/temp_dir.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path playerFile(const char* name) {
    char path[kPathMax];
    return userFilePath(path, name) ? fs::path(path) : fs::path();
}

// One run of the game, from the title, on our own levels; the per-user folder in a folder of
// the test's own. A second run in the same folder is the next start of the game.
class GameRun {
public:
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    std::unique_ptr<Screens> screens;

    GameRun(const LevelTable& levels, int32_t highest) {
        headless::reset();
        headless::setTicks(5000);
        data->loaded.levels = levels;
        data->saveProgressOn = 1;
        openGame(*game, highest);
        loadResume(*data);
    }
    int pass() { return framePass(*game, *data); }
    // The player's screens over the game, on its session.
    void withScreens() {
        screens = std::make_unique<Screens>();
        resetScreens(*screens);
        connectSession(*screens, *data);
        data->screens = screens.get();
    }
    // A desktop key with its modifiers, seen by a pass, released.
    void desktopKey(int32_t key, int32_t mods = 0) {
        headless::pushEvent(PlatformEvent{EventKind::KeyDown, key, 0, 0, mods});
        headless::drainEvents(*game, *data);
        if (!data->quitSequenceDone) pass();
        headless::pushEvent(PlatformEvent{EventKind::KeyUp, key, 0, 0, mods});
        headless::drainEvents(*game, *data);
    }
    void frames(const std::string& script) {
        std::vector<ScriptRun> runs;
        std::string error;
        ASSERT_EQ(parseScript(script, "test", runs, error), 1) << error;
        for (const ScriptRun& r : runs)
            for (int32_t i = 0; i < r.count; ++i) ASSERT_EQ(headless::runScriptMove(*game, *data, r.move), headless::StepFrame);
    }
    void key(int code) {
        headless::pushKey(EventKind::CodeDown, code);
        headless::drainEvents(*game, *data);
        ASSERT_EQ(pass(), PassFrame);
        headless::pushKey(EventKind::CodeUp, code);
        headless::drainEvents(*game, *data);
    }
    // Title, second screen, and on into the level the game chooses.
    void intoPlay() {
        ASSERT_EQ(pass(), PassFrame);
        headless::pushKey(EventKind::CodeDown, kKeyDown);
        headless::drainEvents(*game, *data);
        ASSERT_EQ(pass(), PassIdle);
        headless::pushKey(EventKind::CodeUp, kKeyDown);
        frames(".");
        key(kKeyLeavePicture);
        frames(".");
        ASSERT_EQ(game->phase, Playing);
    }
    // The escape key: the quit sequence runs.
    void quit() {
        headless::pushKey(EventKind::CodeDown, 197);
        headless::drainEvents(*game, *data);
    }
};

class SessionFlow : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<LevelTable> levels = std::make_unique<LevelTable>();

    void SetUp() override {
        dir = bd::test::makeTempDir("session");
        fs::create_directories(dir / "root" / "Barrowdeep");
        // Wherever the per-user folder is looked for, it is in here.
        bd::test::usePlayerFolderIn(dir / "root");
        resetDataFolderForTests();
        setDataRootOption((dir / "root").string().c_str());
        quitRequested = 0;
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string src = std::string(BD_SOURCE_DIR) + "/data/levels";
        ASSERT_EQ(packLevelFolder(src.c_str(), bytes, error), 1) << error;
        ASSERT_EQ(loadLevelBytes(*levels, bytes.data(), bytes.size()), 1);
    }
    void TearDown() override {
        quitRequested = 0;
        resetDataFolderForTests();
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(SessionFlow, UndoAndRedoKeysTakeTheLevelBackAndForth) {
    GameRun run(*levels, 8);
    run.intoPlay();
    ASSERT_EQ(run.game->progress.level, 8);
    run.frames("D 3L 2.");
    const Snapshot beforeKey = takeSnapshot(*run.game);
    run.frames("U 4.");
    const Snapshot atUndo = takeSnapshot(*run.game);
    const int32_t frames = run.game->loop.frameCount;
    run.key(kKeyUndo);
    EXPECT_EQ(run.game->loop.frameCount, frames + 1) << "the undo runs a frame at once";
    EXPECT_EQ(std::memcmp(&run.game->world, &beforeKey.world, sizeof beforeKey.world), 0);
    EXPECT_EQ(std::memcmp(&run.game->water.grid, &beforeKey.water.grid, sizeof beforeKey.water.grid), 0);
    EXPECT_EQ(currentMoves(*run.data), 4);
    run.frames("2.");
    run.key(kKeyRedo);
    EXPECT_EQ(std::memcmp(&run.game->world, &atUndo.world, sizeof atUndo.world), 0);
    EXPECT_EQ(currentMoves(*run.data), 5);
    EXPECT_EQ(currentFrames(*run.data), 1 + 1 + 3 + 2 + 1 + 4) << "the level's first frame, keys and waits";
}

// The game is killed in the middle of a level: the next start comes back to the level as it was
// when the resume file was last brought up to date, with its history, undo and redo included.
TEST_F(SessionFlow, AKilledGameComesBackToItsLevelWithItsHistory) {
    auto atSave = std::make_unique<Game>();
    {
        GameRun run(*levels, 12);
        run.intoPlay();
        run.frames("2R 2D L 3. Z 2. Y D 6R U");
        // Play on until the resume file is written, then a little more that it never hears of.
        while (run.data->resumeSavedFrames != run.data->history.log.size()) run.frames(".");
        *atSave = *run.game;
        run.frames("3. L");
        ASSERT_TRUE(fs::exists(playerFile("resume.txt")));
    }  // killed: no quit sequence
    GameRun next(*levels, 12);
    EXPECT_EQ(hasSavedResume(*next.data, 12), 1);
    next.intoPlay();
    const Snapshot back = takeSnapshot(*next.game), saved = takeSnapshot(*atSave);
    EXPECT_EQ(std::memcmp(&back.world, &saved.world, sizeof saved.world), 0);
    EXPECT_EQ(std::memcmp(&back.water.grid, &saved.water.grid, sizeof saved.water.grid), 0);
    EXPECT_EQ(std::memcmp(&back.hero, &saved.hero, sizeof saved.hero), 0);
    EXPECT_EQ(back.water.stepCounter & 1, saved.water.stepCounter & 1);
    EXPECT_EQ(hasSavedResume(*next.data, 12), 0) << "it is in play now";
    // The history came back too: 13 keys on the line of play, and undo and redo work on them.
    EXPECT_EQ(currentMoves(*next.data), 13);
    next.frames("Z Y");
    const Snapshot again = takeSnapshot(*next.game);
    EXPECT_EQ(std::memcmp(&again.world, &saved.world, sizeof saved.world), 0);
}

TEST_F(SessionFlow, LeavingWithEscapeSavesAndTheEndPictureForgets) {
    {
        GameRun run(*levels, 3);
        run.intoPlay();
        run.frames("R 2.");
        run.quit();
        ASSERT_TRUE(fs::exists(playerFile("resume.txt")));
        EXPECT_NE(readText(playerFile("resume.txt")).find("level 3\n"), std::string::npos);
    }
    quitRequested = 0;
    {
        // Quitting at the title leaves the file for the next start.
        GameRun run(*levels, 3);
        ASSERT_EQ(run.pass(), PassFrame);
        run.quit();
        EXPECT_TRUE(fs::exists(playerFile("resume.txt")));
    }
    quitRequested = 0;
    {
        GameRun run(*levels, 51);
        run.game->phase = Picture;
        run.game->pictureIndex = 2;
        run.quit();
        EXPECT_FALSE(fs::exists(playerFile("resume.txt"))) << "every level done: nothing to come back to";
    }
}

// Every way out of the game writes the resume file as the level stands: the handheld's exit
// key, the window closed, Ctrl+Q, and Quit in the pause menu that Escape opens (the move has
// put the level's note away).
TEST_F(SessionFlow, EveryWayOutSavesTheLevelInPlay) {
    enum Way { ExitKey, WindowClosed, CtrlQ, PauseMenu };
    for (Way way : {ExitKey, WindowClosed, CtrlQ, PauseMenu}) {
        std::error_code ec;
        fs::remove(playerFile("resume.txt"), ec);
        quitRequested = 0;
        GameRun run(*levels, 3);
        run.withScreens();
        run.intoPlay();
        run.frames("R 2.");
        switch (way) {
            case ExitKey: run.quit(); break;
            case WindowClosed:
                headless::pushEvent(PlatformEvent{EventKind::Close, 0, 0, 0});
                headless::drainEvents(*run.game, *run.data);
                break;
            case CtrlQ: run.desktopKey(KeyA + ('Q' - 'A'), KeyCtrl); break;
            case PauseMenu:
                run.desktopKey(KeyEscape);
                ASSERT_EQ(run.screens->open, ScreenPause);
                EXPECT_EQ(quitRequested, 0);
                run.desktopKey(KeyUp);  // from the first entry round to the last: Quit
                run.desktopKey(KeyEnter);
                break;
        }
        EXPECT_EQ(quitRequested, 1) << way;
        EXPECT_EQ(run.data->quitSequenceDone, 1) << way;
        ASSERT_TRUE(fs::exists(playerFile("resume.txt"))) << way;
        EXPECT_NE(readText(playerFile("resume.txt")).find("level 3\n"), std::string::npos) << way;
    }
    quitRequested = 0;
}

// A resume file that cannot be used is said in one line and the level starts afresh. A damaged
// one is kept aside under another name, and the line says so; what is no file (a FIFO, a
// folder) is left where it is, never waited on, and nothing claims it was set aside.
TEST_F(SessionFlow, AResumeFileThatCannotBeUsedIsSaidAndKeptAsideOnlyWhenItIs) {
    struct Case {
        std::string text;  // "FIFO" and "folder" plant those instead
        std::string says;
        bool keptAside;
    };
    const Case cases[] = {
        {"barrowdeep resume 1\nlevel 4\ndigest 0123456789abcdef\nwater even\nsubmerged 0\n3R\n",
         "resume.txt is for level 4 of another level set; the level starts afresh", false},
        {"barrowdeep resume 1\nlevel 4\n\x01\x02",
         "resume.txt:3: expected \"digest ...\"; the level starts afresh (the file is kept as resume.txt.damaged)", true},
        {std::string(kMaxScriptBytes + 8192, 'R'), "resume.txt is larger than", true},
        {"FIFO", "resume.txt is a FIFO, not a file; the level starts afresh", false},
        {"folder", "resume.txt is a folder, not a file; the level starts afresh", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const fs::path resume = playerFile("resume.txt");
        fs::remove_all(resume);
        fs::remove(resume.string() + ".damaged");
#ifdef _WIN32
        if (c.text == "FIFO") continue;
#else
        if (c.text == "FIFO") ASSERT_EQ(mkfifo(resume.c_str(), 0600), 0);
#endif
        else if (c.text == "folder") fs::create_directories(resume);
        else std::ofstream(resume, std::ios::binary) << c.text;
        testing::internal::CaptureStderr();
        GameRun run(*levels, 6);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.find("set aside") == std::string::npos && err.find("kept as") == std::string::npos, !c.keptAside)
            << err;
        EXPECT_EQ(fs::exists(resume.string() + ".damaged"), c.keptAside);
        EXPECT_NE(std::string(run.data->toldLine).find(c.says), std::string::npos) << "and shown in the game";
        run.intoPlay();
        EXPECT_EQ(run.game->progress.level, 6) << "the highest level, afresh";
    }
    fs::remove_all(playerFile("resume.txt"));
}

// The resume file is written every few seconds: when it cannot be, the player hears so once,
// and again only after a write has worked in between.
TEST_F(SessionFlow, AResumeFileThatCannotBeWrittenIsToldOnceUntilAWriteWorks) {
    GameRun run(*levels, 6);
    run.intoPlay();
    const fs::path resume = playerFile("resume.txt");
    auto block = [&] { fs::create_directories(resume / "in-the-way"); };  // no file can be renamed onto it
    block();
    testing::internal::CaptureStderr();
    run.frames("R 40. L 40. R 40.");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("resume.txt"), std::string::npos) << err;
    EXPECT_NE(std::string(run.data->toldLine).find("resume.txt"), std::string::npos) << "shown over the play too";
    fs::remove_all(resume);
    run.frames("L 40.");
    EXPECT_TRUE(fs::is_regular_file(resume));
    fs::remove(resume);
    block();
    testing::internal::CaptureStderr();
    run.frames("R 40. L 40.");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "after a write that worked it is told again: " << err;
    fs::remove_all(resume);
}

// Finishing a level writes its line of play as the latest replay, and as the best while none is
// better; the replay is a script that finishes the level again, and can be watched.
TEST_F(SessionFlow, AFinishedLevelLeavesReplaysThatFinishItAgain) {
    const std::string slow = "U 3L U 2L U 4R L 2D 2R U D 2L 2U 3R";  // our solution of level 10
    {
        GameRun run(*levels, 10);
        run.intoPlay();
        run.frames("R 3. X");  // a false start, restarted: not part of the replay
        run.frames(slow);
        ASSERT_TRUE(levelFinished(*run.game));
    }
    EXPECT_FALSE(fs::exists(playerFile("resume.txt"))) << "a finished level is nothing to come back to";
    const std::string best = readText(playerFile("replays/10-best.txt"));
    EXPECT_EQ(best, readText(playerFile("replays/10-latest.txt")));
    EXPECT_EQ(best.rfind("# Barrowdeep replay of level 10\n# digest ", 0), 0u) << best;
    // The clock starts at the first key; every key of this solution moves something.
    EXPECT_NE(best.find("# frames 27 keys 26\n# moves 26 time 26\n. " + slow + "\n"), std::string::npos) << best;
    {
        // Waiting before the first key costs nothing, but it is no better: the latest, not the best.
        GameRun run(*levels, 10);
        run.intoPlay();
        run.frames("3. " + slow);
        ASSERT_TRUE(levelFinished(*run.game));
    }
    EXPECT_EQ(readText(playerFile("replays/10-best.txt")), best);
    EXPECT_NE(readText(playerFile("replays/10-latest.txt")).find("# frames 30 keys 26"), std::string::npos);

    GameRun watch(*levels, 10);
    int64_t frames = 0, keys = 0;
    std::vector<ScriptRun> moves;
    ASSERT_EQ(bestReplay(*watch.data, 10, frames, keys, &moves), 1);
    EXPECT_EQ(frames, 26) << "the time counts from the first key";
    EXPECT_EQ(keys, 26);
    ASSERT_EQ(watch.pass(), PassFrame);
    ASSERT_EQ(startWatching(*watch.game, *watch.data, 10, moves, 0), 1);
    watch.key(kKeyWatchSpeed8);
    // Eight times as fast: a frame every 12 ms.
    for (int i = 0; i < 48 && watch.game->progress.level == 10; ++i) {
        headless::advanceTicks(13);
        watch.pass();
    }
    EXPECT_EQ(watch.game->progress.level, 11) << "the replay finished the level within 48 x 13 ms";
    EXPECT_NE(readText(playerFile("replays/10-latest.txt")).find("# frames 30 keys 26"), std::string::npos)
        << "a replay watched is not the player's own";
    EXPECT_EQ(startWatching(*watch.game, *watch.data, 30, moves, 0), 0) << "level 30 is not reached";
}

TEST_F(SessionFlow, APausedReplayStepsFrameByFrameAndAKeyTakesOver) {
    GameRun run(*levels, 8);
    ASSERT_EQ(run.pass(), PassFrame);
    std::vector<ScriptRun> moves;
    std::string error;
    ASSERT_EQ(parseScript("D 3L U L D 5R 18. 2R 3D R", "solution", moves, error), 1);
    ASSERT_EQ(startWatching(*run.game, *run.data, 8, moves, 0), 1);
    run.frames("3.");
    run.key(kKeyLeavePicture);  // pause
    const Snapshot paused = takeSnapshot(*run.game);
    run.frames("5.");
    EXPECT_EQ(std::memcmp(&run.game->world, &paused.world, sizeof paused.world), 0) << "paused: nothing moves";
    EXPECT_EQ(currentFrames(*run.data), 3);
    run.key(kKeyWatchStep);
    EXPECT_EQ(currentFrames(*run.data), 4) << "one frame of the replay";
    run.key(headless::directionKey(*run.game, 3));  // the player takes over: the key is his
    EXPECT_FALSE(watching(*run.data));
    EXPECT_EQ(currentFrames(*run.data), 5);
    EXPECT_EQ(run.data->history.path.back(), 3);
}

// A button of the touch menu asks for an undo while a frame is drawn: the next frame does it.
TEST_F(SessionFlow, AnUndoAskedForDuringAFrameIsTheNextFramesWork) {
    GameRun run(*levels, 2);
    run.intoPlay();
    run.frames("R 2.");
    const Snapshot beforeKey = takeSnapshot(*run.game);
    run.frames("L 3.");
    struct Once {
        int asked = 0;
    } once;
    run.data->afterFrameUser = &once;
    run.data->afterFrame = [](const Game& g, const GameData&, void* user) {
        auto* o = static_cast<Once*>(user);
        if (o->asked++ == 0) requestUndo(const_cast<Game&>(g));
    };
    run.frames(".");  // the frame in which the button is tapped
    run.data->afterFrame = nullptr;
    run.frames(".");  // the undo
    EXPECT_EQ(std::memcmp(&run.game->world, &beforeKey.world, sizeof beforeKey.world), 0);
    EXPECT_EQ(currentMoves(*run.data), 1);
}

namespace {

// A best replay is watched on the water step it was made on, however it is asked for: V in
// play, or the level list's entry.
TEST_F(SessionFlow, ABestReplayIsWatchedOnTheWaterStepItNames) {
    for (int32_t water : {0, 1}) {
        SCOPED_TRACE(water);
        const int32_t level = 10;
        std::vector<ScriptMove> moves;
        std::string error;
        ASSERT_EQ(parseScript("5L D 2L 7R 2D 10L", "test", moves, error), 1) << error;
        const std::string text = replayText(level, "", levelDigest(levels->levels[level]), water, moves);
        ASSERT_EQ(writePlayerFile(replayName(level, true).c_str(), text, error), 1) << error;
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way == 0 ? "V in play" : "from the list");
            GameRun run(*levels, 12);
            run.intoPlay();
            // Make the water's count the other parity than the replay's before it starts.
            run.game->water.stepCounter = water == 0 ? 1 : 2;
            run.game->progress.level = level;
            if (way == 0) {
                run.key(kKeyWatchBest);
            } else {
                // The level list's and the card's way: the session's watchBest.
                ASSERT_EQ(watchBest(*run.game, *run.data, level), 1);
            }
            ASSERT_EQ(run.data->watch.on, 1);
            EXPECT_EQ(run.data->history.startWater, water);
        }
    }
}

}  // namespace

namespace {

// A resume file that asks for more play than a resume can hold (two million frames, a few
// seconds' work at most) is refused with one line, and the level starts afresh.
TEST_F(SessionFlow, AResumeThatAsksForTooMuchPlayStartsTheLevelAfresh) {
    ResumeRecord r;
    r.level = 12;
    r.digest = levelDigest(levels->levels[12]);
    r.inputs = {ScriptRun{static_cast<ScriptMove>(1), 1}, ScriptRun{kMoveWait, 1000000}, ScriptRun{kMoveWait, 1000000},
                ScriptRun{kMoveWait, 1}};
    std::string error;
    ASSERT_EQ(writePlayerFile("resume.txt", resumeText(r), error), 1) << error;
    GameRun run(*levels, 12);
    ASSERT_EQ(hasSavedResume(*run.data, 12), 1);
    testing::internal::CaptureStderr();
    run.intoPlay();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("more play than a resume can hold"), std::string::npos) << err;
    EXPECT_EQ(run.game->progress.level, 12);
    EXPECT_EQ(currentMoves(*run.data), 0) << "afresh";
    EXPECT_LT(currentFrames(*run.data), 5);
}

}  // namespace

namespace {

// When the latest replay is written but the best cannot be (a folder in its place), the one
// line says which file could not be written.
TEST_F(SessionFlow, AReplayThatCannotBeWrittenIsNamed) {
    fs::create_directories(playerFile("replays/10-best.txt") / "in-the-way");
    GameRun run(*levels, 10);
    run.intoPlay();
    // The level's own solution, whatever it is today.
    const std::string source = test::shippedLevelSource(10);
    std::ifstream in(source.substr(0, source.size() - 4) + ".solution");
    const std::string solution((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();
    run.frames(solution);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(levelFinished(*run.game));
    EXPECT_TRUE(fs::is_regular_file(playerFile("replays/10-latest.txt")));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("10-best.txt: a folder stands in its place"), std::string::npos) << err;
    EXPECT_EQ(run.data->replayUnsaved, 1);
}

}  // namespace

#ifndef _WIN32
namespace {

// "Kept as resume.txt.damaged" only when it was: not when the folder does not let the file be
// renamed, and a file the player may not read is no damaged file to move.
TEST_F(SessionFlow, AResumeFileIsSaidToBeKeptAsideOnlyWhenItWas) {
    const fs::path resume = playerFile("resume.txt");
    const fs::path folder = resume.parent_path();
    using fs::perms;
    for (fs::path p = folder; p != dir.parent_path(); p = p.parent_path())
        fs::permissions(p, perms::owner_all | perms::others_read | perms::others_exec);
    struct Case {
        const char* what;
        perms folderPerms, filePerms;
        const char* says;
    };
    const Case cases[] = {
        {"a damaged file in a folder that cannot be written", perms::owner_read | perms::owner_exec | perms::others_read |
                                                                  perms::others_exec,
         perms::owner_read | perms::others_read, "expected \"digest ...\"; the level starts afresh"},
        {"a file the player may not read", perms::all, perms::none, "cannot be read (permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(folder, perms::all);
        std::ofstream(resume, std::ios::binary) << "barrowdeep resume 1\nlevel 4\n\x01\x02";
        fs::permissions(resume, c.filePerms);
        fs::permissions(folder, c.folderPerms);
        const LevelTable& table = *levels;
        const std::string says = c.says;
        const int bad = test::asOrdinaryUser([&] {
            GameRun run(table, 6);
            const std::string told = run.data->toldLine;
            return (told.find(says) == std::string::npos ? 1 : 0) + (told.find("kept as") != std::string::npos ? 2 : 0) +
                   (fs::exists(resume.string() + ".damaged") ? 4 : 0);
        });
        fs::permissions(folder, perms::all);
        EXPECT_EQ(bad, 0);
        EXPECT_TRUE(fs::exists(resume)) << "the file stays where it was";
        fs::remove(resume);
    }
}

}  // namespace
#endif
