// A level set of the player's own: a folder of sources read in the order of their names, the
// ones that do not load listed with their reason (never stopping the rest, never waiting on a
// FIFO), solutions beside them, and the set's player files in a folder of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/level_set.h"
#include "game/level_watch.h"
#include "session/history.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

// Five cells wide with the hero in column 1 and the exit in column 4, so three steps right finish
// it: that is why "3R" serves as its solution and a width of 5 marks it in the table.
const char* const kRoom = "title: Room\nnote: Walk out.\nmiddle:\n#####\n#>..E\n#####\n";

// Writing a name a second time replaces the file, and the temporary stream is closed before write
// returns, so a read that follows sees the whole text.
struct SetFolder {
    test::TempDir dir{"level-set"};
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path / name, std::ios::binary) << text; }
};

// Names are compared as text, so "10-d.txt" comes before "9-after-10.txt". The hidden file and the
// one not ending in .txt get no entry at all, while a .txt that fails to load keeps its place in
// the list with a reason.
TEST(LevelSet, ReadsEveryLoadableSourceInNameOrderAndListsTheRestWithTheirReason) {
    SetFolder f;
    f.write("01-a.txt", kRoom);
    f.write("01-a.solution", "3R\n");
    f.write("02-ragged.txt", "title: T\nnote: N\nmiddle:\n####\n#>E\n####\n");
    f.write("03-c.txt", kRoom);
    // Q is no move. The level itself must still load; the solution alone is dropped, with its own
    // reason.
    f.write("03-c.solution", "3Q\n");
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here, so a reader
    // that opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((f.dir.path / "04-fifo.txt").c_str(), 0600), 0);
    fs::create_directory(f.dir.path / "05-folder.txt");
    f.write("10-d.txt", kRoom);
    f.write("9-after-10.txt", kRoom);
    f.write("notes.md", "not a level");
    f.write(".hidden.txt", kRoom);
    f.write("06-no-hero.txt", "title: T\nnote: N\nmiddle:\n#..E\n");

    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(f.dir.path.c_str(), set, error)) << error;
    struct Want {
        const char* name;
        int loaded;
        const char* reason;
        int hasSolution;
    } want[] = {
        {"01-a.txt", 1, "", 1},
        {"02-ragged.txt", 0, "02-ragged.txt:5: ragged row", 0},
        {"03-c.txt", 1, "", 0},
        {"04-fifo.txt", 0, "04-fifo.txt: is a FIFO", 0},
        {"05-folder.txt", 0, "05-folder.txt: ", 0},
        {"06-no-hero.txt", 0, "06-no-hero.txt:1: no hero", 0},
        {"10-d.txt", 1, "", 0},
        {"9-after-10.txt", 1, "", 0},
    };
    // Fatal on purpose: the loop below indexes the set by the position in want.
    ASSERT_EQ(set.levels.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const LevelSetEntry& e = set.levels[i];
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(e.name, want[i].name);
        EXPECT_EQ(e.loaded, want[i].loaded);
        // Searching backwards from position 0 tests for a prefix, so want holds just the start of
        // each message.
        EXPECT_EQ(e.reason.rfind(want[i].reason, 0), 0u) << e.reason;
        EXPECT_EQ(e.reason.find('\n'), std::string::npos);
        EXPECT_EQ(e.hasSolution, want[i].hasSolution);
    }
    // The count is spelled out: "3R" becomes three moves, one for each frame.
    EXPECT_EQ(set.levels[0].solution.size(), 3u);
    EXPECT_NE(set.levels[2].solutionReason.find("03-c.solution:1:"), std::string::npos) << set.levels[2].solutionReason;
    auto table = std::make_unique<LevelTable>();
    // Levels that did not load take no slot in the table. Of the eight entries four loaded, so
    // they fill slots 0 to 3, 9-after-10 is in slot 3 and slot 4 stays blank. A position in the
    // set is therefore not always a position in the table.
    EXPECT_EQ(levelSetTable(set, *table), 4);
    EXPECT_EQ(table->levels[3].width, 5);
    EXPECT_EQ(table->levels[4].width, 0);
}

TEST(LevelSet, HoldsAsManyLevelsAsTheGameAndSaysWhichAreLeftOut) {
    SetFolder f;
    for (int i = 0; i < kLevelCount + 2; ++i) {
        char name[32];
        // The zero padding keeps the order of the names equal to the order of the numbers, which
        // the checks by index rely on.
        std::snprintf(name, sizeof name, "%03d.txt", i);
        f.write(name, kRoom);
    }
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(f.dir.path.c_str(), set, error)) << error;
    ASSERT_EQ(set.levels.size(), static_cast<size_t>(kLevelCount + 2));
    // With 51 levels allowed, 000 to 050 load. 051 and 052 are still listed, but as not loaded,
    // and reading the folder succeeds all the same.
    EXPECT_EQ(set.levels[kLevelCount - 1].loaded, 1);
    EXPECT_EQ(set.levels[kLevelCount].loaded, 0);
    EXPECT_EQ(set.levels[kLevelCount + 1].reason, "052.txt: beyond the 51 levels a set holds");
}

TEST(LevelSet, AFolderThatIsNoneIsRefusedAndAnEmptyOneIsAnEmptySet) {
    SetFolder f;
    LevelSet set;
    std::string error;
    EXPECT_FALSE(readLevelSet((f.dir.path / "missing").c_str(), set, error));
    EXPECT_NE(error.find("missing: no such folder"), std::string::npos) << error;
    f.write("file", "x");
    EXPECT_FALSE(readLevelSet((f.dir.path / "file").c_str(), set, error));
    EXPECT_NE(error.find("file: not a folder"), std::string::npos) << error;
    fs::create_directory(f.dir.path / "empty");
    ASSERT_TRUE(readLevelSet((f.dir.path / "empty").c_str(), set, error)) << error;
    EXPECT_TRUE(set.levels.empty());
}

