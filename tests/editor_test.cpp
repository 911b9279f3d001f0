// The level editor through the real frame loop on the headless platform: keys and the mouse
// place, clear and resize; undo and redo; play the map as it stands and come back to it as it
// was; save into the player's folder; the verdicts arriving while the editor goes on; codes
// copied and pasted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "game/editor.h"
#include "game/game.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/text.h"
#include "gfx/graphics_file.h"
#include "platform/api/keys.h"
#include "platform/headless/clock_events.h"
#include "platform/headless/script.h"
#include "session/share_code.h"
#include "tests/support/graphics.h"
#include "tests/support/player_folder.h"
#include "tests/support/text_map.h"
#include "world/level_pack.h"
#include "world/objects.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

struct Editing : ::testing::Test {
    test::OwnFolders folders{"editor"};
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    std::unique_ptr<Screens> screens = std::make_unique<Screens>();
    test::OwnedBank bank;
    Settings settings{};

    void SetUp() override {
        headless::reset();
        headless::setTicks(1000);
        const LevelTable room = test::tableFromText(test::dedent("title: R\nnote: x\nmiddle:\n####\n#>.E\n####\n"));
        for (int n = 0; n < kLevelCount; ++n) data->loaded.levels.levels[n] = room.levels[0];
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(buildGraphicsFile(*test::standardSources(), file, error)) << error;
        ASSERT_EQ(loadSpriteBankFromBytes(bank.bank, file.data(), file.size()), 1);
        data->loaded.sprites = bank.bank;
        defaultSettings(settings);
        resetScreens(*screens);
        screens->settings = &settings;
        data->screens = screens.get();
        connectSession(*screens, *data);
        data->saveProgressOn = 1;
        openGame(*game, 3);
        enableTextLog(1);
        std::string why;
        ASSERT_TRUE(openEditor(*game, *data, *screens, nullptr, 0, why)) << why;
        pass();
    }
    void TearDown() override {
        enableTextLog(0);
        closeEditorRun();
        data->loaded.sprites = SpriteBank{};
    }
    EditorRun& run() { return *editorRun(); }
    const TextMap& map() { return run().edit.map; }

