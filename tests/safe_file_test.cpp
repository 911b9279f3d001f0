// The safe writer and reader as the player's files meet them: links planted where a save writes
// are never followed, and a FIFO, a folder or a device where a file should be is named for what
// it is and never waited on.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game/player_files.h"
#include "game/progress.h"
#include "game/settings.h"
#include "tests/support/player_folder.h"
#include "tests/support/temp_dir.h"
#include "world/datafolder.h"
#include "tests/support/folder_seam.h"
#include "world/safe_file.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as "", so comparing with the non-empty texts below also fails
// when the file is gone.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SafeFiles : public ::testing::Test {
protected:
    // Must stay declared before root and player: both are references into it, and members are
    // initialised in the order they are declared.
    test::OwnFolders folders{"safe-files"};
    const fs::path& root = folders.root;
    const fs::path& player = folders.player;
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test plants links or
        // files without its own player folder.
        ASSERT_TRUE(fs::is_directory(player));
        fs::create_directories(player / "replays");
    }
};

TEST_F(SafeFiles, LinksPlantedWhereASaveWritesAreNeverFollowed) {
    struct Save {
        const char* file;
        std::function<int()> write;
    };
    Settings settings;
    defaultSettings(settings);
    std::string why;
    // Each writer returns 1 on success. Three ways of naming the file are covered: saveProgress
    // takes no path, writePlayerFile takes a name relative to the player's folder, and the other
    // two take a full path.
    const Save saves[] = {
        {"LevelInfo.dat", [] { return saveProgress(9); }},
        {"settings.txt", [&] { return saveSettingsTo((player / "settings.txt").c_str(), settings); }},
        {"resume.txt", [&] { return writePlayerFile("resume.txt", "ours\n", why); }},
        {"replays/01-best.txt", [&] { return writePlayerFile("replays/01-best.txt", "ours\n", why); }},
        {"replays/01-latest.txt", [&] { return writePlayerFile("replays/01-latest.txt", "ours\n", why); }},
        {"export.txt", [&] { return writeFileSafely((player / "export.txt").c_str(), "ours\n", 5); }},
    };
    const fs::path victim = root / "victim.txt", victimAtTarget = root / "victim-at-target.txt";
    for (const Save& s : saves) {
        SCOPED_TRACE(s.file);
        // Both victims are written afresh for every writer, so each round is judged alone. The
        // temporary stream closes at the end of the statement, which puts the text on disk before
        // the save runs.
        std::ofstream(victim) << "keep me";
        std::ofstream(victimAtTarget) << "keep me too";
        const fs::path target = player / s.file;
        // Every name a save of this process can take first, and the one earlier versions took.
        fs::create_symlink(victim, target.string() + ".new");
        // With process id 4321, settings.txt gets links from settings.txt.new-4321-1 to
        // settings.txt.new-4321-12.
        for (int serial = 1; serial <= 12; ++serial)
            fs::create_symlink(victim, target.string() + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial));
        // The target's link leads to a second victim, so a failure tells whether the temporary
        // name or the target itself was followed.
        fs::create_symlink(victimAtTarget, target);
        ASSERT_EQ(s.write(), 1) << why;
        EXPECT_EQ(readText(victim), "keep me");
        EXPECT_EQ(readText(victimAtTarget), "keep me too") << "the target itself is not written through its link";
        // symlink_status looks at the entry itself; plain is_regular_file(target) would follow a
        // surviving link and pass on the victim.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "the link at the target is replaced";
        EXPECT_TRUE(fs::is_symlink(target.string() + ".new")) << "a link is not ours to remove";
    }
}

TEST_F(SafeFiles, WhatStandsInAFilesPlaceIsNamedAndNeverWaitedOn) {
    const fs::path fifo = player / "settings.txt";
    // Nobody opens the other end, so a plain blocking open of this FIFO would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = player / "folder.txt";
    fs::create_directories(folder);
    const fs::path socketPath = player / "socket.txt";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind creates the socket's file. Where it fails nothing stands at that path, and the case
    // below expects Missing with no reason.
    const bool bound = bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const fs::path large = player / "large.txt";
    // 100 bytes against the limit of 99 passed below: one byte too many.
    std::ofstream(large) << std::string(100, 'x');
    struct Case {
        fs::path path;
        ReadResult result;
        const char* says;
    };
    // Refused comes with a reason, Missing with an empty one. A missing parent folder, or a plain
    // file used as a folder, counts as Missing too.
    const Case cases[] = {
        {fifo, ReadResult::Refused, "is a FIFO, not a file"},
        {folder, ReadResult::Refused, "is a folder, not a file"},
        {"/dev/zero", ReadResult::Refused, "is a device, not a file"},
        {socketPath, bound ? ReadResult::Refused : ReadResult::Missing, bound ? "is a socket, not a file" : ""},
        {large, ReadResult::Refused, "is larger than 99 bytes"},
        {player / "none.txt", ReadResult::Missing, ""},
        {player / "none" / "none.txt", ReadResult::Missing, ""},
        {large / "under-a-file.txt", ReadResult::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string text, why;
        EXPECT_EQ(readFileSafely(c.path.c_str(), 99, text, why), c.result);
        EXPECT_EQ(why, c.says);
        // A refused read hands back nothing, not even the first 99 bytes of large.txt.
        EXPECT_EQ(text, "");
    }
    close(sock);

    // The settings from a FIFO: the defaults, with the reason.
    Settings s;
    char notice[160];
    EXPECT_EQ(loadSettingsFrom(fifo.c_str(), s, notice, sizeof notice), 0);
    EXPECT_STREQ(notice, "is a FIFO, not a file");
    // A best replay that is a FIFO reads as none, and the next finish replaces it with a file.
    ASSERT_EQ(mkfifo((player / "replays/01-best.txt").c_str(), 0600), 0);
    std::string text, why;
    // Starts at 1 so that the 0 expected below must come from the call: a FIFO can't be read as a
    // replay, yet the name is taken.
    int missing = 1;
    EXPECT_EQ(readPlayerFile("replays/01-best.txt", 4096, text, why, &missing), 0);
    EXPECT_EQ(missing, 0);
    EXPECT_NE(why.find("replays/01-best.txt is a FIFO, not a file"), std::string::npos) << why;
    ASSERT_EQ(writePlayerFile("replays/01-best.txt", "a replay\n", why), 1) << why;
    EXPECT_EQ(readText(player / "replays/01-best.txt"), "a replay\n");
}

TEST_F(SafeFiles, AFileWhereAFolderShouldBeIsNamed) {
    // SetUp made replays a folder, and a file can't be created under that name until it is gone.
    fs::remove_all(player / "replays");
    std::ofstream(player / "replays") << "not a folder";
    std::string why;
    EXPECT_EQ(writePlayerFile("replays/02-best.txt", "x", why), 0);
    EXPECT_NE(why.find("replays is a file, not a folder"), std::string::npos) << why;
    // The reason has to name the obstacle itself, not claim that the player has no folder at all.
    EXPECT_EQ(why.find("no per-user folder"), std::string::npos) << why;
    fs::remove(player / "replays");
    // Unlike a link or a FIFO, which a save replaces, a folder at the target makes the write
    // return 0 with a reason.
    fs::create_directories(player / "resume.txt");
    EXPECT_EQ(writePlayerFile("resume.txt", "x", why), 0);
    EXPECT_NE(why.find("resume.txt: a folder stands in its place"), std::string::npos) << why;
}

}  // namespace
