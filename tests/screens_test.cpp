// The player's screens, driven through the real frame loop on the headless platform: what they
// draw where it matters, what they do with keys, and that the handheld's keys alone still play
// exactly as without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include <filesystem>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/folder_seam.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/level_set.h"
#include "game/hints.h"
#include "game/language.h"
#include "game/level_text.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/text.h"
#include "game/screens/screen.h"
#include "game/window.h"
#include "gfx/compose.h"
#include "gfx/graphics_file.h"
#include "platform/headless/clock_events.h"
#include "platform/headless/script.h"
#include "tests/support/graphics.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_map.h"
#include "world/datafolder.h"
#include "world/level.h"

using namespace bd;

namespace {

// Every level one small room: two steps right from the hero to the way out.
const char kRoom[] = R"(
title: Room
note: x
ground:
______
______
______
middle:
######
#>...#
######
top:
......
...x..
......
)";

// A level larger than the screen, for the whole map.
const char kHall[] = R"(
title: Hall
note: x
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
##################
#>...............#
#................#
#................#
#................#
#................#
#................#
#................#
#................#
#................#
#................#
#...............E#
##################
)";

constexpr int kHallLevel = 7;

struct Screened : ::testing::Test {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    std::unique_ptr<Screens> screens = std::make_unique<Screens>();
    std::unique_ptr<LevelTexts> texts = std::make_unique<LevelTexts>();
    test::OwnedBank bank;
    Settings settings{};
    int changes = 0;

    void SetUp() override {
        headless::reset();
        headless::setTicks(1000);
        const LevelTable room = test::tableFromText(test::dedent(kRoom));
        const LevelTable hall = test::tableFromText(test::dedent(kHall));
        for (int n = 0; n < kLevelCount; ++n) data->loaded.levels.levels[n] = n == kHallLevel ? hall.levels[0] : room.levels[0];
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(buildGraphicsFile(*test::standardSources(), file, error)) << error;
        ASSERT_EQ(loadSpriteBankFromBytes(bank.bank, file.data(), file.size()), 1);
        data->loaded.sprites = bank.bank;
        data->writeDisplay = selectDisplayWriter();
        const std::string text =
            "00\tFirst steps\tWalk to the door.\n03\tKey and lock\tPush the key into the lock.\n"
            "12\tPlaying with fire\tMind the flames.\n13\tLocked away\tNot yet.\n";
        char why[100];
        ASSERT_TRUE(parseLevelTexts(text.data(), text.size(), *texts, why, sizeof why)) << why;
        defaultSettings(settings);
        resetScreens(*screens);
        screens->texts = texts.get();
        screens->settings = &settings;
        screens->settingsUser = this;
        screens->settingsChanged = [](void* user) { ++static_cast<Screened*>(user)->changes; };
        data->screens = screens.get();
        enableTextLog(1);
    }
    void TearDown() override {
        enableTextLog(0);
        data->loaded.sprites = SpriteBank{};  // the bank's owner gives it back
    }

    int pass() { return framePass(*game, *data); }
    void drain() {
        while (headless::pendingEvents() > 0) pass();
    }
    // One code pressed, seen by a pass, released.
    void press(int code) {
        clearTextLog();
        headless::pushKey(EventKind::CodeDown, code);
        drain();
        pass();
        headless::pushKey(EventKind::CodeUp, code);
        drain();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clearTextLog();
            headless::runScriptMove(*game, *data, static_cast<ScriptMove>(moveOfLetter('.')));
        }
    }
    // A tap at landscape (u, v), as the stylus reports it on the portrait screen, seen by a frame.
    void tap(int32_t u, int32_t v) {
        headless::pushPen(EventKind::PenDown, 239 - v, u);
        drain();
        frames(1);
        headless::pushPen(EventKind::PenUp, 0, 0);
        drain();
    }
    void walk(char letter) {
        clearTextLog();
        headless::runScriptMove(*game, *data, static_cast<ScriptMove>(moveOfLetter(letter)));
    }
    // A game past the title, in level `n`, reached `highest`.
    void playLevel(int32_t n, int32_t highest) {
        openGame(*game, highest);
        frames(1);
        game->progress.level = n - 1;
        game->progress.advanceRequest = 1;
        game->phase = Playing;
        frames(1);
        ASSERT_EQ(game->progress.level, n);
    }
    // The game's session, its player's files in `home`.
    void withSession(const test::TempDir& home) {
        resetDataFolderForTests();
#ifdef _WIN32
        std::filesystem::create_directories(home.path / "Barrowdeep");  // Windows keeps them in the data folder
        setDataRootOption(home.path.string().c_str());
#else
        setenv("XDG_DATA_HOME", home.path.c_str(), 1);
#endif
        connectSession(*screens, *data);
        data->saveProgressOn = 1;
    }
    // The frames as they go to the screen, from now on (cleared after, as the display writers do).
    const BackBuffer& catchShownFrames() {
        static BackBuffer shown;
        data->writeDisplay = [](const Game&, BackBuffer& back) {
            shown = back;
            std::memset(back.pixels, 0, sizeof back.pixels);
        };
        return shown;
    }
    int32_t movesOf() const { return attemptMoves(*data); }
    int64_t clock() const { return attemptTime(*data); }
    std::string drawnAt(int32_t y0, int32_t y1) const {
        std::string all;
        for (int32_t i = 0; i < textLogCount(); ++i)
            if (textLogEntry(i).y >= y0 && textLogEntry(i).y < y1) all += std::string(textLogEntry(i).text) + "|";
        return all;
    }
};

TEST_F(Screened, TheLevelListShowsTitlesMarksAndLocks) {
    playLevel(3, 12);
    screens->results[3] = LevelResult{1, 23, 415, 0};
    press(kKeyLevelList);
    ASSERT_EQ(screens->open, ScreenLevelList);
    // The level in play is chosen; its row holds number, title, best moves and time, and a check.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("Key and lock", &x, &y));
    const std::string row = drawnAt(y, y + 1);
    EXPECT_NE(row.find("03|"), std::string::npos) << row;
    EXPECT_NE(row.find("|23|"), std::string::npos) << row;
    EXPECT_NE(row.find("0:41"), std::string::npos) << row;
    EXPECT_NE(row.find(kMarkCheck), std::string::npos) << row;
    // Level 12 is the one to play next, 13 is locked: neither has a check.
    press(kKeyNextLevel);
    ASSERT_TRUE(findDrawnText("Playing with fire", &x, &y));
    EXPECT_EQ(drawnAt(y, y + 1).find(kMarkCheck), std::string::npos) << drawnAt(y, y + 1);
    EXPECT_NE(drawnAt(y, y + 1).find(kMarkRight), std::string::npos) << drawnAt(y, y + 1);
    ASSERT_TRUE(findDrawnText("Locked away", &x, &y));
    EXPECT_EQ(drawnAt(y, y + 1).find(kMarkCheck), std::string::npos) << drawnAt(y, y + 1);
    // The world stands still behind the list.
    const int32_t frame = game->loop.frameCount;
    frames(5);
    EXPECT_EQ(game->loop.frameCount, frame);
    // A locked level cannot be chosen; the highest reached can.
    screens->selected = 13;
    press(kKeyLeavePicture);
    EXPECT_EQ(screens->open, ScreenLevelList);
    screens->selected = 12;
    press(kKeyLeavePicture);
    EXPECT_EQ(screens->open, ScreenNone);
    frames(1);
    EXPECT_EQ(game->progress.level, 12);
    EXPECT_EQ(game->phase, Playing);
}

TEST_F(Screened, TheListOpensOnTheTitleAndStartsTheChosenLevel) {
    openGame(*game, 5);
    frames(1);
    ASSERT_EQ(game->phase, Picture);
    press(kKeyLevelList);
    ASSERT_EQ(screens->open, ScreenLevelList);
    EXPECT_TRUE(findDrawnText("First steps"));
    // Up twice from the highest reached, and in.
    press(39);
    press(39);
    press(kKeyLeavePicture);
    frames(2);
    EXPECT_EQ(game->phase, Playing);
    EXPECT_EQ(game->progress.level, 3);
    // Its title and note show as it starts.
    playLevel(3, 5);
    EXPECT_TRUE(findDrawnText("Push the key into the lock."));
    EXPECT_TRUE(findDrawnText("Key and lock"));
}