    int pass() { return framePass(*game, *data); }
    void drain() {
        while (headless::pendingEvents() > 0) pass();
        pass();
    }
    // A key pressed, seen by a pass, released.
    void key(int32_t k, int32_t mods = 0) {
        clearTextLog();
        headless::pushEvent(PlatformEvent{EventKind::KeyDown, k, 0, 0, mods});
        drain();
        headless::pushEvent(PlatformEvent{EventKind::KeyUp, k, 0, 0, mods});
        drain();
    }
    void letter(char c, int32_t mods = 0) { key(KeyA + (c - 'A'), mods); }
    // The mouse at a point of the screen as the player sees it (320 x 240).
    void pen(EventKind kind, int32_t x, int32_t y, int32_t button = 0) {
        headless::pushEvent(PlatformEvent{kind, button, 239 - y, x, 0});
        drain();
    }
    // The middle of a map cell on the screen (the map drawn centred in its room, 11 px a cell).
    void cellPoint(int32_t cx, int32_t row, int32_t& x, int32_t& y) {
        x = 4 + (18 - map().level.width) * 11 / 2 + cx * 11 + 5;
        y = 16 + (13 - map().level.height) * 11 / 2 + row * 11 + 5;
    }
    std::string middle() {
        std::string out;
        for (int32_t row = 0; row < map().level.height; ++row) {
            if (row > 0) out += '/';
            for (int32_t x = 0; x < map().level.width; ++x) out += kLegend[editCell(map(), x, row, kMiddle)];
        }
        return out;
    }
    // Passes of the frame loop (the clock moving on) until the verdict of the map as it stands is
    // in; how many passes that took. Each pass returns at once: the editor never waits for it.
    int passesUntilVerdict() {
        for (int i = 0; i < 20000; ++i) {
            const EditVerdict v = run().verdicts->current();
            if (v.revision == run().edit.revision && v.stage == StageDone) return i;
            headless::advanceTicks(300);
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no verdict";
        return -1;
    }
};

TEST_F(Editing, KeysPlaceClearResizeUndoAndRedo) {
    ASSERT_EQ(screens->open, ScreenEditor);
    EXPECT_TRUE(findDrawnText("Verdict"));
    ASSERT_EQ(map().level.width, kEditNewWidth);
    const std::string fresh = middle();
    // The cursor starts at column 1, row 1: two right, one down, paint a box (chosen with ]).
    run().chosen = Box;
    key(KeyRight);
    key(KeyRight);
    key(KeyDown);
    key(KeySpace);
    EXPECT_EQ(editCell(map(), 3, 2, kMiddle), Box);
    key(KeyDelete);
    EXPECT_EQ(editCell(map(), 3, 2, kMiddle), Empty);
    key(KeySpace);
    // The map a column narrower and a row taller.
    key(KeyLeft, KeyCtrl);
    key(KeyDown, KeyCtrl);
    EXPECT_EQ(map().level.width, kEditNewWidth - 1);
    EXPECT_EQ(map().level.height, kEditNewHeight + 1);
    // The hero onto the cursor: the one there leaves.
    letter('H');
    EXPECT_EQ(editCell(map(), 3, 2, kMiddle), HeroRight);
    EXPECT_EQ(middle().find('>'), middle().rfind('>'));
    // Undo all of it, step by step; redo one; a step of its own undoes it again.
    for (int i = 0; i < 6; ++i) letter('Z', KeyCtrl);
    EXPECT_EQ(middle(), fresh);
    letter('Y', KeyCtrl);
    EXPECT_EQ(editCell(map(), 3, 2, kMiddle), Box);
    letter('Z', KeyCtrl);
    EXPECT_EQ(middle(), fresh);
    // Typing the title: Tab into it, letters, Enter out; undone as one step.
    key(KeyTab);
    for (int i = 0; i < 8; ++i) key(KeyBackspace);
    letter('C', KeyShift);
    letter('A');
    letter('T');
    key(KeyEnter);
    EXPECT_STREQ(map().title, "Cat");
    EXPECT_TRUE(findDrawnText("Cat"));
    letter('Z');
    EXPECT_STREQ(map().title, "My level");
}

TEST_F(Editing, TheMousePaintsAlongADragAndTheRightButtonClears) {
    int32_t x = 0, y = 0;
    // The crate from the palette, by its picture.
    bool picked = false;
    for (int32_t px = 40; px < 316 && !picked; ++px)
        for (int32_t py = 164; py < 200 && !picked; ++py) {
            pen(EventKind::PenDown, px, py);
            pen(EventKind::PenUp, px, py);
            picked = run().chosen == Crate;
            px += 5;  // a palette entry is 12 px wide
        }
    ASSERT_TRUE(picked);
    const size_t steps = run().edit.undo.size();
    cellPoint(2, 2, x, y);
    pen(EventKind::PenDown, x, y);
    for (int32_t cx : {4, 6}) {  // a fast mouse skips cells: the ones between are painted too
        cellPoint(cx, 2, x, y);
        pen(EventKind::PenMove, x, y);
    }
    pen(EventKind::PenUp, x, y);
    EXPECT_EQ(middle().substr(2 * 13, 12), "#.ccccc....#") << middle();
    EXPECT_EQ(run().edit.undo.size(), steps + 1);  // the drag is one step
    cellPoint(4, 2, x, y);
    pen(EventKind::PenDown, x, y, 3);
    pen(EventKind::PenUp, x, y, 3);
    EXPECT_EQ(editCell(map(), 4, 2, kMiddle), Empty);
    // A move of the mouse with no button held paints nothing; outside the editor the right
    // button is no tap.
    letter('Z', KeyCtrl);
    letter('Z', KeyCtrl);
    EXPECT_EQ(middle().substr(2 * 13, 12), "#..........#");
}

TEST_F(Editing, PlayItNowInTheFrameLoopAndComeBackToTheMapAsItWas) {
    const std::string before = middle();
    const int32_t highest = game->progress.highestLevel;
    letter('P');
    ASSERT_EQ(screens->open, ScreenNone);
    headless::runScriptMove(*game, *data, kMoveWait);
    ASSERT_EQ(game->phase, Playing);
    EXPECT_EQ(game->world.mapWidth, kEditNewWidth);
    // Walking and pushing change the world, not the editor's map; Escape goes back to it.
    headless::runScriptMove(*game, *data, 1);
    headless::runScriptMove(*game, *data, 1);
    EXPECT_GT(game->hero.heroCellX, 1);
    key(KeyEscape);
    ASSERT_EQ(screens->open, ScreenEditor);
    EXPECT_EQ(middle(), before);
    EXPECT_EQ(game->phase, Starting);
    // Again, to the exit this time: the editor comes back on its own and says how it went.
    letter('P');
    for (int i = 0; i < 40 && screens->open == ScreenNone; ++i) headless::runScriptMove(*game, *data, 1);
    ASSERT_EQ(screens->open, ScreenEditor);
    EXPECT_NE(run().line.find("Finished in 10 moves"), std::string::npos) << run().line;
    EXPECT_EQ(game->progress.highestLevel, highest);
    EXPECT_FALSE(fs::exists(folders.player / "LevelInfo.dat"));
    EXPECT_FALSE(fs::exists(folders.player / "replays" / "00-latest.txt"));
    EXPECT_FALSE(fs::exists(folders.player / "resume.txt"));
    // A map that is no level yet does not play, and says why.
    run().cursorX = kEditNewWidth - 1;
    run().cursorY = kEditNewHeight / 2;
    key(KeyDelete);
    letter('P');
    EXPECT_EQ(screens->open, ScreenEditor);
    EXPECT_NE(run().line.find("no way out"), std::string::npos) << run().line;
}

TEST_F(Editing, SavesTheSourceAndTheShortestWayIntoThePlayersFolder) {
    run().chosen = Box;
    run().cursorX = 4;
    run().cursorY = kEditNewHeight / 2;
    key(KeySpace);  // a box in the hero's way: the shortest way pushes it
    passesUntilVerdict();
    letter('S');
    const fs::path source = folders.player / "levels" / "level-01.txt";
    ASSERT_TRUE(fs::exists(source)) << run().line;
    EXPECT_NE(run().line.find("Saved level-01.txt"), std::string::npos);
    std::ifstream in(source);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), levelSourceText(map()));
    letter('K');
    EXPECT_TRUE(fs::exists(folders.player / "levels" / "level-01.solution")) << run().line;
    // A map with no hero is not saved, and the line says why.
    run().cursorX = 1;
    key(KeyDelete);
    letter('S');
    EXPECT_NE(run().line.find("no hero"), std::string::npos) << run().line;
    // The list of the player's levels holds it; Enter on it opens it, once warned that the
    // changes since the save would go.
    letter('L');
    EXPECT_TRUE(findDrawnText("level-01.txt"));
    key(KeyEscape);
    EXPECT_EQ(run().mode, EditorEditing);  // back to the map it was opened from
    letter('L');
    key(KeyDown);
    key(KeyEnter);
    EXPECT_NE(run().line.find("not saved"), std::string::npos) << run().line;
    EXPECT_EQ(run().mode, EditorChoosing);
    key(KeyEnter);
    EXPECT_TRUE(fs::equivalent(run().path, source)) << run().path;
    EXPECT_EQ(editCell(map(), 1, kEditNewHeight / 2, kMiddle), HeroRight);
}

