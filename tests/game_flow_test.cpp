#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/folder_seam.h"
#include "audio/wave_output.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/level_reload.h"
#include "game/level_set.h"
#include "game/progress.h"
#include "game/window.h"
#include "gfx/graphics_file.h"
#include "platform/headless/clock_events.h"
#include "rules/rules.h"
#include "tests/support/graphics.h"
#include "tests/support/player_folder.h"
#include "tests/support/wav_files.h"
#include "world/datafolder.h"
#include "tests/support/temp_dir.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// Level n is a strip of wall of its own size, so the map in play tells which level started.
void fillLevels(LevelTable& table) {
    for (int n = 0; n < kLevelCount; ++n) {
        LevelRecord& rec = table.levels[n];
        rec.width = 1 + n % 18;
        rec.height = 1 + n / 18;
        for (int i = 0; i < rec.width * rec.height * 3; ++i) rec.cells[i] = i % 3 == 1 ? Wall : Empty;
    }
}

int levelOnMap(const Game& g) { return (g.world.mapHeight - 1) * 18 + (g.world.mapWidth - 1); }

// The real frame loop on the headless clock and events, with a data folder of its own.
class FrameLoop : public ::testing::Test {
protected:
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    fs::path root;

    void SetUp() override {
        headless::reset();
        resetDataFolderForTests();
        root = test::makeTempDir("flow");
        fs::create_directories(root / "Barrowdeep");
        setDataRootOption(root.string().c_str());
        bd::test::usePlayerFolderIn(root);
        fillLevels(data->loaded.levels);
        data->saveProgressOn = 1;
        headless::setTicks(5000);
    }
    void TearDown() override {
        resetDataFolderForTests();
        fs::remove_all(root);
    }

    void open(int32_t highest) { openGame(*game, highest); }
    fs::path progressFile() const { return bd::test::playerFolderIn(root) / "LevelInfo.dat"; }

    int pass() { return framePass(*game, *data); }
    void drain() {
        while (headless::pendingEvents() > 0) ASSERT_EQ(pass(), PassEvent);
    }
    // A key pressed, looked at by one pass of the loop, and released. What that pass did.
    int press(int key) {
        headless::pushKey(EventKind::CodeDown, key);
        drain();
        int result = pass();
        headless::pushKey(EventKind::CodeUp, key);
        drain();
        return result;
    }
    // The clock moves on by ms, then one pass.
    int after(uint32_t ms) {
        headless::advanceTicks(ms);
        return pass();
    }
    // The next timed frame.
    void frame() { ASSERT_EQ(after(101), PassFrame); }

    // From the title into level play of the highest level reached.
    void playFromTitle() {
        ASSERT_EQ(pass(), PassFrame);  // Starting -> title
        ASSERT_EQ(press(kKeyDown), PassIdle);
        frame();  // second screen
        ASSERT_EQ(press(kKeyLeavePicture), PassFrame);
        frame();
        ASSERT_EQ(game->phase, Playing);
    }
};

}  // namespace

TEST_F(FrameLoop, FirstRunWalksFromTitleToLevelZero) {
    open(0);
    EXPECT_EQ(game->phase, Starting);
    EXPECT_EQ(pass(), PassFrame) << "the first frame runs at once";
    EXPECT_EQ(game->phase, Picture);
    EXPECT_EQ(game->pictureIndex, 0);

    // The title waits: no frames, and a tap does not move on.
    EXPECT_EQ(after(5000), PassIdle);
    headless::pushPen(EventKind::PenDown, 100, 100);
    drain();
    EXPECT_EQ(after(200), PassIdle);
    EXPECT_EQ(game->loop.frameCount, 1);
    EXPECT_EQ(game->pictureIndex, 0);

    // A direction key moves on to the second screen without a frame in that pass.
    EXPECT_EQ(press(kKeyLeft), PassIdle);
    EXPECT_EQ(game->pictureIndex, 1);
    EXPECT_EQ(game->loop.frameCount, 1);
    EXPECT_EQ(pass(), PassFrame) << "the second screen is drawn at the next pass";

    // Leaving the picture: its own frame turns Resume into Playing, the next starts level 0.
    EXPECT_EQ(press(kKeyLeavePicture), PassFrame);
    EXPECT_EQ(game->phase, Playing);
    EXPECT_EQ(game->world.mapWidth, 0) << "no level yet";
    frame();
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_EQ(levelOnMap(*game), 0);
    EXPECT_EQ(game->progress.highestLevel, 0);
    EXPECT_FALSE(fs::exists(progressFile())) << "nothing new to save";
}