TEST_F(Screened, TheNoteGoesWithAnyKeyAndComesBackWithI) {
    playLevel(0, 0);
    frames(1);
    EXPECT_TRUE(findDrawnText("Walk to the door."));
    // Level 0 teaches its keys, as the settings have them, undo among them.
    EXPECT_TRUE(findDrawnText("WASD"));
    EXPECT_TRUE(findDrawnText("U or Z undoes"));
    EXPECT_TRUE(findDrawnText("any key: close"));
    // Played by taps and buttons, it speaks of those.
    headless::pushEvent(PlatformEvent{EventKind::ButtonDown, PadDown, 0, 0});
    drain();
    headless::pushEvent(PlatformEvent{EventKind::ButtonUp, PadDown, 0, 0});
    drain();
    screens->captionFrames = kCaptionFrames;
    frames(1);
    EXPECT_TRUE(findDrawnText("Tap the picture for the menu"));
    EXPECT_FALSE(findDrawnText("WASD"));
    EXPECT_TRUE(findDrawnText("a tap or a button: close"));
    walk('U');  // into the wall: the key still goes to the game, and the note goes
    frames(1);
    EXPECT_FALSE(findDrawnText("Walk to the door."));
    press(kKeyInfo);
    frames(1);
    EXPECT_TRUE(findDrawnText("Walk to the door."));
    // It fades by itself.
    frames(kCaptionFrames + 1);
    EXPECT_FALSE(findDrawnText("Walk to the door."));
}

// Levels 1 and 2 go on teaching the controls as they become useful (restart, then redo), in
// keys as the settings have them or, played by taps, in the menu's words; later levels do not.
TEST_F(Screened, TheFirstLevelsTeachRestartAndRedoInThePlayersOwnInput) {
    struct Case {
        int32_t level;
        const char* byKeys;
        const char* byTouch;
    };
    const Case cases[] = {
        {1, "R or Backspace starts the level again", "Restart starts the level again"},
        {2, "U or Z undoes as many moves", "Undo takes back one move at each tap"},
        {3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        screens->byTouch = 0;
        playLevel(c.level, 5);
        screens->captionFrames = kCaptionFrames;
        frames(1);
        if (c.byKeys != nullptr) EXPECT_TRUE(findDrawnText(c.byKeys));
        else EXPECT_FALSE(findDrawnText("Keys:"));
        screens->byTouch = 1;
        screens->captionFrames = kCaptionFrames;
        frames(1);
        if (c.byTouch != nullptr) EXPECT_TRUE(findDrawnText(c.byTouch));
        else EXPECT_FALSE(findDrawnText("Undo"));
        EXPECT_FALSE(findDrawnText("Keys:")) << "played by taps, the line speaks of no keys";
    }
}

// What went wrong with the player's files is shown over the play, beside the note, and goes.
TEST_F(Screened, ALineToldToThePlayerShowsOverThePlayForAWhile) {
    const std::vector<std::string>& said = headless::linesTold();  // the platform writes them where the player sees them
    playLevel(0, 0);
    tellPlayer(*data, "resume.txt:3: expected a move; the level starts afresh");
    ASSERT_EQ(said.size(), 1u) << "the platform hears it once";
    frames(1);
    EXPECT_TRUE(findDrawnText("the level starts afresh"));
    EXPECT_TRUE(findDrawnText("Walk to the door.")) << "the note stays";
    frames(kToldFrames);
    EXPECT_FALSE(findDrawnText("the level starts afresh"));
    EXPECT_EQ(said.size(), 1u);
    // A line that quotes a file's control bytes (a name, a token) shows them escaped.
    tellPlayer(*data, "/home/p/\x1b]0;x\x07/resume.txt is a FIFO, not a file");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "/home/p/\\x1b]0;x\\x07/resume.txt is a FIFO, not a file");
    EXPECT_EQ(std::string(data->toldLine), said[1]);
}

TEST_F(Screened, TheStatusStripShowsTheMovesOfTheHistoryAfterAnUndo) {
    connectSession(*screens, *data);
    playLevel(0, 0);
    walk('R');
    walk('L');
    frames(10);
    EXPECT_TRUE(findDrawnText("2 moves"));
    press(kKeyUndo);
    frames(1);
    EXPECT_TRUE(findDrawnText("1 move "));
    press(kKeyRedo);
    frames(1);
    EXPECT_TRUE(findDrawnText("2 moves"));
    // The touch menu's Undo does the same.
    for (int32_t v : {120, 116}) {
        headless::pushPen(EventKind::PenDown, 239 - v, 117);  // the menu, then its Undo
        drain();
        frames(1);
        headless::pushPen(EventKind::PenUp, 0, 0);
        drain();
    }
    frames(2);
    EXPECT_TRUE(findDrawnText("1 move "));
    // Never over the hero: he stands in the small room in the middle of the screen.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("1 move ", &x, &y));
    EXPECT_TRUE(y < 20 || y > 220) << y;
}

// With the hero in the top-left corner of the screen the moves and time go to another corner;
// they never vanish.
TEST_F(Screened, TheStatusStripFindsAnotherCornerWhenTheFirstIsTaken) {
    std::string corner = test::dedent(kHall);
    const size_t middle = corner.find("middle:\n") + 8;
    corner.replace(corner.find('>'), 1, ".");
    corner[middle] = '>';  // the hero in the map's top-left cell
    data->loaded.levels.levels[kHallLevel] = test::tableFromText(corner).levels[0];
    connectSession(*screens, *data);
    playLevel(kHallLevel, kHallLevel);
    frames(30);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("0 moves", &x, &y)) << "the strip is shown";
    EXPECT_FALSE(x < 100 && y < 30) << "not over the hero in the top-left corner: " << x << "," << y;
}

// The screens name the keys as the player bound them, not the defaults.
TEST_F(Screened, TheScreensNameThePlayersKeys) {
    ASSERT_EQ(bindKey(settings, ActPrevLevel, 0, 'Q'), 1);
    ASSERT_EQ(bindKey(settings, ActGoOn, 0, 'G'), 1);
    ASSERT_EQ(bindKey(settings, ActHelp, 0, 'J'), 1);
    playLevel(0, 3);
    walk('R');
    walk('R');  // out: the card
    frames(2);
    ASSERT_TRUE(findDrawnText("Level 0 done"));
    EXPECT_TRUE(findDrawnText("G or any key"));
    EXPECT_TRUE(findDrawnText("Q"));
    EXPECT_FALSE(findDrawnText("Enter or any key"));
}

TEST_F(Screened, TheListAndTheCardShowWhatTheSessionKeeps) {
    // The player's files in a folder of this test's own.
    test::TempDir home("screens-home");
    withSession(home);
    playLevel(0, 3);
    walk('R');
    walk('R');  // out: the best replay is written
    frames(2);
    ASSERT_TRUE(findDrawnText("Level 0 done"));
    EXPECT_TRUE(findDrawnText("New best!"));
    // From the card: the best replay plays back.
    press(kKeyWatch);
    EXPECT_EQ(data->watch.on, 1);
    frames(1);
    EXPECT_EQ(game->progress.level, 0);
    // The list: level 0 with its best from the file, level 2 with the game left in the middle.
    data->resumeLoaded = 1;
    data->resume.level = 2;
    resetScreens(*screens);
    press(kKeyLevelList);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("First steps", &x, &y));
    EXPECT_NE(drawnAt(y, y + 1).find("|2|"), std::string::npos) << drawnAt(y, y + 1);
    ASSERT_TRUE(findDrawnText("saved game", &x, &y));
    const std::string row = drawnAt(y, y + 1);
    EXPECT_NE(row.find("02|"), std::string::npos) << row;
#ifndef _WIN32
    unsetenv("XDG_DATA_HOME");
#endif
    resetDataFolderForTests();
}