TEST_F(Editing, VerdictsArriveWhileTheEditorGoesOnAndFollowTheLatestEdit) {
    // Edits in a row: every one asks again, none waits for an answer.
    run().chosen = Wall;
    key(KeyDown);
    for (int i = 0; i < 6; ++i) {
        key(KeyRight);
        key(KeySpace);
    }
    EXPECT_GT(passesUntilVerdict(), -1);
    EditVerdict v = run().verdicts->current();
    ASSERT_EQ(v.finish, FinishYes);
    EXPECT_EQ(v.frames, static_cast<int32_t>(v.shortest.size()));
    EXPECT_EQ(v.keys, 10);  // ten steps right, straight to the door
    key(KeyRight);  // redrawn
    EXPECT_TRUE(findDrawnText("Finishable, proven"));
    EXPECT_TRUE(findDrawnText((std::to_string(v.frames) + " frames, 10 keys").c_str()));
    // The designer's measures below: nothing pushed on the way, no first action to be a trap.
    EXPECT_TRUE(findDrawnText("Actions: 0"));
    EXPECT_TRUE(findDrawnText("Traps: 0 of 0"));
    char difficulty[32];
    std::snprintf(difficulty, sizeof difficulty, "Difficulty %.1f", v.difficulty);
    EXPECT_TRUE(findDrawnText(difficulty));
    // Walling the exit up: proven unfinishable.
    run().cursorX = kEditNewWidth - 2;
    run().cursorY = kEditNewHeight / 2;
    key(KeySpace);
    passesUntilVerdict();
    v = run().verdicts->current();
    EXPECT_EQ(v.finish, FinishNo);
    key(KeyRight);
    EXPECT_TRUE(findDrawnText("Unfinishable, proven"));
}

