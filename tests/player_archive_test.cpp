// The player's files as one file: the strict reader (every way a damaged or foreign file is
// refused, with nothing written), and an export from one per-user folder imported into a fresh
// one restoring every file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/player_archive.h"
#include "game/progress.h"
#include "tests/support/folder_seam.h"
#include "tests/support/player_folder.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// Checks the one-file form of the player's files in two ways. Small texts go through readText,
// which hands them on as bytes with their length, and the reader must take or refuse each. Then a
// folder holding files that belong in an archive and others that don't is exported, and the result
// is imported into a second folder and compared with the first. Export and import take no folder
// as an argument, so useSide must choose the side before each of them.
int readText(const std::string& text, std::vector<ArchivedFile>& files, std::string& error) {
    return readPlayerArchive(reinterpret_cast<const uint8_t*>(text.data()), text.size(), files, error);
}

TEST(PlayerArchive, TheReaderTakesOnlyAWellFormedArchiveOfThePlayersFiles) {
    const std::string head = "barrowdeep-player-files 1\n";
    // Each size counts the file's own bytes and not the newline that closes them: "volume 5\n" is
    // 9, so a blank line seems to follow it, while "R D" is 3 and ends without a newline of its
    // own.
    const std::string good = head + "file settings.txt 9\nvolume 5\n\nfile replays/03-best.txt 3\nR D\nend\n";
    // The reason is a piece of the expected message, so a text refused on other grounds fails its
    // case too. The sizes over kArchiveFileMax come without their bytes and must still be called
    // too large, not cut short: the bound is checked before the bytes are looked for.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // nullptr: read
    } cases[] = {
        {"good", good, nullptr},
        {"nothing in it", head + "end\n", nullptr},
        {"another kind of file", "barrowdeep-data 1\n", "does not start with"},
        {"no end", head + "file settings.txt 1\nx\n", "without its 'end' line"},
        {"after the end", good + "x", "follows its 'end' line"},
        {"a path out of the folder", head + "file ../settings.txt 1\nx\nend\n", "not one of the player's files"},
        {"a level past the last", head + "file replays/51-best.txt 1\nx\nend\n", "not one of the player's files"},
        {"a temporary file", head + "file LevelInfo.dat.new 1\nx\nend\n", "not one of the player's files"},
        {"no size", head + "file settings.txt\nend\n", "not one of the player's files"},
        {"a size with a sign", head + "file settings.txt -1\nx\nend\n", "is not a number"},
        {"a size with a leading zero", head + "file settings.txt 01\nx\nend\n", "is not a number"},
        {"a progress file too large", head + "file LevelInfo.dat 129\n" + std::string(129, 'x') + "\nend\n", "larger than it can be"},
        {"a file over the bound", head + "file resume.txt 99999999\nend\n", "larger than it can be"},
        {"cut short", head + "file settings.txt 50\nvolume 5\nend\n", "is cut short"},
        {"no newline after the bytes", head + "file settings.txt 2\nxyzend\n", "is cut short"},
        {"twice", head + "file resume.txt 1\nx\nfile resume.txt 1\ny\nend\n", "in it twice"},
        {"an unknown line", head + "folder replays\nend\n", "does not understand"},
        {"levels of the player's", head + "file levels/my-cave_2.v1.txt 1\nx\nfile levels/my-cave_2.v1.solution 1\nR\nend\n", nullptr},
        {"a level out of its folder", head + "file levels/../settings.txt 1\nx\nend\n", "not a name a level"},
        {"a level in a folder within", head + "file levels/sub/a.txt 1\nx\nend\n", "not a name a level"},
        {"a level's name with '..'", head + "file levels/a..b.txt 1\nx\nend\n", "not a name a level"},
        {"a hidden level", head + "file levels/.a.txt 1\nx\nend\n", "not a name a level"},
        {"a level's name like an option", head + "file levels/-a.txt 1\nx\nend\n", "not a name a level"},
        {"a level without a name", head + "file levels/.txt 1\nx\nend\n", "not a name a level"},
        {"a level's name with a space", head + "file levels/my level.txt 1\nx\nend\n", "not a name a level"},
        {"a level's name with a backslash", head + "file levels/a\\b.txt 1\nx\nend\n", "not a name a level"},
        {"a level of another kind", head + "file levels/a.tmx 1\nx\nend\n", "not a name a level"},
        {"the levels' folder itself", head + "file levels/ 1\nx\nend\n", "not a name a level"},
        {"a level's name too long", head + "file levels/" + std::string(kLevelFileNameMax + 1, 'a') + ".txt 1\nx\nend\n", "not a name a level"},
        {"a level twice", head + "file levels/a.txt 1\nx\nfile levels/a.txt 1\ny\nend\n", "in it twice"},
        {"a level over the bound", head + "file levels/a.txt " + std::to_string(kArchiveFileMax + 1) + "\nend\n", "larger than it can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ArchivedFile> files;
        std::string error;
        EXPECT_EQ(readText(c.text, files, error), c.reason == nullptr ? 1 : 0) << error;
        if (c.reason != nullptr) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // Holds even where a sound entry came before the bad one, as with a file that is in
            // the archive twice: a refusal hands back no partial list.
            EXPECT_TRUE(files.empty());
        }
    }
    std::vector<ArchivedFile> files;
    std::string error;
    ASSERT_EQ(readText(good, files, error), 1);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].name, "replays/03-best.txt");
    EXPECT_EQ(files[1].bytes, "R D");
    // Writing what was read gives the same text again, so the writer keeps the order of the files
    // and adds nothing of its own.
    EXPECT_EQ(writePlayerArchive(files), good);
}