// The moves and time of a finish as a player counts them, the same on the card, in the list, as
// the best result and in the replay's file: from the last restart, keys that move nothing left
// out, the clock from the first key, standing still under the note, never turned back by undo.
TEST_F(Screened, TheCardTheListTheBestAndTheReplayCountAlike) {
    test::TempDir home("screens-count");
    withSession(home);
    playLevel(0, 3);
    frames(20);             // reading the note: no time
    walk('R');
    walk('L');
    walk('X');              // restart: a new attempt
    EXPECT_EQ(movesOf(), 0);
    EXPECT_EQ(clock(), 0);
    frames(5);              // no time before the first key
    walk('U');              // into the wall: no move, but the clock starts
    EXPECT_EQ(movesOf(), 0);
    walk('R');
    walk('L');
    EXPECT_EQ(movesOf(), 2);
    const int64_t beforeUndo = clock();
    walk('Z');              // undo: one move back, the clock goes on
    EXPECT_EQ(movesOf(), 1);
    EXPECT_EQ(clock(), beforeUndo + 1);
    press(kKeyInfo);        // the note again: the clock stands still under it
    const int64_t underNote = clock();
    frames(10);
    EXPECT_EQ(clock(), underNote);
    walk('D');              // into the wall again: a key puts the note away
    frames(25);
    walk('R');              // out
    frames(2);
    ASSERT_TRUE(findDrawnText("Level 0 done"));
    const int32_t moves = screens->cardMoves, time = screens->cardFrames;
    EXPECT_EQ(moves, 2);
    EXPECT_GE(time, 30);
    char shown[16];
    formatTime(time, shown, sizeof shown);
    EXPECT_TRUE(findDrawnText((std::to_string(moves) + " moves   " + shown).c_str()));
    // The best, the replay's header and the list.
    int64_t bestTime = 0, bestMoves = 0;
    ASSERT_EQ(bestReplay(*data, 0, bestTime, bestMoves, nullptr), 1);
    EXPECT_EQ(bestMoves, moves);
    EXPECT_EQ(bestTime, time);
    std::string text, error;
    ASSERT_TRUE(readPlayerFile(replayName(0, true).c_str(), 1 << 20, text, error)) << error;
    EXPECT_NE(text.find("# moves " + std::to_string(moves) + " time " + std::to_string(time) + "\n"), std::string::npos) << text;
    resetScreens(*screens);
    press(kKeyLevelList);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("First steps", &x, &y));
    EXPECT_NE(drawnAt(y, y + 1).find("|" + std::to_string(moves) + "|" + shown + "|"), std::string::npos) << drawnAt(y, y + 1);
#ifndef _WIN32
    unsetenv("XDG_DATA_HOME");
#endif
    resetDataFolderForTests();
}

#ifndef _WIN32
// A replay that cannot be written (a file where the replays folder should be) is said once; the
// card neither claims it was kept nor offers to watch what is not there.
// The pause menu's export writes the player's files into one file in the per-user folder and
// says where; its import brings that file's files back in (and a missing file is said, not
// silently passed over).
TEST_F(Screened, ThePauseMenuExportsAndImportsThePlayersFiles) {
    test::TempDir home("screens-export");
    resetDataFolderForTests();
    setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    char folder[kPathMax];
    getUserFolder(folder);
    ASSERT_NE(folder[0], '\0');
    const std::string settingsFile = std::string(folder) + "settings.txt";
    std::ofstream(settingsFile) << "volume 4\n";
    connectSession(*screens, *data);
    playLevel(0, 3);
    press(kKeyBack);  // the level's note closes first
    auto choose = [&](int entry) {
        press(kKeyBack);  // the pause menu
        ASSERT_EQ(screens->open, ScreenPause);
        for (int i = 0; i < entry; ++i) press(37);
        press(kKeyLeavePicture);
        EXPECT_EQ(screens->open, ScreenNone);
    };
    testing::internal::CaptureStderr();
    choose(5);  // Import my files: there is nothing to import yet
    EXPECT_NE(std::string(data->toldLine).find("nothing to import"), std::string::npos) << data->toldLine;
    choose(4);  // Export my files
    const std::string archive = std::string(folder) + "player-files.txt";
    EXPECT_NE(std::string(data->toldLine).find("exported to " + archive), std::string::npos) << data->toldLine;
    std::ifstream in(archive);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("file settings.txt"), std::string::npos) << text;
    std::ofstream(settingsFile) << "volume 9\n";
    choose(5);  // Import my files: the exported settings come back
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string(data->toldLine).find("imported from " + archive), std::string::npos) << data->toldLine;
    std::ifstream again(settingsFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), "volume 4\n");
    unsetenv("XDG_DATA_HOME");
    resetDataFolderForTests();
}

TEST_F(Screened, TheCardOffersNoReplayThatCouldNotBeWritten) {
    test::TempDir home("screens-home");
    resetDataFolderForTests();
    setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    char folder[kPathMax];
    getUserFolder(folder);
    ASSERT_NE(folder[0], '\0');
    std::ofstream(std::string(folder) + "replays") << "a file in the folder's place";
    connectSession(*screens, *data);
    data->saveProgressOn = 1;
    playLevel(0, 3);
    testing::internal::CaptureStderr();
    walk('R');
    walk('R');  // out: the replays cannot be written
    frames(2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("replays is a file, not a folder"), std::string::npos) << err;
    ASSERT_TRUE(findDrawnText("Level 0 done"));
    EXPECT_FALSE(findDrawnText("New best!"));
    EXPECT_TRUE(findDrawnText("New best, but it could not be kept"));
    EXPECT_FALSE(findDrawnText("watch the replay"));
    press(kKeyWatch);
    EXPECT_EQ(data->watch.on, 0) << "V offers nothing";
    unsetenv("XDG_DATA_HOME");
    resetDataFolderForTests();
}
#endif

TEST_F(Screened, TheCardShowsOverTheNextLevelAndKeysStillAct) {
    playLevel(0, 0);
    walk('R');
    walk('R');  // onto the way out
    frames(2);
    ASSERT_EQ(game->progress.level, 1);
    ASSERT_EQ(screens->card, 1);
    EXPECT_TRUE(findDrawnText("Level 0 done"));
    EXPECT_TRUE(findDrawnText("2 moves"));
    EXPECT_TRUE(findDrawnText("New best!"));
    EXPECT_EQ(screens->results[0].bestMoves, 2);
    // The previous-level key plays it again, as it always did; the card goes.
    press(kKeyPrevLevel);
    frames(1);
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_EQ(screens->card, 0);
    // A slower finish is no new best; the best stays.
    walk('L');
    walk('R');
    walk('R');
    walk('R');
    frames(2);
    EXPECT_TRUE(findDrawnText("Level 0 done"));
    EXPECT_FALSE(findDrawnText("New best!"));
    EXPECT_EQ(screens->results[0].bestMoves, 2);
    EXPECT_TRUE(findDrawnText("Enter or any key"));
    // To a player who plays by taps its rows say where to tap.
    screens->byTouch = 1;
    frames(1);
    EXPECT_TRUE(findDrawnText("a tap or a button"));
    EXPECT_TRUE(findDrawnText("tap here"));
    EXPECT_FALSE(findDrawnText("any key"));
    screens->byTouch = 0;
    // Any key puts it away and still does its work: here it moves the hero of level 1.
    walk('R');
    EXPECT_EQ(screens->card, 0);
    frames(1);
    EXPECT_TRUE(isAnyHero(game->world.map[mapIndex(2, 1, kMiddle)]));
}

TEST_F(Screened, PauseAndLostFocusStopTheWorld) {
    playLevel(0, 0);
    press(kKeyPause);
    ASSERT_EQ(screens->open, ScreenPause);
    EXPECT_TRUE(findDrawnText("Paused"));
    const auto before = std::make_unique<Game>(*game);
    walk('R');
    frames(3);
    EXPECT_EQ(game->loop.frameCount, before->loop.frameCount);
    EXPECT_EQ(std::memcmp(game->world.map, before->world.map, sizeof game->world.map), 0);
    press(kKeyPause);
    EXPECT_EQ(screens->open, ScreenNone);
    frames(1);
    EXPECT_GT(game->loop.frameCount, before->loop.frameCount);
    // The window losing the focus pauses too.
    headless::pushEvent(PlatformEvent{EventKind::FocusLost, 0, 0, 0});
    drain();
    EXPECT_EQ(screens->open, ScreenPause);
    // Its entries: the second opens the level list.
    press(37);
    press(kKeyLeavePicture);
    EXPECT_EQ(screens->open, ScreenLevelList);
}