TEST_F(FrameLoop, LeavingTheSecondScreenResumesAtTheHighestLevel) {
    struct Case {
        int32_t highest;
        int32_t starts;
    };
    for (Case c : {Case{7, 7}, Case{50, 50}, Case{51, 50}}) {
        SetUp();
        open(c.highest);
        playFromTitle();
        EXPECT_EQ(game->progress.level, c.starts) << c.highest;
        EXPECT_EQ(levelOnMap(*game), c.starts) << c.highest;
    }
}

TEST_F(FrameLoop, FinishingALevelStartsTheNextAndSavesIt) {
    open(3);
    playFromTitle();
    ASSERT_EQ(game->progress.level, 3);
    game->progress.advanceRequest = 1;  // the hero stands on the exit
    frame();
    EXPECT_EQ(levelOnMap(*game), 4);
    EXPECT_EQ(game->progress.highestLevel, 4);
    EXPECT_EQ(loadProgress(), 4);
    // Going back and finishing again saves nothing new.
    EXPECT_EQ(press(kKeyPrevLevel), PassFrame) << "a button runs a frame at once";
    EXPECT_EQ(levelOnMap(*game), 3) << "and the level starts in that frame";
    fs::remove(progressFile());
    game->progress.advanceRequest = 1;
    frame();
    EXPECT_EQ(levelOnMap(*game), 4);
    EXPECT_FALSE(fs::exists(progressFile()));
}

TEST_F(FrameLoop, ProgressThatCannotBeSavedIsSaidOnceKeptAndTriedAgain) {
    const std::vector<std::string>& said = headless::linesTold();  // the platform writes them where the player sees them
    char progressPath[kPathMax];
    ASSERT_EQ(userFilePath(progressPath, "LevelInfo.dat"), 1);
    const fs::path file = progressPath;
    auto finishLevel = [&] {
        game->progress.advanceRequest = 1;
        frame();
    };
    open(3);
    playFromTitle();
    fs::create_directories(file / "in-the-way");
    finishLevel();
    finishLevel();
    EXPECT_EQ(game->progress.highestLevel, 5) << "the progress is kept in memory";
    EXPECT_EQ(game->phase, Playing);
    ASSERT_EQ(said.size(), 1u) << "said once, not at every level";
    EXPECT_NE(said[0].find("LevelInfo.dat"), std::string::npos) << said[0];

    // The next level reached saves again once the way is clear.
    fs::remove_all(file);
    finishLevel();
    EXPECT_EQ(loadProgress(), 6);
    EXPECT_EQ(said.size(), 1u);
    // A new failure after a good save is news again.
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
    finishLevel();
    EXPECT_EQ(said.size(), 2u);
}

TEST_F(FrameLoop, LastLevelLeadsToTheEndPictureAndBack) {
    open(50);
    playFromTitle();
    ASSERT_EQ(levelOnMap(*game), 50);
    game->progress.advanceRequest = 1;
    frame();
    EXPECT_EQ(game->phase, Picture);
    EXPECT_EQ(game->pictureIndex, 2);
    EXPECT_EQ(game->progress.level, 51);
    EXPECT_EQ(game->progress.highestLevel, 51);
    EXPECT_EQ(loadProgress(), 51) << "every level done is stored";
    frame();
    EXPECT_EQ(game->phase, Picture) << "the end picture has timed frames";

    // The previous-level key from the end picture plays level 50 again at once.
    EXPECT_EQ(press(kKeyPrevLevel2), PassFrame);
    EXPECT_EQ(game->phase, Playing);
    EXPECT_EQ(game->progress.level, 50);

    // Finished again: the end picture, with nothing saved (51 is not above 51).
    fs::remove(progressFile());
    game->progress.advanceRequest = 1;
    frame();
    EXPECT_EQ(game->pictureIndex, 2);
    EXPECT_FALSE(fs::exists(progressFile()));

    // Leaving it resumes at level 50.
    EXPECT_EQ(press(kKeyLeavePicture), PassFrame);
    frame();
    EXPECT_EQ(game->phase, Playing);
    EXPECT_EQ(game->progress.level, 50);
}