TEST_F(Editing, MyLevelsInTheLevelListAndTheHelpScreenLeadBackToTheEditor) {
    // F1 shows the editor's own keys; Escape comes back to the editor.
    key(KeyF1);
    ASSERT_EQ(screens->open, ScreenHelp);
    EXPECT_TRUE(findDrawnText("Editor controls"));
    key(KeyEscape);
    ASSERT_EQ(screens->open, ScreenEditor);
    // Escape leaves the editor; the level list's last row, My levels, lists the player's own
    // levels (a new one first), and Escape goes back to the list.
    key(KeyEscape);
    ASSERT_EQ(screens->open, ScreenNone);
    key(KeyA + ('L' - 'A'));
    ASSERT_EQ(screens->open, ScreenLevelList);
    for (int i = 0; i < 60; ++i) key(KeyDown);
    EXPECT_STREQ(screens->spoken, "Levels: My levels");  // a screen reader hears the row's name
    key(KeyEnter);
    ASSERT_EQ(screens->open, ScreenEditor);
    EXPECT_EQ(run().mode, EditorChoosing);
    EXPECT_TRUE(findDrawnText("A new level"));
    key(KeyEscape);
    EXPECT_EQ(screens->open, ScreenLevelList);
}

TEST_F(Editing, CodesGoOntoTheClipboardAndComeBackAsALevel) {
    passesUntilVerdict();
    letter('C', KeyCtrl);
    char code[kShareCodeMaxChars + 1] = {};
    ASSERT_TRUE(platformGetClipboard(code, sizeof code));
    SharedLevel shared;
    ShareCodeRefusal refusal;
    ASSERT_TRUE(decodeShareCode(code, shared, refusal)) << shareCodeRefusalText(refusal);
    EXPECT_TRUE(shared.hasSolution);
    EXPECT_EQ(levelSourceText(shared.map), levelSourceText(map()));
    // Another level, then the code pasted back: the editor holds the level of the code, and says
    // that its solution still finishes it.
    letter('N');
    key(KeyRight);
    key(KeyDelete, 0);
    run().cursorX = 5;
    run().chosen = Crate;
    key(KeySpace);
    const uint32_t warnedAt = run().edit.revision;
    letter('V', KeyCtrl);  // the changes are not saved: a warning first
    EXPECT_NE(levelSourceText(map()), levelSourceText(shared.map));
    letter('V', KeyCtrl);
    EXPECT_EQ(levelSourceText(map()), levelSourceText(shared.map));
    EXPECT_NE(run().line.find("its solution finishes it"), std::string::npos) << run().line;
    // The level from the code counts its edits anew: at the count the warning was given for the
    // level before, leaving it unsaved is still warned of.
    for (int32_t x = 1; run().edit.revision < warnedAt; x = x % 3 + 1) {
        run().cursorX = x;
        run().chosen = run().chosen == Crate ? Wall : Crate;
        key(KeySpace);
    }
    ASSERT_EQ(run().edit.revision, warnedAt);
    const std::string edited = levelSourceText(map());
    letter('V', KeyCtrl);
    EXPECT_EQ(levelSourceText(map()), edited);
    EXPECT_NE(run().line.find("not saved"), std::string::npos) << run().line;
    letter('V', KeyCtrl);
    EXPECT_EQ(levelSourceText(map()), levelSourceText(shared.map));
    // Something that is no code: refused with its place, the map left alone.
    platformSetClipboard("BD1notacode");
    letter('V', KeyCtrl);
    EXPECT_NE(run().line.find("Not a code: character"), std::string::npos) << run().line;
    EXPECT_EQ(levelSourceText(map()), levelSourceText(shared.map));
    // The page's entry point plays a code at once.
    std::string error;
    ASSERT_TRUE(openShareCode(*game, *data, std::string(code).c_str(), 0, error)) << error;
    EXPECT_EQ(screens->open, ScreenNone);
    EXPECT_TRUE(editorPlaying(*screens));
}

}  // namespace

TEST_F(Editing, TheViewGivesTheEditorEveryKeyAndTakesThemBackAfter) {
    // A page hands the game only the keys the view says it takes: in the editor G (take the
    // object) and N (a new level) are its own; while its level plays they are not (but a paste
    // is still the editor's: 2); out of the editor nothing is.
    const auto taken = [&](int32_t k) { return (data->view.keysTaken[k >> 3] >> (k & 7) & 1) != 0; };
    EXPECT_EQ(data->view.editing, 1);
    EXPECT_TRUE(taken(KeyA + ('G' - 'A')));
    EXPECT_TRUE(taken(KeyA + ('N' - 'A')));
    letter('P');  // plays the map as it stands
    ASSERT_TRUE(editorPlaying(*screens));
    EXPECT_EQ(data->view.editing, 2);
    EXPECT_FALSE(taken(KeyA + ('G' - 'A')));
    key(KeyEscape);  // back to editing
    EXPECT_EQ(data->view.editing, 1);
    key(KeyEscape);  // out of the editor
    ASSERT_NE(screens->open, ScreenEditor);
    EXPECT_EQ(data->view.editing, 0);
    EXPECT_FALSE(taken(KeyA + ('G' - 'A')));
}