// Escape goes back one step at a time: the note, then the pause menu; a screen opened from the
// pause menu back to it, then to play; the key a setting waits for; the touch menu. Only the
// pause menu's Quit ends the game.
TEST_F(Screened, EscapeGoesBackAndPausesButNeverQuitsAtOnce) {
    playLevel(0, 0);
    ASSERT_GT(screens->captionFrames, 0);
    press(kKeyBack);
    EXPECT_EQ(screens->captionFrames, 0);
    EXPECT_EQ(screens->open, ScreenNone);
    press(kKeyBack);
    ASSERT_EQ(screens->open, ScreenPause);
    EXPECT_TRUE(findDrawnText("Escape, Pause, K: go on"));
    press(37);
    press(37);
    press(kKeyLeavePicture);  // Controls
    ASSERT_EQ(screens->open, ScreenHelp);
    EXPECT_TRUE(findDrawnText("Ctrl+Q"));
    press(kKeyBack);
    EXPECT_EQ(screens->open, ScreenPause);
    press(kKeyBack);
    EXPECT_EQ(screens->open, ScreenNone);
    // A screen opened by its own key goes straight back to play.
    press(kKeySettings);
    for (int i = 0; i < 8; ++i) press(37);  // past the eight values to the first key row
    press(kKeyLeavePicture);
    ASSERT_NE(screens->capture, 0);
    press(kKeyBack);
    EXPECT_EQ(screens->capture, 0) << "no key bound";
    EXPECT_EQ(screens->open, ScreenSettings);
    press(kKeyBack);
    EXPECT_EQ(screens->open, ScreenNone);
    // The touch menu.
    headless::pushPen(EventKind::PenDown, 120, 160);
    drain();
    frames(1);
    headless::pushPen(EventKind::PenUp, 0, 0);
    drain();
    ASSERT_EQ(game->menuShown, 1);
    press(kKeyBack);
    EXPECT_EQ(game->menuShown, 0);
    EXPECT_EQ(screens->open, ScreenNone);
    EXPECT_EQ(quitRequested, 0);
    // Quit, the pause menu's last entry.
    press(kKeyBack);
    press(39);
    press(kKeyLeavePicture);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(data->quitSequenceDone, 1);
    quitRequested = 0;
}