TEST_F(FrameLoop, RequestsMetInOneFrame) {
    open(10);
    playFromTitle();
    // Advance and restart together start the next level once.
    game->progress.advanceRequest = 1;
    game->progress.restartRequest = 1;
    frame();
    EXPECT_EQ(game->progress.level, 11);
    EXPECT_EQ(levelOnMap(*game), 11);
    EXPECT_EQ(game->progress.advanceRequest, 0);
    EXPECT_EQ(game->progress.restartRequest, 0);

    // The exit of level 50 and the restart button in one frame: the end picture, no level.
    game->progress.level = 50;
    game->progress.advanceRequest = 1;
    game->progress.restartRequest = 1;
    frame();
    EXPECT_EQ(game->phase, Picture);
    EXPECT_EQ(game->pictureIndex, 2);
    EXPECT_EQ(levelOnMap(*game), 11) << "no level was started";
    EXPECT_EQ(game->progress.restartRequest, 0);
}

TEST_F(FrameLoop, TimedFramesComeMoreThan100msApart) {
    open(0);
    ASSERT_EQ(pass(), PassFrame);
    ASSERT_EQ(press(kKeyUp), PassIdle);  // past the title wait
    frame();
    // Passes every millisecond for two seconds: frames at 101 ms steps, never closer.
    int frames = 0;
    uint32_t last = 0;
    for (int ms = 1; ms <= 2000; ++ms) {
        int r = after(1);
        if (r == PassFrame) {
            ++frames;
            EXPECT_EQ(static_cast<uint32_t>(ms) - last, 101u) << "at " << ms;
            last = static_cast<uint32_t>(ms);
        } else {
            ASSERT_EQ(r, PassIdle);
            EXPECT_EQ(headless::log().lastWaitMs, 101u - (static_cast<uint32_t>(ms) - last))
                << "the loop rests just until the next frame is due";
        }
    }
    EXPECT_EQ(frames, 19);
}

TEST_F(FrameLoop, ADirectionKeyRunsAFrameAtOnce) {
    open(0);
    playFromTitle();
    EXPECT_EQ(after(30), PassIdle);
    EXPECT_EQ(press(kKeyRight), PassFrame) << "30 ms after a frame";
    EXPECT_EQ(game->hero.directionRequest, 3);
    // The next timed frame counts from the key's frame.
    EXPECT_EQ(after(100), PassIdle);
    EXPECT_EQ(after(1), PassFrame);
    // A refused key runs nothing.
    headless::pushKey(EventKind::CodeDown, kKeyLeft);
    drain();
    EXPECT_EQ(pass(), PassFrame);
    EXPECT_EQ(press(kKeyUp), PassIdle);
}

TEST_F(FrameLoop, TheIntervalSurvivesTheClockWrapping) {
    headless::setTicks(0xFFFFFFC0u);
    open(0);
    playFromTitle();
    headless::setTicks(0xFFFFFFF0u);
    ASSERT_EQ(after(101), PassFrame);  // at 0x55, past the wrap
    EXPECT_EQ(after(100), PassIdle);
    EXPECT_EQ(after(1), PassFrame);
}

TEST_F(FrameLoop, WindowComesToTheFrontEvery16thFrame) {
    open(0);
    playFromTitle();  // 4 frames
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_EQ(game->loop.frameCount, 33);
    EXPECT_EQ(headless::log().bringToFront, 3) << "frames 0, 16 and 32";
}

TEST_F(FrameLoop, FrameSoundsGoToTheMixerAndAreCleared) {
    struct Seen {
        int32_t count = -1;
        int32_t first = 0;
    } seen;
    data->afterFrame = [](const Game& g, const GameData&, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->count = g.sounds.count;
        s->first = g.sounds.count > 0 ? g.sounds.ids[0] : 0;
    };
    data->afterFrameUser = &seen;
    open(0);
    playFromTitle();
    playSound(*game, 9);
    frame();
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.first, 9);
    EXPECT_EQ(game->sounds.count, 0);
}

