// A level set of the player's own: a folder of sources read in the order of their names, the
// ones that do not load listed with their reason (never stopping the rest, never waiting on a
// FIFO), solutions beside them, and the set's player files in a folder of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game/level_reload.h"
#include "game/level_set.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

const char* const kRoom = "title: Room\nnote: Walk out.\nmiddle:\n#####\n#>..E\n#####\n";

struct SetFolder {
    test::TempDir dir{"level-set"};
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path / name, std::ios::binary) << text; }
};

TEST(LevelSet, ReadsEveryLoadableSourceInNameOrderAndListsTheRestWithTheirReason) {
    SetFolder f;
    f.write("01-a.txt", kRoom);
    f.write("01-a.solution", "3R\n");
    f.write("02-ragged.txt", "title: T\nnote: N\nmiddle:\n####\n#>E\n####\n");
    f.write("03-c.txt", kRoom);
    f.write("03-c.solution", "3Q\n");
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
    ASSERT_EQ(set.levels.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const LevelSetEntry& e = set.levels[i];
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(e.name, want[i].name);
        EXPECT_EQ(e.loaded, want[i].loaded);
        EXPECT_EQ(e.reason.rfind(want[i].reason, 0), 0u) << e.reason;
        EXPECT_EQ(e.reason.find('\n'), std::string::npos);
        EXPECT_EQ(e.hasSolution, want[i].hasSolution);
    }
    EXPECT_EQ(set.levels[0].solution.size(), 3u);
    EXPECT_NE(set.levels[2].solutionReason.find("03-c.solution:1:"), std::string::npos) << set.levels[2].solutionReason;
    auto table = std::make_unique<LevelTable>();
    EXPECT_EQ(levelSetTable(set, *table), 4);
    EXPECT_EQ(table->levels[3].width, 5);
    EXPECT_EQ(table->levels[4].width, 0);
}

TEST(LevelSet, HoldsAsManyLevelsAsTheGameAndSaysWhichAreLeftOut) {
    SetFolder f;
    for (int i = 0; i < kLevelCount + 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d.txt", i);
        f.write(name, kRoom);
    }
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(f.dir.path.c_str(), set, error)) << error;
    ASSERT_EQ(set.levels.size(), static_cast<size_t>(kLevelCount + 2));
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
    ASSERT_TRUE(setPlayerFilesSubfolder(levelSetSubfolder(setA).c_str()));
    ASSERT_TRUE(userFilePath(own, "LevelInfo.dat"));
    ASSERT_TRUE(userFilePath(replay, "replays/03-best.txt"));
    ASSERT_TRUE(setPlayerFilesSubfolder(nullptr));
    const std::string folder = (home.path / "barrowdeep" / "sets" / setA.digest).string() + "/";
    EXPECT_EQ(std::string(main), (home.path / "barrowdeep" / "LevelInfo.dat").string());
    EXPECT_EQ(std::string(own), folder + "LevelInfo.dat");
    EXPECT_EQ(std::string(replay), folder + "replays/03-best.txt");
    EXPECT_TRUE(fs::is_directory(folder + "replays"));
    char back[kPathMax];
    ASSERT_TRUE(userFilePath(back, "LevelInfo.dat"));
    EXPECT_STREQ(back, main);
    for (const char* bad : {"../up/", "/abs/", "sets//x/", "sets/a.b/", "sets/x", "sets/a b/"})
        EXPECT_FALSE(setPlayerFilesSubfolder(bad)) << bad;
    ASSERT_TRUE(userFilePath(back, "LevelInfo.dat"));
    EXPECT_STREQ(back, main) << "a refused subfolder changes nothing";
}

}  // namespace

// The live reload: the folder read again keeps the player's place by name, takes a changed
// source, keeps the last good version of one that broke or is gone (saying why), and takes a
// source that loads again or is new in the order of the names.
TEST(LevelSet, ReadAgainTakesWhatChangedAndKeepsTheLastGoodVersionOfWhatBroke) {
    const char* wide = "title: Wide\nnote: Walk out.\nmiddle:\n#######\n#>....E\n#######\n";
    const char* ragged = "title: T\nnote: N\nmiddle:\n####\n#>E\n####\n";
    SetFolder f;
    f.write("a.txt", kRoom);
    f.write("b.txt", kRoom);
    f.write("c.txt", ragged);
    LevelSet set;
    std::string error;
    ASSERT_TRUE(readLevelSet(f.dir.path.c_str(), set, error)) << error;
    const std::string digest = set.digest;
    std::vector<std::string> said;
    EXPECT_EQ(rereadLevelSet(set, said), 0) << "nothing changed";
    EXPECT_TRUE(said.empty());

    struct Step {
        const char* what;
        std::function<void()> change;
        int changed;  // what the game plays
        std::vector<std::string> names;    // of the levels that load, in order
        std::vector<int> widths;
        std::vector<std::string> said;     // the start of each line said
    };
    std::vector<Step> steps = {
        {"a source changed", [&] { f.write("b.txt", wide); }, 1, {"a.txt", "b.txt"}, {5, 7}, {"b.txt: reloaded"}},
        {"a source broke", [&] { f.write("a.txt", ragged); }, 0, {"a.txt", "b.txt"}, {5, 7},
         {"a.txt:5: ragged row"}},
        {"a broken one loads again", [&] { f.write("c.txt", wide); }, 1, {"a.txt", "b.txt", "c.txt"}, {5, 7, 7},
         {"c.txt: reloaded"}},
        {"a source is gone", [&] { fs::remove(f.dir.path / "b.txt"); }, 0, {"a.txt", "b.txt", "c.txt"}, {5, 7, 7},
         {"b.txt: no longer in the folder"}},
        {"a new source comes before the rest", [&] { f.write("0.txt", wide); }, 1, {"0.txt", "a.txt", "b.txt", "c.txt"},
         {7, 5, 7, 7}, {"0.txt: reloaded"}},
        {"the broken one is mended", [&] { f.write("a.txt", wide); }, 1, {"0.txt", "a.txt", "b.txt", "c.txt"},
         {7, 7, 7, 7}, {"a.txt: reloaded"}},
        {"a file beside them", [&] { f.write("notes.md", "x"); }, 0, {"0.txt", "a.txt", "b.txt", "c.txt"}, {7, 7, 7, 7}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        said.clear();
        EXPECT_EQ(rereadLevelSet(set, said), s.changed);
        std::vector<std::string> names;
        std::vector<int> widths;
        for (const LevelSetEntry& e : set.levels) {
            if (!e.loaded) continue;
            names.push_back(e.name);
            widths.push_back(e.map->level.width);
        }
        EXPECT_EQ(names, s.names);
        EXPECT_EQ(widths, s.widths);
        ASSERT_EQ(said.size(), s.said.size()) << (said.empty() ? "" : said[0]);
        for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].rfind(s.said[i], 0), 0u) << said[i];
        for (const std::string& line : said) {
            if (line.find("ragged") != std::string::npos || line.find("no longer") != std::string::npos) {
                EXPECT_NE(line.find("the last version that loaded plays on"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(set.digest, digest) << "the set's player files stay where they are";
    }
    fs::remove_all(f.dir.path);
    said.clear();
    EXPECT_EQ(rereadLevelSet(set, said), 0) << "a folder gone keeps the set as it was";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no such folder"), std::string::npos) << said[0];
    EXPECT_EQ(set.levels.size(), 4u);
}