// The banner and the title under it keep off everything of the map but floor and wall: on a
// level whose middle row holds a ball they go a row lower; at the first key they go.
TEST_F(Screened, TheBannerCoversNothingOfTheMapAndGoesAtTheFirstKey) {
    const LevelTable ball = test::tableFromText(test::dedent(R"(
        title: Ball
        note: x
        ground:
        ________
        ________
        ________
        ________
        ________
        ________
        ________
        middle:
        ########
        #>.....#
        #......#
        #..o...#
        #......#
        #......#
        ########
        top:
        ........
        ......x.
        ........
        ........
        ........
        ........
        ........
    )"));
    data->loaded.levels.levels[3] = ball.levels[0];
    // Glyphs of a map cell's size, as our art has them (the test art's are smaller).
    static uint8_t cellGlyph[21 * 21 * 4];
    std::memset(cellGlyph, 255, sizeof cellGlyph);
    for (Sprite& g : data->loaded.sprites.glyphs) g = Sprite{21, 21, cellGlyph, 0};
    playLevel(3, 3);
    ASSERT_EQ(game->world.map[mapIndex(3, 3, kMiddle)], Ball);
    EXPECT_EQ(screens->bannerRow, 2) << "the banner's own row 3 holds the ball";
    int32_t x = 0, y = 0;
    ASSERT_TRUE(findDrawnText("Key and lock", &x, &y));
    const int32_t ballTop = 239 - 4 * 21 - game->camera.camY + 1, ballBottom = ballTop + 20;
    EXPECT_TRUE(y < ballTop || y - 12 > ballBottom) << "the title at " << y << " is over the ball";
    // The glyphs are drawn on that row and nowhere else.
    ASSERT_TRUE(game->shown.banner);
    auto with = std::make_unique<BackBuffer>(), without = std::make_unique<BackBuffer>();
    drawPlayFrame(*game, data->loaded.sprites, *with, 2);
    drawPlayFrame(*game, data->loaded.sprites, *without, -1);
    int32_t first = kScreenH, last = -1;
    for (int32_t py = 0; py < kScreenH; ++py)
        for (int32_t px = 0; px < kScreenW; ++px)
            if (with->pixels[py * kScreenW + px] != without->pixels[py * kScreenW + px]) {
                first = std::min(first, py);
                last = std::max(last, py);
            }
    EXPECT_EQ(first, ballBottom + 1) << "the banner's glyphs on the row below the ball";
    EXPECT_EQ(last, ballBottom + 21);
    walk('D');
    EXPECT_EQ(screens->bannerRow, -1);
    frames(1);
    EXPECT_FALSE(findDrawnText("Key and lock"));
}

// A game left in the middle of a level shows on the title, low on the portrait picture.
TEST_F(Screened, TheTitleSaysASavedGameWaits) {
    const BackBuffer& shown = catchShownFrames();
    openGame(*game, 3);
    frames(1);
    EXPECT_FALSE(findDrawnText("saved game"));
    const auto plain = std::make_unique<BackBuffer>(shown);
    data->resumeLoaded = 1;
    data->resume.level = 2;
    openGame(*game, 3);
    frames(1);
    ASSERT_EQ(game->phase, Picture);
    EXPECT_TRUE(findDrawnText("saved game: level 2"));
    // Only a band across the picture's foot changed: buffer columns are the portrait's rows.
    int32_t first = kScreenW, last = -1;
    for (int32_t y = 0; y < kScreenH; ++y)
        for (int32_t x = 0; x < kScreenW; ++x)
            if (shown.pixels[y * kScreenW + x] != plain->pixels[y * kScreenW + x]) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_GE(first, 280);
    EXPECT_LT(last, 304);
    EXPECT_LE(first, last) << "nothing was written";
}

// With reduced motion the note does not fade: its last frames look as the first.
TEST_F(Screened, ReducedMotionShowsTheNoteWithoutFading) {
    const BackBuffer& shown = catchShownFrames();
    playLevel(0, 0);
    // A pixel of the note's plate, just before its heading.
    auto noteAt = [&](int32_t framesLeft) {
        screens->captionFrames = framesLeft;
        frames(1);
        int32_t x = 0, y = 0;
        EXPECT_TRUE(findDrawnText("Level 0", &x, &y));
        return shown.pixels[(y - 4) * kScreenW + x - 3];
    };
    const uint16_t full = noteAt(50);
    EXPECT_NE(noteAt(4), full) << "it fades";
    settings.reducedMotion = 1;
    EXPECT_EQ(noteAt(4), full);
}

TEST_F(Screened, HelpShowsTheKeysInEveryPhase) {
    openGame(*game, 0);
    frames(1);
    press(kKeyHelp);
    ASSERT_EQ(screens->open, ScreenHelp);
    EXPECT_TRUE(findDrawnText("WASD"));
    EXPECT_TRUE(findDrawnText("Pause K"));
    EXPECT_TRUE(findDrawnText("Escape"));
    // The same screen on Windows, which reads no game controller, promises none.
    for (const char* pad : {"controller", "Controller", "game pad", "gamepad", "stick"}) EXPECT_FALSE(findDrawnText(pad)) << pad;
    // A key bound anew shows as bound.
    bindKey(settings, ActLevelList, 1, 'J');
    press(39);
    EXPECT_TRUE(findDrawnText("L J"));
    press(kKeyHelp);
    EXPECT_EQ(screens->open, ScreenNone);
    EXPECT_EQ(game->phase, Picture);
    // A tap closes it too, and to a player who taps it says so.
    screens->byTouch = 1;
    press(kKeyHelp);
    EXPECT_TRUE(findDrawnText("a tap: back"));
    headless::pushPen(EventKind::PenDown, 120, 160);
    drain();
    pass();
    headless::pushPen(EventKind::PenUp, 0, 0);
    drain();
    EXPECT_EQ(screens->open, ScreenNone);
}

TEST_F(Screened, SettingsChangeWithTheKeysAndBindANewKey) {
    playLevel(0, 0);
    press(kKeySettings);
    ASSERT_EQ(screens->open, ScreenSettings);
    press(38);  // left on the volume row: one step down
    EXPECT_EQ(settings.volume, kVolumeMax - 1);
    press(38);
    press(40);  // and right: one step up
    EXPECT_EQ(settings.volume, kVolumeMax - 1);
    press(kKeyMute);
    EXPECT_EQ(settings.mute, 1);
    EXPECT_EQ(changes, 4) << "every change is handed on, to be applied and saved";
    EXPECT_TRUE(findDrawnText("off (M)"));
    screens->noSoundDevice = 1;  // the front end found none
    press(kKeyMute);
    press(kKeyMute);
    EXPECT_TRUE(findDrawnText("no sound device"));
    EXPECT_EQ(changes, 6);
    // Down to the finishable light, on; then the first key row, its second slot, and a new key.
    for (int i = 0; i < 4; ++i) press(37);
    EXPECT_TRUE(findDrawnText("Finishable light"));
    press(38);
    EXPECT_EQ(settings.finishableLight, 1);
    EXPECT_EQ(changes, 7);
    press(37);
    EXPECT_TRUE(findDrawnText("Reduced motion"));
    press(38);
    EXPECT_EQ(settings.reducedMotion, 1);
    EXPECT_EQ(changes, 8);
    // The language: the system's, then English always, and back.
    press(37);
    EXPECT_TRUE(findDrawnText("from the system"));
    press(40);
    EXPECT_STREQ(settings.language, "en");
    EXPECT_TRUE(findDrawnText("English"));
    press(38);
    EXPECT_STREQ(settings.language, "");
    // The text size, large and back.
    press(37);
    press(40);
    EXPECT_EQ(settings.textSize, TextLarge);
    press(38);
    EXPECT_EQ(settings.textSize, TextNormal);
    EXPECT_EQ(changes, 12);
    press(37);
    press(40);
    press(kKeyLeavePicture);
    ASSERT_NE(screens->capture, 0);
    EXPECT_TRUE(findDrawnText("press a key"));
    EXPECT_EQ(screensCaptureKey(*screens, 'J'), 1);
    EXPECT_EQ(settings.keys[ActWalkLeft][1], 'J');
    EXPECT_EQ(actionForKey(settings, 'A'), -1);
    press(kKeyRestart);  // back
    EXPECT_EQ(screens->open, ScreenNone);
}

TEST_F(Screened, TheWholeMapWhileTabIsHeldOnALargeLevelOnly) {
    playLevel(kHallLevel, kHallLevel);
    headless::pushKey(EventKind::CodeDown, kKeyWholeMap);
    drain();
    frames(1);
    EXPECT_TRUE(findDrawnText("The whole level"));
    headless::pushKey(EventKind::CodeUp, kKeyWholeMap);
    drain();
    frames(1);
    EXPECT_FALSE(findDrawnText("The whole level"));
    playLevel(0, kHallLevel);
    headless::pushKey(EventKind::CodeDown, kKeyWholeMap);
    drain();
    frames(1);
    EXPECT_FALSE(findDrawnText("The whole level"));
}

TEST_F(Screened, TheMenusNewButtonsActAsTheirKeys) {
    playLevel(0, 0);
    tap(160, 120);  // puts the level's note away
    tap(160, 120);  // opens the menu
    ASSERT_EQ(game->menuShown, 1);
    tap(160, 116);  // the middle of the new slab: the level list
    frames(1);
    EXPECT_EQ(screens->open, ScreenLevelList);
}

// On a touch screen: a tap on the title starts, a tap puts the note away, and the touch menu
// stands over a dimmed map with a close button, the lines told to the player beside its buttons.
TEST_F(Screened, OnATouchScreenTapsStartAndTheMenuHidesNoCaption) {
    const BackBuffer& shown = catchShownFrames();
    screens->byTouch = 1;  // as the page says on a phone, before any input
    openGame(*game, 0);
    frames(1);
    EXPECT_TRUE(findDrawnText("Tap the picture to start"));
    tap(160, 120);
    frames(1);
    ASSERT_EQ(game->phase, Playing);
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_TRUE(findDrawnText("Walk to the door."));
    tap(160, 120);  // the note goes; the menu stays closed
    EXPECT_EQ(screens->captionFrames, 0);
    EXPECT_EQ(game->menuShown, 0);
    frames(1);
    const auto before = std::make_unique<BackBuffer>(shown);
    tap(160, 120);
    ASSERT_EQ(game->menuShown, 1);
    tellPlayer(*data, "replays/00-best.txt could not be written: the disk is full");
    frames(1);
    // The map is darker; the close button shows; the line stands right of the buttons (x 96 to
    // 224), never under them.
    auto brightness = [](uint16_t c) { return (c >> 11) + ((c >> 5) & 63) / 2 + (c & 31); };
    int darker = 0;
    for (int32_t y = 0; y < kScreenH; ++y)
        for (int32_t x = 0; x < kScreenW; ++x)
            if (brightness(shown.pixels[y * kScreenW + x]) < brightness(before->pixels[y * kScreenW + x])) ++darker;
    EXPECT_GT(darker, 500);
    EXPECT_EQ(shown.pixels[(14 + 15) * kScreenW + 282 + 15], colour::pale) << "the close button's cross";
    ASSERT_GT(textLogCount(), 0);
    bool told = false;
    for (int32_t i = 0; i < textLogCount(); ++i) {
        const DrawnText& t = textLogEntry(i);
        const int32_t right = t.x + textWidth(kFontSmall, t.text);
        if (std::strstr("replays/00-best.txt could not be written: the disk is full", t.text) != nullptr) told = true;
        EXPECT_TRUE(right <= 96 || t.x >= 224) << t.text << " at " << t.x;
    }
    EXPECT_TRUE(told);
    tap(297, 29);  // the close button
    EXPECT_EQ(game->menuShown, 0);
    EXPECT_EQ(game->progress.restartRequest, 0);
}

// For a screen reader the screens say what they show, once as it comes: the title, the note, the
// pause menu's chosen entry, a line told, the touch menu, the card.
TEST_F(Screened, TheScreensSayWhatTheyShow) {
    auto said = [&] { return std::string(screens->spoken); };
    openGame(*game, 0);
    frames(1);
    EXPECT_EQ(said(), "Barrowdeep, a puzzle beneath the hills. Press an arrow key, or Enter to start at once.");
    playLevel(0, 0);
    frames(1);
    EXPECT_EQ(said().rfind("Level 0: First steps. Walk to the door. Keys: the arrows or WASD walk", 0), 0u) << said();
    const int32_t count = screens->spokenCount;
    frames(3);
    EXPECT_EQ(screens->spokenCount, count) << "said once";
    press(kKeyPause);
    EXPECT_EQ(said(), "Paused: Go on playing, 1 of 7");
    press(37);  // down, as the player sees it
    EXPECT_EQ(said(), "Paused: Level list, 2 of 7");
    press(kKeyPause);
    tellPlayer(*data, "resume.txt could not be written: the disk is full");
    EXPECT_EQ(said(), "resume.txt could not be written: the disk is full");
    tap(160, 120);  // puts the note away
    tap(160, 120);  // opens the menu
    frames(1);
    EXPECT_EQ(said().rfind("Menu: Restart Level, Previous Level", 0), 0u) << said();
    tap(300, 200);  // closes it
    walk('R');
    walk('R');
    frames(3);
    EXPECT_EQ(said().rfind("Level 0 done: 2 moves, 0:00. New best!", 0), 0u) << said();
}

// The handheld's keys alone play exactly as without the screens, frame for frame, through the
// end of a level, the card and the next level.
TEST(ScreensLeaveTheGameAlone, TheSameFramesWithAndWithoutThem) {
    const LevelTable room = test::tableFromText(test::dedent(kRoom));
    auto record = [&](bool withScreens) {
        auto game = std::make_unique<Game>();
        auto data = std::make_unique<GameData>();
        auto screens = std::make_unique<Screens>();
        Settings settings;
        defaultSettings(settings);
        resetScreens(*screens);
        screens->settings = &settings;
        for (auto& level : data->loaded.levels.levels) level = room.levels[0];
        if (withScreens) data->screens = screens.get();
        std::vector<Game> frames;
        data->afterFrameUser = &frames;
        data->afterFrame = [](const Game& g, const GameData&, void* u) { static_cast<std::vector<Game>*>(u)->push_back(g); };
        headless::reset();
        openGame(*game, 3);
        std::vector<ScriptMove> steps;
        std::string error;
        EXPECT_TRUE(parseScript("2. R 3. L D 4. R R 5. R R R 6. U U 3.", steps, error)) << error;
        headless::runScriptMove(*game, *data, static_cast<ScriptMove>(moveOfLetter('.')));
        headless::runScriptMove(*game, *data, static_cast<ScriptMove>(moveOfLetter('R')));  // the title: to the second screen
        for (int key : {kKeyLeavePicture, kKeyRestart, kKeyNextLevel, kKeyPrevLevel}) {
            headless::pushKey(EventKind::CodeDown, key);
            headless::drainEvents(*game, *data);
            framePass(*game, *data);
            headless::pushKey(EventKind::CodeUp, key);
            headless::drainEvents(*game, *data);
            for (ScriptMove m : steps) headless::runScriptMove(*game, *data, m);
        }
        return frames;
    };
    const std::vector<Game> plain = record(false), screened = record(true);
    ASSERT_EQ(plain.size(), screened.size());
    ASSERT_GT(plain.size(), 100u);
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(std::memcmp(&plain[i], &screened[i], sizeof(Game)), 0) << "frame " << i;
}

// ---- the files behind the screens ------------------------------------------------------

TEST(SettingsFile, ReadsWhatItWritesAndHoldsValuesToTheirRange) {
    Settings s;
    defaultSettings(s);
    s.volume = 3;
    s.mute = 1;
    s.scaling = ScaleFit;
    s.finishableLight = 1;
    s.reducedMotion = 1;
    bindKey(s, ActHelp, 1, 'Q');
    char text[kSettingsFileMax];
    const size_t n = formatSettings(s, text, sizeof text);
    ASSERT_GT(n, 0u);
    Settings back;
    char notice[120];
    ASSERT_EQ(parseSettings(text, n, back, notice, sizeof notice), 1) << notice;
    EXPECT_STREQ(notice, "");
    EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);

    struct Case {
        const char* text;
        int accepted;
        const char* notice;  // part of it
        int32_t volume;
        int32_t walkLeft1;   // the second key of walk-left
    } cases[] = {
        {"volume 4\n", 1, "", 4, 'A'},
        {"# a comment\r\n\r\nvolume 2\r\nmute on\r\n", 1, "", 2, 'A'},
        {"volume 99\n", 1, "volume held", kVolumeMax, 'A'},
        {"volume -3\n", 1, "volume held", 0, 'A'},
        {"volume loud\n", 0, "line 1", kVolumeMax, 'A'},
        {"volume 4\nsparkles on\n", 0, "line 2", kVolumeMax, 'A'},
        {"key walk-left Left J\n", 1, "", kVolumeMax, 'J'},
        {"key walk-left Left Escape\n", 1, "Escape", kVolumeMax, 'A'},
        {"key walk-left Left Wobble\n", 0, "key", kVolumeMax, 'A'},
        {"key dance Left\n", 0, "action", kVolumeMax, 'A'},
        {"key walk-left Left\nkey walk-left Right\n", 0, "second time", kVolumeMax, 'A'},
        {"key help F1 A\n", 1, "", kVolumeMax, 0},  // the file's binding takes the default's key
        {"key help F1 A\nkey walk-left Left A\n", 1, "bound twice", kVolumeMax, 0},
        {"key walk-left Left A\nkey help F1 A\n", 1, "bound twice", kVolumeMax, 'A'},
        {"volume 4\n\x01\x02garbage\n", 0, "not text", kVolumeMax, 'A'},
        {"scaling sideways\n", 0, "whole or fit", kVolumeMax, 'A'},
    };
    for (const Case& c : cases) {
        Settings out;
        EXPECT_EQ(parseSettings(c.text, std::strlen(c.text), out, notice, sizeof notice), c.accepted) << c.text;
        EXPECT_NE(std::string(notice).find(c.notice), std::string::npos) << c.text << " -> " << notice;
        EXPECT_EQ(out.volume, c.volume) << c.text;
        EXPECT_EQ(out.keys[ActWalkLeft][1], c.walkLeft1) << c.text;
        // Escape stays the way out whatever the file says.
        EXPECT_EQ(actionForKey(out, kVkEscape), -1) << c.text;
    }
    // The finishable light: off unless the file turns it on.
    Settings light;
    light.finishableLight = 1;
    EXPECT_EQ(parseSettings("volume 4\n", 9, light, notice, sizeof notice), 1);
    EXPECT_EQ(light.finishableLight, 0);
    EXPECT_EQ(parseSettings("finishable-light on\n", 20, light, notice, sizeof notice), 1);
    EXPECT_EQ(light.finishableLight, 1);
    EXPECT_EQ(parseSettings("finishable-light dim\n", 21, light, notice, sizeof notice), 0);
    EXPECT_EQ(light.finishableLight, 0);
    EXPECT_EQ(parseSettings("reduced-motion on\n", 18, light, notice, sizeof notice), 1);
    EXPECT_EQ(light.reducedMotion, 1);
    EXPECT_EQ(light.finishableLight, 0);
    std::string huge(kSettingsFileMax + 1, '#');
    EXPECT_EQ(parseSettings(huge.data(), huge.size(), back, notice, sizeof notice), 0);
}