TEST_F(FrameLoop, KeysBeforeTheFirstFrameAreActedOn) {
    open(0);
    headless::pushKey(EventKind::CodeDown, kKeyDown);
    headless::pushKey(EventKind::CodeDown, kKeyRestart);
    drain();
    EXPECT_EQ(pass(), PassFrame);  // the direction: a frame at once, the first one anyway
    EXPECT_EQ(game->phase, Picture);
    EXPECT_EQ(pass(), PassIdle);   // the restart button in the title wait moves on
    EXPECT_EQ(game->pictureIndex, 1);
}

TEST_F(FrameLoop, ExitKeyShutsDownOnceAndEndsTheLoop) {
    open(0);
    playFromTitle();
    headless::pushKey(EventKind::CodeDown, kExitKey);
    EXPECT_EQ(pass(), PassEvent);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(headless::log().inputClosed, 1);
    EXPECT_EQ(headless::log().displayClosed, 1);
    EXPECT_EQ(headless::log().quitPosted, 1);
    // A key-up that comes before the quit event does not run it again.
    gameWindowEvent(*game, *data, PlatformEvent{EventKind::CodeUp, kExitKey, 0, 0});
    EXPECT_EQ(headless::log().quitPosted, 1);
    EXPECT_EQ(runFrameLoop(*game, *data), 0);
    EXPECT_EQ(headless::log().exitCode, 0);
}

TEST_F(FrameLoop, ExitButtonEndsTheGameAtThePenUp) {
    open(0);
    playFromTitle();
    headless::pushPen(EventKind::PenDown, 10, 10);  // opens the menu
    drain();
    frame();
    headless::pushPen(EventKind::PenDown, 239 - 200, 150);  // row 200, column 150: exit
    drain();
    frame();
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(headless::log().quitPosted, 0) << "the quit sequence waits for the next message";
    headless::pushPen(EventKind::PenUp, 0, 0);
    EXPECT_EQ(pass(), PassEvent);
    EXPECT_EQ(headless::log().quitPosted, 1);
    EXPECT_EQ(pass(), PassQuit);
}

namespace {

void writeFileBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> levelFileBytes() {
    std::vector<uint8_t> b;
    auto int32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    int32(kLevelCount);
    for (int n = 0; n < kLevelCount; ++n) {
        int32(2);
        int32(1);
        for (int i = 0; i < 6; ++i) b.push_back(i % 3 == 1 ? Wall : Empty);
    }
    return b;
}

}  // namespace

TEST(InitGame, LoadsSoundsLevelsPicturesAndProgressInThatOrder) {
    // TooWide: the pictures load, but a sprite too wide for the screen raised the quit request.
    enum Missing { None, ASound, Levels, Pictures, TooWide };
    for (Missing missing : {None, ASound, Levels, Pictures, TooWide}) {
        resetDataFolderForTests();
        headless::reset();
        std::string root = bd::testing::soundDataRoot("init_game", missing == ASound ? std::vector<int>{5} : std::vector<int>{});
        fs::path folder = fs::path(root) / "Barrowdeep";
        setDataRootOption(root.c_str());
        bd::test::usePlayerFolderIn(root);
        if (missing != Levels) writeFileBytes(folder / "MapData.dat", levelFileBytes());
        if (missing != Pictures) {
            std::vector<uint8_t> file;
            std::string error;
            ASSERT_TRUE(buildGraphicsFile(*test::standardSources(), file, error)) << error;
            if (missing == TooWide) {
                // Type 0's 21 x 21 image read as one row of 441 pixels.
                std::vector<uint8_t> layout;
                ASSERT_TRUE(buildUnpackedGraphics(*test::standardSources(), layout, error)) << error;
                for (int i = 0; i < 4; ++i) layout[8 + i] = static_cast<uint8_t>(441u >> (8 * i));
                for (int i = 0; i < 4; ++i) layout[12 + i] = static_cast<uint8_t>(i == 0 ? 1 : 0);
                file = test::graphicsFileFromUnpacked(layout);
            }
            writeFileBytes(folder / "GrDataC.dat", file);
        }
        saveProgress(7);

        auto game = std::make_unique<Game>();
        auto data = std::make_unique<GameData>();
        game->phase = Playing;
        game->world.mapWidth = 5;
        data->loaded.levels.levels[0].width = 99;  // untouched unless the level file is read
        int started = initGame(*game, *data);
        EXPECT_EQ(started, missing == None ? 1 : 0) << missing;
        EXPECT_EQ(data->loaded.levels.levels[0].width == 99, missing == ASound || missing == Levels)
            << "levels come after sounds";
        EXPECT_EQ(data->loaded.sprites.pictures[0].pixels != nullptr, missing == None || missing == TooWide)
            << "pictures come after levels";
        EXPECT_EQ(quitRequested, missing == TooWide ? 1 : 0);
        if (started) {
            EXPECT_EQ(game->phase, Starting);
            EXPECT_EQ(game->pictureIndex, 0);
            EXPECT_EQ(game->progress.highestLevel, 7);
            EXPECT_EQ(game->progress.level, 0);
            EXPECT_EQ(game->world.mapWidth, 0) << "no map before the first level";
        } else {
            EXPECT_EQ(game->phase, Playing) << "a failed start sets nothing up";
        }
        shutdownAudio();
        freeSpriteBank(data->loaded.sprites);
    }
    resetDataFolderForTests();
}