TEST(LevelSet, ItsPlayerFilesLiveApartFromTheMainSetsInAFolderNamedByItsDigest) {
    test::TempDir home("level-set-home");
    ASSERT_EQ(setenv("XDG_DATA_HOME", home.path.c_str(), 1), 0);
    // Both folders are empty, so the digests can differ by where the folders are, not by what they
    // hold.
    SetFolder a, b;
    LevelSet setA, setB, again;
    std::string error;
    ASSERT_TRUE(readLevelSet(a.dir.path.c_str(), setA, error));
    ASSERT_TRUE(readLevelSet(b.dir.path.c_str(), setB, error));
    ASSERT_TRUE(readLevelSet((a.dir.path / "." ).c_str(), again, error));
    EXPECT_EQ(setA.digest.size(), 16u);
    EXPECT_NE(setA.digest, setB.digest);
    EXPECT_EQ(setA.digest, again.digest) << "the same folder, however it is written";

    char main[kPathMax], own[kPathMax], replay[kPathMax];
    ASSERT_TRUE(userFilePath(main, "LevelInfo.dat"));
    // The subfolder is state of the whole process. The main path is taken before it is set, and
    // nullptr puts it back so that later paths, in other tests too, are the main set's again.
    ASSERT_TRUE(setPlayerFilesSubfolder(levelSetSubfolder(setA).c_str()));
    ASSERT_TRUE(userFilePath(own, "LevelInfo.dat"));
    ASSERT_TRUE(userFilePath(replay, "replays/03-best.txt"));
    ASSERT_TRUE(setPlayerFilesSubfolder(nullptr));
    const std::string folder = (home.path / "barrowdeep" / "sets" / setA.digest).string() + "/";
    EXPECT_EQ(std::string(main), (home.path / "barrowdeep" / "LevelInfo.dat").string());
    EXPECT_EQ(std::string(own), folder + "LevelInfo.dat");
    EXPECT_EQ(std::string(replay), folder + "replays/03-best.txt");
    // No replay was written: asking for the path is enough to have its folder made.
    EXPECT_TRUE(fs::is_directory(folder + "replays"));
    char back[kPathMax];
    ASSERT_TRUE(userFilePath(back, "LevelInfo.dat"));
    EXPECT_STREQ(back, main);
    // In turn: climbing out, an absolute path, an empty part, a dot in a name, no closing slash,
    // and a space.
    for (const char* bad : {"../up/", "/abs/", "sets//x/", "sets/a.b/", "sets/x", "sets/a b/"})
        EXPECT_FALSE(setPlayerFilesSubfolder(bad)) << bad;
    ASSERT_TRUE(userFilePath(back, "LevelInfo.dat"));
    EXPECT_STREQ(back, main) << "a refused subfolder changes nothing";
}

// --watch-files: a source that changes is read again into the game's table and texts, and the
// level in play starts again as it now is; one that no longer loads keeps its last good version.
TEST(LevelSet, ASourceThatChangesIsReadAgainAndABrokenOneKeepsItsLastGoodVersion) {
    SetFolder f;
    f.write("01-a.txt", kRoom);
    f.write("02-b.txt", kRoom);
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(f.dir.path.c_str(), set, error)) << error;
    auto game = std::make_unique<Game>();
    auto data = std::make_unique<GameData>();
    auto texts = std::make_unique<LevelTexts>();
    data->loaded.levelCount = levelSetTable(set, data->loaded.levels);
    game->phase = Playing;
    // The second level, 02-b.txt, is the one in play, so changing its source must restart it.
    game->progress.level = 1;
    LevelWatch watch(set);
    // The first call finds nothing changed. The time is handed in as an argument, so the loops
    // below move a clock of their own forward without sleeping.
    EXPECT_TRUE(watch.changed(0).empty());

    f.write("02-b.txt", "title: Wider\nnote: Walk out.\nmiddle:\n######\n#>...E\n######\n");
    std::vector<size_t> changed;
    // The watch may need more than one look before it reports a change, so time moves on in steps
    // of 1000 until it does, with a limit so that a missed change fails rather than loops forever.
    for (uint32_t t = 2000; changed.empty() && t < 20000; t += 1000) changed = watch.changed(t);
    ASSERT_EQ(changed, std::vector<size_t>{1});
    std::vector<std::string> told = reloadLevels(*game, *data, set, *texts, changed);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "02-b.txt reloaded");
    EXPECT_EQ(data->loaded.levels.levels[1].width, 6);
    EXPECT_STREQ(texts->title[1], "Wider");
    // The number is set one below the level in play and an advance is requested, so the usual move
    // to the next level brings level 1 up again.
    EXPECT_EQ(game->progress.level, 0);  // the level in play starts again with the next frame
    EXPECT_EQ(game->progress.advanceRequest, 1);

    f.write("02-b.txt", "title: Broken\nnote: N\nmiddle:\n####\n#>E\n");
    changed.clear();
    // Starts later than the first loop can end, so the watch never sees time run backwards. The
    // list was emptied first because the loop runs only while it is empty.
    for (uint32_t t = 30000; changed.empty() && t < 50000; t += 1000) changed = watch.changed(t);
    told = reloadLevels(*game, *data, set, *texts, changed);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("02-b.txt:5: ragged row", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("the last good version stays"), std::string::npos) << told[0];
    // Still 6, the width of the first reload and not the 5 of the room read at the start: the last
    // good version is the latest one that loaded.
    EXPECT_EQ(data->loaded.levels.levels[1].width, 6);
    EXPECT_STREQ(texts->title[1], "Wider");
}

}  // namespace