// The language and the text size: the words the file takes, what they mean, and what it refuses;
// a choice written is read back as itself.
TEST(SettingsFile, TheLanguageAndTheTextSizeAreReadAndWritten) {
    struct Case {
        const char* text;
        int accepted;
        const char* language;
        int32_t textSize;
    };
    const Case cases[] = {
        {"language auto\n", 1, "", TextNormal},      {"language AUTO\n", 1, "", TextNormal},
        {"language en\n", 1, "en", TextNormal},      {"language de\ntext-size large\n", 1, "de", TextLarge},
        {"language pt_BR\n", 1, "pt_BR", TextNormal}, {"text-size normal\n", 1, "", TextNormal},
        {"language\n", 0, "", TextNormal},           {"language de fr\n", 0, "", TextNormal},
        {"language DE\n", 0, "", TextNormal},        {"language d\n", 0, "", TextNormal},
        {"language ../x\n", 0, "", TextNormal},      {"language pt_BRA\n", 0, "", TextNormal},
        {"text-size huge\n", 0, "", TextNormal},
    };
    for (const Case& c : cases) {
        Settings read, back;
        char notice[120], text[kSettingsFileMax];
        EXPECT_EQ(parseSettings(c.text, std::strlen(c.text), read, notice, sizeof notice), c.accepted) << c.text;
        EXPECT_STREQ(read.language, c.language) << c.text;
        EXPECT_EQ(read.textSize, c.textSize) << c.text;
        if (!c.accepted) {
            EXPECT_NE(std::string(notice).find("line 1: "), std::string::npos) << notice;
            continue;
        }
        const size_t n = formatSettings(read, text, sizeof text);
        ASSERT_EQ(parseSettings(text, n, back, notice, sizeof notice), 1) << text;
        EXPECT_STREQ(back.language, c.language);
        EXPECT_EQ(back.textSize, c.textSize);
    }
}

// Every key the game can bind is written under its own name and read back as that key: the
// keypad's digits as Pad0..Pad9, F1..F12, letters and digits as themselves.
TEST(SettingsFile, EveryKeyIsWrittenByItsNameAndReadBackAsItself) {
    const std::pair<int32_t, const char*> named[] = {{96, "Pad0"}, {103, "Pad7"}, {105, "Pad9"}, {112, "F1"},
                                                     {123, "F12"}, {'A', "A"},   {'7', "7"},    {33, "PageUp"}};
    for (const auto& [vk, name] : named) EXPECT_STREQ(keyName(vk), name);
    int bound = 0;
    for (int32_t vk = 1; vk < 256; ++vk) {
        Settings s, back;
        defaultSettings(s);
        if (!bindKey(s, ActUndo, 1, vk)) continue;
        ++bound;
        char text[kSettingsFileMax], notice[120];
        const size_t n = formatSettings(s, text, sizeof text);
        ASSERT_GT(n, 0u);
        ASSERT_EQ(parseSettings(text, n, back, notice, sizeof notice), 1) << notice;
        EXPECT_EQ(back.keys[ActUndo][1], vk) << keyName(vk);
        EXPECT_EQ(keyByName(keyName(vk), std::strlen(keyName(vk))), vk);
    }
    EXPECT_GT(bound, 70);
}