TEST(InitGame, AnEmptyDataFolderDoesNotStart) {
    resetDataFolderForTests();
    test::TempDir temp("flow-init");
    const fs::path root = temp.path;
    fs::create_directories(root / "Barrowdeep");
    setDataRootOption(root.string().c_str());
    auto game = std::make_unique<Game>();
    auto data = std::make_unique<GameData>();
    game->phase = Playing;
    EXPECT_EQ(initGame(*game, *data), 0);
    EXPECT_EQ(game->phase, Playing) << "a failed start sets nothing up";
    resetDataFolderForTests();
}

TEST(HeadlessEvents, TheQueueKeepsItsOrderWhenItWrapsAround) {
    // Rounds of 200 events run the queue's head round its 256 places several times.
    headless::reset();
    int32_t next = 0, expect = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 200; ++i) ASSERT_EQ(headless::pushKey(EventKind::CodeDown, next++), 1);
        PlatformEvent e{};
        while (platformPollEvent(e)) ASSERT_EQ(e.key, expect++);
    }
    EXPECT_EQ(expect, 1000);
    // Full at 256: the next is refused until one is taken.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(headless::pushKey(EventKind::CodeUp, i), 1);
    EXPECT_EQ(headless::pushKey(EventKind::CodeUp, 999), 0);
    PlatformEvent e{};
    ASSERT_EQ(platformPollEvent(e), 1);
    EXPECT_EQ(e.key, 0);
    EXPECT_EQ(headless::pushKey(EventKind::CodeUp, 256), 1);
    for (int i = 1; i <= 256; ++i) {
        ASSERT_EQ(platformPollEvent(e), 1);
        ASSERT_EQ(e.key, i);
    }
    EXPECT_EQ(platformPollEvent(e), 0);
    headless::reset();
}

// A set of the player's own (--levels): its levels in the order of their names, the one that
// does not load left out, the end picture after its last level, and its progress in its own
// folder, never in the main set's LevelInfo.dat.
TEST_F(FrameLoop, AnOwnSetEndsAfterItsLastLevelAndKeepsItsProgressApart) {
    const fs::path folder = root / "my-levels";
    fs::create_directories(folder);
    const char* room = "title: Room\nnote: Walk out.\nmiddle:\n#####\n#>..E\n#####\n";
    std::ofstream(folder / "a.txt") << room;
    std::ofstream(folder / "b-broken.txt") << "title: T\nnote: N\nmiddle:\n#>E\n##\n";
    std::ofstream(folder / "c.txt") << "title: Wide\nnote: Walk out.\nmiddle:\n#######\n#>....E\n#######\n";
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(folder.string().c_str(), set, error)) << error;
    ASSERT_TRUE(setPlayerFilesSubfolder(levelSetSubfolder(set).c_str()));
    data->loaded.ownSet = &set;
    data->loaded.levelCount = levelSetTable(set, data->loaded.levels);
    ASSERT_EQ(data->loaded.levelCount, 2);

    open(loadProgress());
    playFromTitle();
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_EQ(game->world.mapWidth, 5);
    game->progress.advanceRequest = 1;
    frame();
    EXPECT_EQ(game->progress.level, 1);
    EXPECT_EQ(game->world.mapWidth, 7) << "the broken source is left out, the next one plays";
    game->progress.advanceRequest = 1;
    frame();
    EXPECT_EQ(game->phase, Picture);
    EXPECT_EQ(game->pictureIndex, 2) << "the end picture after the set's last level";
    EXPECT_EQ(game->progress.highestLevel, 2);
    EXPECT_EQ(loadProgress(), 2);
    EXPECT_TRUE(fs::exists(bd::test::playerFolderIn(root) / "sets" / set.digest / "LevelInfo.dat"));
    EXPECT_FALSE(fs::exists(progressFile())) << "the main set's progress is never touched";
    ASSERT_TRUE(setPlayerFilesSubfolder(nullptr));
    EXPECT_EQ(loadProgress(), 0);
}