// Reads in binary mode, so that Windows does not turn line ends into others before the comparison.
// A file that can't be opened gives an empty string.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlayerArchive, AnExportImportedIntoAFreshFolderRestoresEveryFile) {
    test::TempDir dir("archive");
    const fs::path mine = test::playerFolderIn(dir.path / "a"), fresh = test::playerFolderIn(dir.path / "b");
    // Each side a data root of its own too: where the Windows game keeps the player's files.
    auto useSide = [&](const char* side) {
        // The reset comes first because this runs twice in one test, and side b must not go on
        // with what was set for side a.
        resetDataFolderForTests();
        test::usePlayerFolderIn(dir.path / side);
        setDataRootOption((dir.path / side).string().c_str());
        fs::create_directories(test::playerFolderIn(dir.path / side));
    };
    useSide("a");
    fs::create_directories(mine / "replays");
    ASSERT_EQ(saveProgressTo((mine / "LevelInfo.dat").string().c_str(), 17), 1);
    std::ofstream(mine / "settings.txt") << "volume 3\nmute off\n";
    std::ofstream(mine / "resume.txt") << "a level in the middle\n";
    std::ofstream(mine / "replays" / "00-best.txt") << "2R 2D\n";
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. With a zero, a newline and 0xFF inside, the file survives only if its bytes are
    // taken by count, and binary mode keeps the newline a single byte.
    std::ofstream(mine / "replays" / "16-latest.txt", std::ios::binary) << std::string("\0\n\xff", 3);
    std::ofstream(mine / "notes.txt") << "not a file of the game's";
    // The player's own levels: sources and a solution go along; what is not a level of his stays.
    fs::create_directories(mine / "levels" / "sub");
    // These four are the level files expected to travel; the count of the export and the check of
    // the imported folder both rest on this list.
    const char* levels[] = {"levels/level-01.txt", "levels/level-01.solution", "levels/level-02.txt", "levels/My_cave.v2.txt"};
    // Each file holds its own name, so bytes restored under the wrong name show up as a
    // difference.
    for (const char* name : levels) std::ofstream(mine / name) << "the bytes of " << name << "\n";
    std::ofstream(mine / "levels" / ".level-03.txt") << "hidden";
    std::ofstream(mine / "levels" / "my level.txt") << "a name not ours";
    std::ofstream(mine / "levels" / "sub" / "a.txt") << "in a folder within";
    // A solution with no orphan.txt beside it is left out of the export.
    std::ofstream(mine / "levels" / "orphan.solution") << "R";
    // A folder named like a level: the name alone does not make it one.
    fs::create_directories(mine / "levels" / "folder.txt");
    std::string archive, error;
    int count = 0;
    ASSERT_EQ(exportPlayerFiles(archive, count, error), 1) << error;
    // Five files of the game (progress, settings, resume and two replays) and the four in levels.
    EXPECT_EQ(count, 9);
    // In name order, each solution after its source.
    const size_t at[] = {archive.find("file levels/My_cave.v2.txt "), archive.find("file levels/level-01.txt "),
                         archive.find("file levels/level-01.solution "), archive.find("file levels/level-02.txt ")};
    // Checked apart from the order, because npos is the largest size_t: a missing last entry would
    // still pass as sorted.
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(at[i], std::string::npos) << i;
    // Rising positions in the archive mean the expected order. Capitals sort before small letters,
    // so My_cave comes ahead of level-01.
    EXPECT_TRUE(std::is_sorted(std::begin(at), std::end(at)));

    useSide("b");
    // A damaged copy writes nothing.
    std::string damaged = archive.substr(0, archive.size() - 2);
    // Without its last two bytes the archive ends in "en". The damage lies behind every file, so
    // an import that wrote while it read would have left files by now.
    EXPECT_EQ(importPlayerFiles(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), count, error), 0);
    EXPECT_FALSE(fs::exists(fresh / "LevelInfo.dat"));
    ASSERT_EQ(importPlayerFiles(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), count, error), 1) << error;
    EXPECT_EQ(count, 9);
    for (const char* name : {"LevelInfo.dat", "settings.txt", "resume.txt", "replays/00-best.txt", "replays/16-latest.txt"})
        EXPECT_EQ(bytesOf(fresh / name), bytesOf(mine / name)) << name;
    for (const char* name : levels) EXPECT_EQ(bytesOf(fresh / name), bytesOf(mine / name)) << name;
    EXPECT_FALSE(fs::exists(fresh / "notes.txt"));
    size_t imported = 0;
    // Counts what arrived under any name, so a hidden, misnamed or orphaned file that slipped
    // through would raise the number above four.
    for (const auto& e : fs::directory_iterator(fresh / "levels")) imported += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(imported, std::size(levels));
    // Equal bytes are not the whole aim: the restored progress must also load as the 17 saved on
    // side a.
    EXPECT_EQ(loadProgressFrom((fresh / "LevelInfo.dat").string().c_str()), 17);
    // Later tests in the same process must not be left pointing into this temporary folder.
    resetDataFolderForTests();
}

}  // namespace
