// Where the game finds its data and keeps the player's own files: the places it looks in and
// their order, the places it must pass over (and say why), the per-user folder, and the
// progress carried over from where earlier versions kept it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/folder_seam.h"
#include "game/progress.h"
#include "world/data_stamp.h"
#include "world/datafolder.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// A tree of its own: places that may hold game data, a home, and the environment pointed at
// them. Every test starts with nothing set and no installed data.
class Folders : public ::testing::Test {
protected:
    fs::path top;

    void SetUp() override {
        char tmpl[] = "/tmp/bd-folders-XXXXXX";
        top = mkdtemp(tmpl);
        for (const char* v : {"BARROWDEEP_ROOT", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) unsetenv(v);
        setenv("HOME", (top / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (top / "none").c_str(), 1);
        resetDataFolderForTests();
        setInstalledDataFolderForTests(nullptr);
        seedRandom(7);
    }
    void TearDown() override {
        resetDataFolderForTests();
        std::error_code ec;
        fs::permissions(top, fs::perms::owner_all, ec);
        fs::remove_all(top, ec);
    }

    // A data folder without a stamp, as earlier versions copied it: levels that load and the
    // pictures (their contents do not matter to the search).
    std::string dataAt(const std::string& rel) {
        fs::create_directories(top / rel);
        fs::copy_file(fs::path(BD_BINARY_DIR) / "data" / "Barrowdeep" / "MapData.dat", top / rel / "MapData.dat",
                      fs::copy_options::overwrite_existing);
        std::ofstream(top / rel / "GrDataC.dat") << "pictures";
        return (top / rel).string() + "/";
    }
    // The same with a stamp of the given version and build time that lists a sound too.
    std::string stampedAt(const std::string& rel, const char* version, int64_t built) {
        std::string folder = dataAt(rel);
        std::ofstream(top / rel / "SWORD.wav") << "a sound";
        static DataStamp stamp;
        stamp = DataStamp{};
        EXPECT_EQ(parseStampVersion(version, stamp.version), 1);
        stamp.built = built;
        for (const char* name : {"GrDataC.dat", "MapData.dat", "SWORD.wav"}) {
            std::vector<uint8_t> bytes = bytesOf(top / rel / name);
            StampedFile& f = stamp.files[stamp.fileCount++];
            std::snprintf(f.name, sizeof f.name, "%s", name);
            f.size = bytes.size();
            f.digest = digestBytes(kDigestStart, bytes.data(), bytes.size());
        }
        char text[kStampMax];
        size_t len = formatDataStamp(stamp, text, sizeof text);
        std::ofstream(top / rel / kDataStampName, std::ios::binary).write(text, static_cast<std::streamsize>(len));
        return folder;
    }
    std::string at(const std::string& rel) const { return (top / rel).string(); }

    std::string dataFolder() {
        char buf[kPathMax];
        getDataFolder(buf);
        return buf;
    }
    std::string userFolder() {
        char buf[kPathMax];
        getUserFolder(buf);
        return buf;
    }
    static std::vector<uint8_t> bytesOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Folders, EachPlaceInTurnTheFirstWithDataWins) {
    // Every place holds data; the cases take them away from the front one by one.
    const std::string option = dataAt("opt/Barrowdeep"), env = dataAt("env/Barrowdeep"),
                      dataHome = dataAt("xdg-home/barrowdeep"), dirA = dataAt("dirs-a/barrowdeep"),
                      dirB = dataAt("dirs-b/barrowdeep"), installed = dataAt("prefix/share/barrowdeep");
    struct Case {
        const char* what;
        bool withOption, withEnv, withDataHome, withDirA;
        std::string expect;
    } cases[] = {
        {"--root first", true, true, true, true, option},
        {"then BARROWDEEP_ROOT", false, true, true, true, env},
        {"then the per-user data home", false, false, true, true, dataHome},
        {"then XDG_DATA_DIRS in its order", false, false, false, true, dirA},
        {"then its next entry", false, false, false, false, dirB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDataFolderForTests();
        setInstalledDataFolderForTests(installed.c_str());
        if (c.withOption) setDataRootOption(at("opt").c_str());
        if (c.withEnv) setenv("BARROWDEEP_ROOT", at("env").c_str(), 1);
        else unsetenv("BARROWDEEP_ROOT");
        setenv("XDG_DATA_HOME", at(c.withDataHome ? "xdg-home" : "no-home").c_str(), 1);
        setenv("XDG_DATA_DIRS", ((c.withDirA ? at("dirs-a") : at("gone")) + ":" + at("dirs-b")).c_str(), 1);
        EXPECT_EQ(dataFolder(), c.expect);
    }

    // A BARROWDEEP_ROOT that is set but empty counts as not set (not as the current folder).
    resetDataFolderForTests();
    setInstalledDataFolderForTests(installed.c_str());
    setenv("BARROWDEEP_ROOT", "", 1);
    setenv("XDG_DATA_HOME", at("xdg-home").c_str(), 1);
    EXPECT_EQ(dataFolder(), dataHome);
    setenv("XDG_DATA_HOME", at("no-home").c_str(), 1);

    // Last the installed data; and once found, the folder stays for the run.
    resetDataFolderForTests();
    setInstalledDataFolderForTests(installed.c_str());
    setenv("XDG_DATA_DIRS", at("gone").c_str(), 1);
    EXPECT_EQ(dataFolder(), installed);
    setenv("BARROWDEEP_ROOT", at("env").c_str(), 1);
    EXPECT_EQ(dataFolder(), installed);
    char path[kPathMax];
    ASSERT_EQ(dataFilePath(path, "GrDataC.dat"), 1);
    EXPECT_EQ(std::string(path), installed + "GrDataC.dat");
}

TEST_F(Folders, UnusablePlacesArePassedOverAndTheReasonsSaid) {
    const std::string good = dataAt("good/barrowdeep");
    std::ofstream(top / "a-file") << "not a folder";
    fs::create_directories(top / "empty/barrowdeep");
    const std::string tooLong(kPathMax - 20, 'x');
    struct Case {
        const char* what;
        const char* variable;
        std::string value;
        const char* reason;  // what the problem line says about it
    } cases[] = {
        {"too long", "BARROWDEEP_ROOT", "/" + tooLong, "BARROWDEEP_ROOT is longer than the game accepts"},
        {"a file", "BARROWDEEP_ROOT", at("a-file"), "is not a folder"},
        {"missing", "BARROWDEEP_ROOT", at("nowhere"), "nowhere/Barrowdeep/ is missing"},
        {"relative data home", "XDG_DATA_HOME", "good", "XDG_DATA_HOME is not an absolute path (ignored)"},
        {"data home too long", "XDG_DATA_HOME", "/" + tooLong, "XDG_DATA_HOME is longer than the game accepts"},
        {"a folder without the levels", "XDG_DATA_HOME", at("empty"), "empty/barrowdeep/ holds no readable MapData.dat"},
        {"relative entry", "XDG_DATA_DIRS", "good", "the entry 'good' of XDG_DATA_DIRS is not an absolute path"},
        {"entry too long", "XDG_DATA_DIRS", "/" + tooLong, "an entry of XDG_DATA_DIRS is longer than the game accepts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Alone: nothing usable anywhere, so the game says why.
        resetDataFolderForTests();
        setInstalledDataFolderForTests(nullptr);
        setenv(c.variable, c.value.c_str(), 1);
        EXPECT_EQ(dataFolder(), "");
        EXPECT_NE(std::string(dataFolderProblem()).find(c.reason), std::string::npos) << dataFolderProblem();
        // With good data further on: passed over, and nothing to say.
        resetDataFolderForTests();
        setInstalledDataFolderForTests(good.c_str());
        EXPECT_EQ(dataFolder(), good);
        EXPECT_STREQ(dataFolderProblem(), "");
        unsetenv(c.variable);
        setenv("XDG_DATA_DIRS", at("none").c_str(), 1);
    }

    if (geteuid() != 0) {  // root reads every folder
        fs::permissions(top / "good" / "barrowdeep", fs::perms::none);
        resetDataFolderForTests();
        setInstalledDataFolderForTests(good.c_str());
        EXPECT_EQ(dataFolder(), "");
        EXPECT_NE(std::string(dataFolderProblem()).find("cannot be read"), std::string::npos) << dataFolderProblem();
        fs::permissions(top / "good" / "barrowdeep", fs::perms::owner_all);
    }

    // A failed lookup is tried again at the next call.
    resetDataFolderForTests();
    setInstalledDataFolderForTests(nullptr);
    EXPECT_EQ(dataFolder(), "");
    setenv("BARROWDEEP_ROOT", at("good").c_str(), 1);
    fs::rename(top / "good" / "barrowdeep", top / "good" / "Barrowdeep");
    EXPECT_EQ(dataFolder(), at("good") + "/Barrowdeep/");
}

// The per-user data home is also the player's folder, where an old or broken copy of the data
// may lie: it is used only when complete, and never in place of a newer installed set.
TEST_F(Folders, TheSharedPlacesTakeOnlyACompleteDataSetAndTheNewest) {
    const std::string installed = stampedAt("prefix/share/barrowdeep", "0.2", 2000);
    const std::string home = (top / "xdg" / "barrowdeep").string() + "/";
    setenv("XDG_DATA_HOME", at("xdg").c_str(), 1);
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& homeSet);  // after a stamped 0.2 of 2000 is made there
        const char* version;
        int64_t built;
        bool homeWins;
        const char* notice;  // in the line said about the data home ("" for none)
    } cases[] = {
        {"the same build: the first place", nullptr, "0.2", 2000, true, ""},
        {"a newer build at home", nullptr, "0.2", 3000, true, ""},
        {"a newer version at home", nullptr, "0.10", 1000, true, ""},
        {"an older build", nullptr, "0.2", 1000, false, "is older than the one in"},
        {"an older version", nullptr, "0.1.9", 9000, false, "(0.1.9 of 1970-01-01) is older"},
        {"an old unstamped copy", [](const fs::path& d) { fs::remove(d / kDataStampName); }, "0.2", 2000, false,
         "(an unstamped copy) is older"},
        {"pictures changed", [](const fs::path& d) { std::ofstream(d / "GrDataC.dat", std::ios::app) << "x"; }, "0.2",
         9000, false, "damaged: GrDataC.dat is not the file its DataStamp.txt lists"},
        {"a sound missing", [](const fs::path& d) { fs::remove(d / "SWORD.wav"); }, "0.2", 9000, false,
         "incomplete: SWORD.wav is missing"},
        {"the levels cut short", [](const fs::path& d) { fs::resize_file(d / "MapData.dat", 100); }, "0.2", 9000, false,
         "MapData.dat is not the file"},
        {"a damaged stamp", [](const fs::path& d) { std::ofstream(d / kDataStampName, std::ios::app) << "file x\n"; },
         "0.2", 9000, false, "damaged DataStamp.txt (it has a line 7 it does not understand)"},
        {"unstamped and the levels cut short",
         [](const fs::path& d) {
             fs::remove(d / kDataStampName);
             fs::resize_file(d / "MapData.dat", 100);
         },
         "0.2", 9000, false, "damaged: its level file ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(top / "xdg");
        stampedAt("xdg/barrowdeep", c.version, c.built);
        if (c.spoil != nullptr) c.spoil(top / "xdg" / "barrowdeep");
        resetDataFolderForTests();
        setInstalledDataFolderForTests(installed.c_str());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(dataFolder(), c.homeWins ? home : installed);
        std::string said = ::testing::internal::GetCapturedStderr();
        if (c.notice[0] == '\0') {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(said.rfind("barrowdeep: ", 0), 0u) << said;
            EXPECT_NE(said.find(home), std::string::npos) << said;
            EXPECT_NE(said.find(c.notice), std::string::npos) << said;
        }
    }

    // A damaged set with nothing behind it: the game says why instead of starting on it.
    fs::remove_all(top / "xdg");
    stampedAt("xdg/barrowdeep", "0.2", 2000);
    std::ofstream(top / "xdg" / "barrowdeep" / "GrDataC.dat", std::ios::app) << "x";
    resetDataFolderForTests();
    setInstalledDataFolderForTests(nullptr);
    EXPECT_EQ(dataFolder(), "");
    EXPECT_NE(std::string(dataFolderProblem()).find("GrDataC.dat is not the file"), std::string::npos)
        << dataFolderProblem();
    // BARROWDEEP_ROOT is named by the player and taken without the check.
    setenv("BARROWDEEP_ROOT", at("xdg").c_str(), 1);
    fs::rename(top / "xdg" / "barrowdeep", top / "xdg" / "Barrowdeep");
    resetDataFolderForTests();
    EXPECT_EQ(dataFolder(), at("xdg") + "/Barrowdeep/");
}

// The stamp is read strictly: every way a hand-edited or cut-off stamp can go wrong is refused.
TEST(DataStamp, TheReaderTakesOnlyWellFormedStamps) {
    const std::string good = "barrowdeep-data 1\nversion 0.1\nbuilt 1767225600\nfile MapData.dat 12 00000000000000ff\n";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"good", good, nullptr},
        {"empty", "", "is empty"},
        {"no final newline", good.substr(0, good.size() - 1), "ends in the middle of line 4"},
        {"another format", "barrowdeep-data 2\n", "does not start with"},
        {"no build time", "barrowdeep-data 1\nversion 0.1\n", "no version or no build time"},
        {"two versions", "barrowdeep-data 1\nversion 0.1\nversion 0.2\n", "line 3"},
        {"a path for a name", "barrowdeep-data 1\nfile ../x 1 00000000000000ff\n", "line 2"},
        {"a hidden name", "barrowdeep-data 1\nfile .x 1 00000000000000ff\n", "line 2"},
        {"a short digest", "barrowdeep-data 1\nfile x 1 00ff\n", "line 2"},
        {"an upper-case digest", "barrowdeep-data 1\nfile x 1 00000000000000FF\n", "line 2"},
        {"a huge size", "barrowdeep-data 1\nfile x 999999999 00000000000000ff\n", "line 2"},
        {"trailing blank", "barrowdeep-data 1\nversion 0.1 \n", "line 2"},
        {"a listed twice", good + "file MapData.dat 12 00000000000000ff\n", "lists MapData.dat twice"},
        {"too long", good + std::string(kStampMax, '#') + "\n", "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static DataStamp stamp;
        char why[200] = "";
        int ok = parseDataStamp(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), stamp, why, sizeof why);
        EXPECT_EQ(ok, c.reason == nullptr ? 1 : 0) << why;
        if (c.reason != nullptr) {
            EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        }
    }
    // What is written reads back the same.
    static DataStamp a, b;
    ASSERT_EQ(parseDataStamp(reinterpret_cast<const uint8_t*>(good.data()), good.size(), a, nullptr, 0), 1);
    char text[kStampMax];
    size_t len = formatDataStamp(a, text, sizeof text);
    ASSERT_GT(len, 0u);
    ASSERT_EQ(parseDataStamp(reinterpret_cast<const uint8_t*>(text), len, b, nullptr, 0), 1);
    EXPECT_EQ(compareDataStamps(a, b), 0);
    EXPECT_EQ(b.fileCount, 1);
    EXPECT_EQ(b.files[0].digest, 0xffu);
}

TEST_F(Folders, TheRootOptionIsTakenAsGivenUnlessTooLong) {
    // The player named it: the start then says which file is missing there.
    setDataRootOption("/opt/games");
    EXPECT_EQ(dataFolder(), "/opt/games/Barrowdeep/");
    resetDataFolderForTests();
    setInstalledDataFolderForTests(nullptr);
    setDataRootOption(std::string(kPathMax - 20, 'a').c_str());
    EXPECT_EQ(dataFolder(), "");
    EXPECT_NE(std::string(dataFolderProblem()).find("--root"), std::string::npos);
}

TEST_F(Folders, ThePerUserFolderIsMadePrivateInTheDataHome) {
    struct Case {
        const char* what;
        const char* dataHome;  // nullptr: unset
        std::string expect;
    } cases[] = {
        {"XDG_DATA_HOME", "xdg", at("xdg") + "/barrowdeep/"},
        {"unset: ~/.local/share", nullptr, at("home") + "/.local/share/barrowdeep/"},
        {"relative: ignored", "relative/dir", at("home") + "/.local/share/barrowdeep/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDataFolderForTests();
        if (c.dataHome == nullptr) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", c.dataHome[0] == 'r' ? c.dataHome : at(c.dataHome).c_str(), 1);
        EXPECT_EQ(userFolder(), c.expect);
        struct stat st {};
        ASSERT_EQ(stat(c.expect.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // A file in a folder of its own has that folder made on the way.
    char path[kPathMax];
    ASSERT_EQ(userFilePath(path, "replays/03-best.txt"), 1);
    EXPECT_EQ(std::string(path), at("home") + "/.local/share/barrowdeep/replays/03-best.txt");
    EXPECT_TRUE(fs::is_directory(at("home") + "/.local/share/barrowdeep/replays"));
}

TEST_F(Folders, AFolderThatCannotBeMadeIsSaidOnceAndTheGameGoesOn) {
    std::ofstream(top / "blocker") << "a file where the folder would go";
    setenv("XDG_DATA_HOME", (top / "blocker" / "share").c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(userFolder(), "");
    char path[kPathMax];
    EXPECT_EQ(userFilePath(path, "LevelInfo.dat"), 0);
    saveProgress(12);  // silent, and no crash
    EXPECT_EQ(loadProgress(), 0);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("blocker"), std::string::npos) << said;
    EXPECT_NE(said.find("plays on"), std::string::npos) << said;
    EXPECT_NE(std::string(userFolderProblem()), "");

    // An XDG_DATA_HOME too long for the game is said, and the player's files go nowhere else.
    resetDataFolderForTests();
    setenv("XDG_DATA_HOME", ("/" + std::string(1200, 'x')).c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(userFolder(), "");
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("XDG_DATA_HOME is longer than the game accepts"), std::string::npos) << said;
    EXPECT_NE(said.find("without saving"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(at("home") + "/.local/share/barrowdeep")) << "not silently kept in ~/.local/share";

    // Neither HOME nor XDG_DATA_HOME: said the same way.
    resetDataFolderForTests();
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(userFolder(), "");
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("HOME is not set"), std::string::npos) << said;
}

// Progress that earlier versions kept in the data folder comes along once, unchanged, and is
// never lost.
TEST_F(Folders, ProgressInAWritableDataFolderIsCarriedOverOnce) {
    const fs::path data = dataAt("root/Barrowdeep");
    const fs::path mine = top / "xdg" / "barrowdeep" / "LevelInfo.dat";
    setenv("XDG_DATA_HOME", at("xdg").c_str(), 1);
    saveProgressTo((data / "LevelInfo.dat").c_str(), 9);
    const std::vector<uint8_t> old = bytesOf(data / "LevelInfo.dat");

    setDataRootOption(at("root").c_str());
    EXPECT_EQ(loadProgress(), 9);
    EXPECT_EQ(bytesOf(mine), old) << "the same bytes: the format is kept";
    EXPECT_EQ(bytesOf(data / "LevelInfo.dat"), old) << "the old file stays";

    // From now on the per-user file is the progress, even when it says less.
    saveProgressTo(mine.c_str(), 3);
    EXPECT_EQ(loadProgress(), 3);
    saveProgress(4);
    EXPECT_EQ(loadProgressFrom(mine.c_str()), 4);
    EXPECT_EQ(bytesOf(data / "LevelInfo.dat"), old);
}

TEST_F(Folders, WhatIsCarriedOverAndWhatIsNot) {
    setenv("XDG_DATA_HOME", at("xdg").c_str(), 1);
    const fs::path data = dataAt("root/Barrowdeep");
    const fs::path earlier = top / "xdg" / "Barrowdeep";  // where ./play used to put everything
    struct Case {
        const char* what;
        int dataLevel;     // in the data folder (-1: no file, -2: damaged)
        int earlierLevel;  // in the earlier default folder
        int expect;
    } cases[] = {
        {"nothing anywhere", -1, -1, 0},
        {"from the earlier default folder", -1, 12, 12},
        {"the higher of the two", 20, 12, 20},
        {"a damaged file is not carried", -2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDataFolderForTests();
        setInstalledDataFolderForTests(nullptr);
        setDataRootOption(at("root").c_str());
        fs::remove_all(top / "xdg");
        fs::create_directories(earlier);
        fs::remove(data / "LevelInfo.dat");
        if (c.dataLevel >= 0) saveProgressTo((data / "LevelInfo.dat").c_str(), c.dataLevel);
        if (c.dataLevel == -2) std::ofstream(data / "LevelInfo.dat") << "damaged";
        if (c.earlierLevel >= 0) saveProgressTo((earlier / "LevelInfo.dat").c_str(), c.earlierLevel);
        EXPECT_EQ(loadProgress(), c.expect);
        EXPECT_EQ(fs::exists(top / "xdg" / "barrowdeep" / "LevelInfo.dat"), c.expect > 0);
    }

    // The data folder is the per-user folder itself (an old copy of the data there): nothing to do.
    resetDataFolderForTests();
    fs::remove_all(top / "xdg");
    dataAt("xdg/barrowdeep");
    saveProgressTo(at("xdg/barrowdeep/LevelInfo.dat").c_str(), 6);
    EXPECT_EQ(loadProgress(), 6);
    EXPECT_EQ(dataFolder(), at("xdg/barrowdeep") + "/");
}

TEST_F(Folders, WithoutAPerUserFolderTheDataFolderProgressIsStillRead) {
    const fs::path data = dataAt("root/Barrowdeep");
    saveProgressTo((data / "LevelInfo.dat").c_str(), 17);
    std::ofstream(top / "blocker") << "x";
    setenv("XDG_DATA_HOME", (top / "blocker" / "d").c_str(), 1);
    setDataRootOption(at("root").c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadProgress(), 17);
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