// The live reload of a set of the player's own: the level in play starts afresh with its new
// map (and forgets the old attempt), a source that breaks keeps the level playing as it was and
// says why, and a source new before it keeps the player on the same level by name.
TEST_F(FrameLoop, AReloadedSetStartsTheChangedLevelAfreshAndKeepsThePlayersPlaceByName) {
    const fs::path folder = root / "my-levels";
    fs::create_directories(folder);
    const char* room = "title: Room\nnote: Walk out.\nmiddle:\n#####\n#>..E\n#####\n";
    const char* wide = "title: Wide\nnote: Walk out.\nmiddle:\n#######\n#>....E\n#######\n";
    const char* tall = "title: Tall\nnote: Walk out.\nmiddle:\n###\n#E#\n#.#\n#>#\n###\n";
    std::ofstream(folder / "b.txt") << room;
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(folder.string().c_str(), set, error)) << error;
    ASSERT_TRUE(setPlayerFilesSubfolder(levelSetSubfolder(set).c_str()));
    data->loaded.ownSet = &set;
    data->loaded.levelCount = levelSetTable(set, data->loaded.levels);
    LevelTexts texts{};
    open(0);
    playFromTitle();
    ASSERT_EQ(game->world.mapWidth, 5);
    press(kKeyRight);
    frame();
    ASSERT_TRUE(historyActive(data->history));
    const size_t stepsBefore = data->history.log.size();
    ASSERT_GT(stepsBefore, 0u);

    EXPECT_EQ(reloadOwnSet(*game, *data, set, &texts), 0) << "nothing changed";
    std::ofstream(folder / "b.txt") << wide;
    EXPECT_EQ(reloadOwnSet(*game, *data, set, &texts), 1);
    frame();
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_EQ(game->world.mapWidth, 7) << "the level in play starts with its new map";
    EXPECT_STREQ(texts.title[0], "Wide");
    EXPECT_LT(data->history.log.size(), stepsBefore) << "a fresh attempt, not a restart to undo into the old map";
    EXPECT_NE(std::string(data->toldLine).find("b.txt: reloaded"), std::string::npos) << data->toldLine;

    std::ofstream(folder / "b.txt") << "title: T\nnote: N\nmiddle:\n####\n#>E\n####\n";
    EXPECT_EQ(reloadOwnSet(*game, *data, set, &texts), 0);
    frame();
    EXPECT_EQ(game->world.mapWidth, 7) << "the last good version plays on";
    EXPECT_NE(std::string(data->toldLine).find("b.txt:5: ragged row"), std::string::npos) << data->toldLine;

    std::ofstream(folder / "a.txt") << tall;
    EXPECT_EQ(reloadOwnSet(*game, *data, set, &texts), 1);
    frame();
    EXPECT_EQ(data->loaded.levelCount, 2);
    EXPECT_EQ(game->progress.level, 1) << "still on b.txt, now the second level";
    EXPECT_EQ(game->world.mapWidth, 7);
    EXPECT_STREQ(texts.title[0], "Tall");
    ASSERT_TRUE(setPlayerFilesSubfolder(nullptr));
}