TEST(SettingsFile, TheCommandLineHoldsForOneRunUnlessThePlayerChangesIt) {
    Settings file, given;
    defaultSettings(file);
    file.volume = 6;
    defaultSettings(given);
    given.volume = 2;
    given.fullscreen = 1;
    SettingsRun run;
    startSettingsRun(run, file, given, FieldVolume | FieldFullscreen);
    EXPECT_EQ(run.live.volume, 2);
    EXPECT_EQ(run.live.fullscreen, 1);
    // The player turns the sound off: that is saved, the command line's values are not.
    run.live.mute = 1;
    EXPECT_EQ(takeSettingsChange(run), 1);
    EXPECT_EQ(run.file.mute, 1);
    EXPECT_EQ(run.file.volume, 6);
    EXPECT_EQ(run.file.fullscreen, 0);
    // He changes the volume himself: now it is his.
    run.live.volume = 8;
    EXPECT_EQ(takeSettingsChange(run), 1);
    EXPECT_EQ(run.file.volume, 8);
    EXPECT_EQ(takeSettingsChange(run), 0);
}

TEST(SettingsFile, SavedWholeThroughANewFile) {
    bd::test::TempDir folder("settings");
    const std::string path = (folder.path / "settings.txt").string();
    Settings s, back;
    defaultSettings(s);
    s.volume = 1;
    char notice[120];
    EXPECT_EQ(loadSettingsFrom(path.c_str(), back, notice, sizeof notice), 0);  // none yet: defaults, quietly
    EXPECT_STREQ(notice, "");
    ASSERT_EQ(saveSettingsTo(path.c_str(), s), 1);
    EXPECT_EQ(loadSettingsFrom(path.c_str(), back, notice, sizeof notice), 1);
    EXPECT_EQ(back.volume, 1);
    // Saved again over the first: replaced whole, nothing left beside it.
    s.volume = 2;
    ASSERT_EQ(saveSettingsTo(path.c_str(), s), 1);
    EXPECT_EQ(loadSettingsFrom(path.c_str(), back, notice, sizeof notice), 1);
    EXPECT_EQ(back.volume, 2);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(LevelTextFile, TitlesAndNotesByNumberAndRefusals) {
    auto t = std::make_unique<LevelTexts>();
    char why[100];
    const std::string good = "# made by a tool\n07\tSeven\tA note\twith a tab\n50\tLast\n00\t\xff" "Odd\tn\n";
    ASSERT_EQ(parseLevelTexts(good.data(), good.size(), *t, why, sizeof why), 1) << why;
    EXPECT_STREQ(t->title[7], "Seven");
    EXPECT_STREQ(t->note[7], "A note?with a tab");
    EXPECT_STREQ(t->title[50], "Last");
    EXPECT_STREQ(t->note[50], "");
    EXPECT_STREQ(t->title[0], "?Odd");
    EXPECT_STREQ(t->title[1], "");
    const std::string longTitle = "01\t" + std::string(200, 'x') + "\tn\n";
    ASSERT_EQ(parseLevelTexts(longTitle.data(), longTitle.size(), *t, why, sizeof why), 1);
    EXPECT_EQ(std::strlen(t->title[1]), size_t(kLevelTitleMax - 1));
    for (const char* bad : {"7\tSeven\n", "51\tToo far\n", "07 Seven\n", "ab\tx\n"}) {
        EXPECT_EQ(parseLevelTexts(bad, std::strlen(bad), *t, why, sizeof why), 0) << bad;
        EXPECT_NE(std::string(why).find("line 1"), std::string::npos) << why;
        EXPECT_STREQ(t->title[7], "");
    }
}

// The banner's plate is solid: objects under it no longer show through between the word and
// the number. The data build's own graphics file, when it has been built.
TEST(ShippedArt, TheBannerPlateHidesWhatIsUnderIt) {
    const std::string path = std::string(BD_BINARY_DIR) + "/data/Barrowdeep/GrDataC.dat";
    test::OwnedBank owned;
    if (!loadSpriteBankFrom(owned.bank, path.c_str())) GTEST_SKIP() << "the game data is not built";
    for (int g = 0; g < kGlyphCount; ++g) {
        const Sprite& sp = owned.bank.glyphs[g];
        // Rows 2..18 from the top hold the plate, stored bottom row first.
        for (int row = 2; row <= 18; ++row)
            for (int x = (g == 10 ? 5 : 0); x < sp.width; ++x)
                EXPECT_EQ(sp.pixels[((sp.height - 1 - row) * sp.width + x) * 4 + 3], 255) << "glyph " << g << " " << x << "," << row;
    }
}

}  // namespace

TEST_F(Screened, AnOwnSetsListEndsWithTheSourcesThatDoNotLoadAndTheirReasons) {
    // A set of four levels, and a source that does not load.
    LevelSet set;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        LevelSetEntry e;
        e.name = name;
        e.loaded = 1;
        set.levels.push_back(e);
    }
    LevelSetEntry broken;
    broken.name = "e-broken.txt";
    broken.reason = "e-broken.txt:5: ragged row: not as wide as the rows above it";
    set.levels.push_back(broken);
    data->loaded.ownSet = &set;
    data->loaded.levelCount = 4;
    screens->session = data.get();
    playLevel(3, 4);
    press(kKeyLevelList);
    ASSERT_EQ(screens->open, ScreenLevelList);
    EXPECT_TRUE(findDrawnText("e-broken.txt:5: ragged row: not as wide as the rows above it"));
    EXPECT_TRUE(findDrawnText("Enter: play   L: back   PgUp/PgDn: page   reached 4 of 4")) << drawnAt(220, 240);
    // It comes after the levels, and only the player's own levels (the editor) after it; it
    // cannot be chosen.
    EXPECT_TRUE(findDrawnText("My levels"));
    for (int i = 0; i < 3; ++i) press(37);  // down, as the list is turned
    EXPECT_EQ(screens->selected, 5);
    press(39);
    EXPECT_EQ(screens->selected, 4);
    press(kKeyLeavePicture);
    EXPECT_EQ(screens->open, ScreenLevelList);
    screens->selected = 3;
    press(kKeyLeavePicture);
    EXPECT_EQ(screens->open, ScreenNone);
    data->loaded.ownSet = nullptr;
    data->loaded.levelCount = kLevelCount;
    screens->session = nullptr;
}

// Every screen laid out in every language the game ships and in both text sizes: each piece of
// text lies inside the plate it is drawn on (inside its rim) and on the screen, no two pieces
// cover each other, and no wrapped text is cut short. A failure names the language, the size,
// the screen, the text and how far it runs over. The shipped catalogs and level texts of the
// data build, when it has been built.
namespace {

struct Overflow {
    std::string where;
    std::string text;
    std::string how;
};

// The log of one screen's drawing, checked.
void checkLaidOut(const std::string& where, std::vector<Overflow>& out) {
    constexpr int32_t kRim = 3;  // the plate's gold rim and the line inside it
    for (int32_t i = 0; i < textLogCount(); ++i) {
        const DrawnText& t = textLogEntry(i);
        if (t.cut) {
            out.push_back({where, t.text, "does not fit the lines it has (cut)"});
            continue;
        }
        if (t.left == t.right) continue;
        const bool screen = t.frameW == kScreenW && t.frameH == kScreenH;
        const int32_t rim = screen ? 0 : kRim;
        const int32_t over[4] = {t.frameX + rim - t.left, t.frameY + rim - t.top, t.right - (t.frameX + t.frameW - rim),
                                 t.bottom - (t.frameY + t.frameH - rim)};
        static const char* kSide[4] = {"left", "top", "right", "bottom"};
        const int32_t off[4] = {-t.left, -t.top, t.right - kScreenW, t.bottom - kScreenH};
        for (int k = 0; k < 4; ++k)
            if (off[k] > 0) out.push_back({where, t.text, std::to_string(off[k]) + " px off the screen's " + kSide[k] + " edge"});
        for (int k = 0; k < 4; ++k)
            if (over[k] > 0)
                out.push_back({where, t.text, std::to_string(over[k]) + " px over its frame's " + kSide[k] + " edge"});
        for (int32_t j = 0; j < i; ++j) {
            const DrawnText& u = textLogEntry(j);
            if (u.cut || u.left == u.right) continue;
            const int32_t w = std::min(t.right, u.right) - std::max(t.left, u.left);
            const int32_t h = std::min(t.bottom, u.bottom) - std::max(t.top, u.top);
            if (w > 0 && h > 0)
                out.push_back({where, t.text, "covers \"" + std::string(u.text) + "\" by " + std::to_string(w) + " x " +
                                                  std::to_string(h) + " px"});
        }
    }
}

}  // namespace

TEST_F(Screened, EveryScreenFitsInEveryLanguageAndTextSize) {
    const std::string root = std::string(BD_BINARY_DIR) + "/data";
    if (!std::filesystem::exists(root + "/Barrowdeep/locale/de.mo")) GTEST_SKIP() << "the game data is not built";
    resetDataFolderForTests();
    setDataRootOption(root.c_str());
    std::vector<Overflow> found;
    struct Widest {
        std::string text;
        int32_t width = 0, room = 0;  // the text's, and its frame's inside its rim
    };
    std::map<std::string, Widest> widest;  // per screen
    playLevel(0, kLevelCount - 1);
    static BackBuffer back;
    const Ink ink{&back, 0};
    for (const char* language : {"", "de", "fr"}) {
        char why[300];
        ASSERT_EQ(setGameLanguage(language, why, sizeof why), 1) << why;
        ASSERT_EQ(loadLevelTexts(*texts, why, sizeof why), 1) << why;
        for (const int32_t size : {TextNormal, TextLarge}) {
            settings.textSize = size;
            setLargeText(size == TextLarge);
            const std::string in = std::string(language[0] ? language : "en") + (size == TextLarge ? ", large" : "") + ", ";
            auto laidOut = [&](const std::string& screen, auto&& draw) {
                clearTextLog();
                std::memset(back.pixels, 0, sizeof back.pixels);
                settings.textSize = size;  // stepping through the text size row changes it
                setLargeText(size == TextLarge);
                draw();
                checkLaidOut(in + screen, found);
                for (int32_t i = 0; i < textLogCount(); ++i) {
                    const DrawnText& t = textLogEntry(i);
                    std::string kind = screen;  // the notes of all levels as one
                    if (const size_t at = kind.find(" of level "); at != std::string::npos)
                        kind.erase(at, kind.find_first_not_of("0123456789", at + 10) - at);
                    Widest& w = widest[kind];
                    const int32_t room = t.frameW == kScreenW ? kScreenW : t.frameW - 6;
                    if (!t.cut && t.right - t.left > w.width) w = {in + t.text, t.right - t.left, room};
                }
            };
            for (const int32_t touch : {0, 1}) {
                screens->byTouch = touch;
                const std::string how = touch ? " (by touch)" : "";
                for (int32_t top = 0; top < kLevelCount; top += 10) {
                    screens->top = top;
                    screens->selected = top;
                    screens->kept[std::min(top + 1, kLevelCount - 1)] = LevelResult{1, 9999, 35999, 1};
                    laidOut("level list" + how, [&] { screens::kLevelListScreen.draw(*game, *screens, ink); });
                }
                for (int32_t page = 0; page < 8; ++page) {  // as many as there are, and more
                    screens->top = page;
                    laidOut("help" + how, [&] { screens::kHelpScreen.draw(*game, *screens, ink); });
                }
                laidOut("pause" + how, [&] { screens::kPauseScreen.draw(*game, *screens, ink); });
                for (int32_t row = 0; row < screens::kSettingValues + kActionCount; ++row) {
                    screens->selected = row;
                    screens->top = std::max(0, row - 6);
                    screens->capture = row >= screens::kSettingValues ? 1 : 0;
                    laidOut("settings" + how, [&] { screens::kSettingsScreen.draw(*game, *screens, ink); });
                }
                screens->capture = 0;
                // Every value of every row, as the player steps through them.
                screens->open = ScreenSettings;
                for (int32_t row = 0; row < screens::kSettingValues; ++row)
                    for (int step = 0; step < 4; ++step) {
                        screens->selected = row;
                        screens->top = 0;
                        screens->noSoundDevice = step == 3;
                        laidOut("settings" + how, [&] { screens::kSettingsScreen.draw(*game, *screens, ink); });
                        press(40);
                    }
                screens->open = ScreenNone;
                defaultSettings(settings);
                settings.textSize = size;
                screens->noSoundDevice = 0;
                for (const int32_t kind : {0, 1, 2}) {
                    screens->cardLevel = 47;
                    screens->cardMoves = 1;
                    screens->cardFrames = 35999;
                    screens->cardNewBest = kind != 2;
                    screens->cardNotKept = kind == 1;
                    screens->cardCanWatch = 1;
                    screens->offerReplay = 1;
                    screens->kept[47] = LevelResult{1, 9999, 35999, 0};
                    laidOut("card" + how, [&] { screens::drawCard(*data, *screens, ink); });
                }
                for (int32_t level = 0; level < kLevelCount; ++level) {
                    game->progress.level = level;
                    screens->captionFrames = kCaptionFrames;
                    laidOut("note of level " + std::to_string(level) + how, [&] { screens::drawCaption(*game, *screens, ink); });
                }
                game->progress.level = 0;
            }
            screens->byTouch = 0;
            tellPlayer(*data, utf8Format(tr("cannot save the progress to %s: %s"),
                                         "/home/someone/.local/share/barrowdeep/LevelInfo.dat", "the disk is full")
                                  .c_str());
            laidOut("told line", [&] { screens::drawTold(*data, *screens, ink, screens::Rect{0, 0, 0, 0}); });
            game->progress.level = kHallLevel;
            laidOut("whole map", [&] { screens::drawWholeMap(*game, *data, ink); });
            game->progress.level = 0;
            screens->moves = 9999;
            laidOut("status strip", [&] { screens::drawStatus(*game, *screens, ink, screens::Rect{0, 0, 0, 0}); });
            // The hints' lines, each on a strip of its own across the top.
            for (const solver::HintStatus status : {solver::HintStatus::Searching, solver::HintStatus::Stuck,
                                                    solver::HintStatus::TooFar, solver::HintStatus::Ready}) {
                solver::Hint hint{};
                hint.status = status;
                hint.key = status == solver::HintStatus::Ready ? 0 : 1;
                const std::string notice = hintNotice(hint);
                laidOut("hint", [&] { drawHintNotice(back, notice, 0); });
            }
            // The touch menu: each label inside its part of its button.
            game->menuShown = 1;
            clearTextLog();
            touchMenu(*game, back);
            for (int32_t i = 0; i < textLogCount(); ++i) {
                const DrawnText& t = textLogEntry(i);
                if (t.left < 96 + 3 || t.right > 96 + kButtonW - 3)  // inside its bevel
                    found.push_back({in + "touch menu", t.text, "runs over its button"});
                for (int32_t j = 0; j < i; ++j) {
                    const DrawnText& u = textLogEntry(j);
                    if (u.y == t.y && u.right > t.left - 4 && t.right > u.left - 4)
                        found.push_back({in + "touch menu", t.text, "runs into \"" + std::string(u.text) + "\""});
                }
            }
            game->menuShown = 0;
        }
    }
    char why[100];
    setGameLanguage("", why, sizeof why);
    settings.textSize = TextNormal;
    setLargeText(0);
    resetDataFolderForTests();
    std::string all;
    for (const Overflow& o : found) all += "\n  " + o.where + ": \"" + utf8Of(o.text.c_str()) + "\" " + utf8Of(o.how.c_str());
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:" << all;
    std::string figures;
    for (const auto& [screen, w] : widest)
        figures += "\n  " + screen + ": " + std::to_string(w.width) + " of " + std::to_string(w.room) + " px, " + utf8Of(w.text.c_str());
    std::printf("The widest text of each screen:%s\n", figures.c_str());
}
