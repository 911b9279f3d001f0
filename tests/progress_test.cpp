#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/folder_seam.h"
#include "game/progress.h"
#include "tests/support/player_folder.h"
#include "world/datafolder.h"
#ifndef _WIN32
#include "tests/support/as_other_user.h"
#endif
#include "tests/support/temp_dir.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// A data folder and a per-user folder of its own for every test, and the progress file in the
// per-user folder.
class ProgressFile : public ::testing::Test {
protected:
    fs::path root;
    fs::path file;

    void SetUp() override {
        root = test::makeTempDir("progress");
        fs::create_directories(root / "Barrowdeep");
        file = bd::test::playerFolderIn(root) / "LevelInfo.dat";
        resetDataFolderForTests();
        setDataRootOption(root.string().c_str());
        bd::test::usePlayerFolderIn(root);
        seedRandom(12345);
    }
    void TearDown() override {
        resetDataFolderForTests();
        fs::remove_all(root);
    }

    std::vector<uint8_t> bytes() const {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::vector<uint8_t>& b) const {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// Reads little-endian word i. The bytes are widened to unsigned before shifting, since a byte
// promoted to int and shifted by 24 could reach the sign bit.
uint32_t word(const std::vector<uint8_t>& b, int i) {
    return static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
           static_cast<uint32_t>(b[4 * i + 2]) << 16 | static_cast<uint32_t>(b[4 * i + 3]) << 24;
}

void putWord(std::vector<uint8_t>& b, int i, uint32_t w) {
    for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<uint8_t>(w >> (8 * k));
}

// A file written word by word, as the format describes it.
std::vector<uint8_t> handMade(uint32_t level, uint32_t filler) {
    std::vector<uint8_t> b(kProgressBytes);
    uint32_t sum = 0;
    for (int i = 0; i < 31; ++i) {
        uint32_t w = (filler * static_cast<uint32_t>(i + 1)) & 0x7FFF & ~kProgressCarrierBit;
        // Bit i of the level goes into word i, so 44, binary 101100, marks words 2, 3 and 5; words
        // 16 to 30 never carry a level bit. The sum below takes in the marked words and wraps at
        // 32 bits.
        if (i < 16 && (level >> i & 1)) w |= kProgressCarrierBit;
        putWord(b, i, w);
        sum += w;
    }
    putWord(b, 31, sum * kProgressMultiplier);
    return b;
}

}  // namespace

TEST_F(ProgressFile, EveryLevelComesBackAsSaved) {
    for (int32_t level : {0, 1, 13, 50, 51}) {
        saveProgress(level);
        EXPECT_EQ(loadProgress(), level) << level;
        ASSERT_EQ(bytes().size(), 128u);
    }
}

TEST_F(ProgressFile, LayoutCarriesTheLevelInTheCarrierBits) {
    saveProgress(37);  // 100101
    std::vector<uint8_t> b = bytes();
    uint32_t sum = 0;
    for (int i = 0; i < 31; ++i) {
        uint32_t w = word(b, i);
        EXPECT_LE(w & ~kProgressCarrierBit, 0x7FFFu) << "word " << i << " is a random value 0..32767";
        bool carried = (w & kProgressCarrierBit) != 0;
        EXPECT_EQ(carried, i < 16 && ((37 >> i) & 1)) << "word " << i;
        sum += w;
    }
    EXPECT_EQ(word(b, 31), sum * kProgressMultiplier);
    // And a file made by hand to the same rules is read back.
    write(handMade(44, 977));
    EXPECT_EQ(loadProgress(), 44);
}

TEST_F(ProgressFile, TwoSavesOfOneLevelDifferButBothLoad) {
    saveProgress(13);
    std::vector<uint8_t> first = bytes();
    saveProgress(13);
    std::vector<uint8_t> second = bytes();
    EXPECT_NE(first, second);
    EXPECT_EQ(loadProgress(), 13);
    write(first);
    EXPECT_EQ(loadProgress(), 13);
}

TEST_F(ProgressFile, AnyAlteredBitMakesTheFileCountAsAbsent) {
    saveProgress(29);
    const std::vector<uint8_t> good = bytes();
    // Flips each of the 992 bits of the first 31 words in turn, leaving the integrity word as
    // saved. Only one save was made, so there is no backup and the answer is 0.
    for (int bit = 0; bit < 31 * 32; ++bit) {
        std::vector<uint8_t> bad = good;
        bad[bit / 8] = static_cast<uint8_t>(bad[bit / 8] ^ (1u << (bit % 8)));
        write(bad);
        ASSERT_EQ(loadProgress(), 0) << "bit " << bit;
    }
}

TEST_F(ProgressFile, RefusedFilesLoadAsZero) {
    struct Case {
        const char* what;
        std::vector<uint8_t> content;
    };
    std::vector<uint8_t> shortFile = handMade(9, 31);
    shortFile.pop_back();
    std::vector<uint8_t> longFile = handMade(9, 31);
    longFile.push_back(0);
    // The first two have a correct integrity word, so it is the range check, with 51 as the
    // highest level, that has to turn them away.
    const Case cases[] = {
        {"encodes 52 with a matching integrity word", handMade(52, 5)},
        {"encodes 65535", handMade(0xFFFF, 5)},
        {"127 bytes", shortFile},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        write(c.content);
        EXPECT_EQ(loadProgress(), 0) << c.what;
    }
    // Bytes after the 128 are never read: the record is still good.
    write(longFile);
    EXPECT_EQ(loadProgress(), 9);
    fs::remove(file);
    EXPECT_EQ(loadProgress(), 0) << "no file";
}

TEST_F(ProgressFile, NoFolderToWriteInIsSilent) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows then keeps progress in the user's application data (platform/win32/tests)";
#endif
    loadProgress();
    fs::remove_all(root / "home");
    EXPECT_EQ(saveProgress(12), 0);
    EXPECT_EQ(loadProgress(), 0);
}

TEST_F(ProgressFile, ASaveThatCannotBeWrittenSaysWhyAndKeepsWhatWasThere) {
    struct Case {
        const char* what;
        void (*breakIt)(const fs::path& folder);
        const char* reason;
        bool oldProgressStays;
    };
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& f) {
             fs::remove(f / "LevelInfo.dat");
             fs::create_directories(f / "LevelInfo.dat" / "x");
         },
         "a folder stands in its place", false},
        {"no folder", [](const fs::path& f) { fs::remove_all(f); }, "its folder is missing", false},
        // A full or read-only disk, a failing flush: tests/file_fault_test.cpp.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = file.parent_path();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(saveProgress(6), 1);
        c.breakIt(folder);
        char why[512];
        EXPECT_EQ(saveProgress(8, why, sizeof why), 0);
        const std::string line = why;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find(file.string()), std::string::npos) << "names the file: " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (c.oldProgressStays) {
            EXPECT_EQ(loadProgress(), 6);
        }
        for (const auto& e : fs::directory_iterator(fs::exists(folder) ? folder : root))
            EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << "no half-written file is left";
    }
}

#ifndef _WIN32  // POSIX permissions; Windows keeps the files of a read-only folder elsewhere
TEST_F(ProgressFile, AFolderWithoutWritePermissionIsReportedAsSuch) {
    ASSERT_EQ(saveProgress(4), 1);
    using fs::perms;
    const perms readOnly = perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec;
    const fs::path folder = file.parent_path();
    for (fs::path p = folder.parent_path(); p != root.parent_path(); p = p.parent_path())
        fs::permissions(p, readOnly | perms::owner_write);  // open to the ordinary user
    fs::permissions(folder, readOnly);
    const int failures = test::asOrdinaryUser([] {
        char why[512] = "";
        int bad = saveProgress(5, why, sizeof why) != 0;
        bad += std::string(why).find("permission denied") == std::string::npos;
        bad += loadProgress() != 4;
        return bad;
    });
    fs::permissions(folder, perms::owner_all);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(loadProgress(), 4);
}
#endif

TEST_F(ProgressFile, ADamagedFileIsKeptAndTheBackupStandsIn) {
    const fs::path backup = file.string() + ".bak", damaged = file.string() + ".damaged";
    ASSERT_EQ(saveProgress(20), 1);
    EXPECT_FALSE(fs::exists(backup)) << "nothing to back up at the first save";
    ASSERT_EQ(saveProgress(21), 1);
    EXPECT_EQ(loadProgressFrom(backup.string().c_str()), 20) << "the save keeps what it replaced";

    // The file gets damaged: the game starts from the backup, not from 0.
    std::vector<uint8_t> bad = bytes();
    // Byte 17 is the second byte of word 4, so this flips bit 14 of that word and the integrity
    // word no longer matches.
    bad[17] ^= 0x40;
    write(bad);
    EXPECT_EQ(loadProgress(), 20);
    fs::remove(file);
    EXPECT_EQ(loadProgress(), 20) << "a missing file too";

    // The next save writes a new file and keeps the damaged one beside it untouched.
    write(bad);
    ASSERT_EQ(saveProgress(22), 1);
    EXPECT_EQ(loadProgress(), 22);
    std::ifstream in(damaged, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), bad);
    EXPECT_EQ(loadProgressFrom(backup.string().c_str()), 20) << "a damaged file never becomes the backup";
}

// What a power cut can leave (a file of zeros) or what the game never writes adds up as well as
// a record can, yet counts as damaged: the backup stands in and never gives way to it.
TEST_F(ProgressFile, ZerosOrImplausibleWordsCountAsDamaged) {
    std::vector<uint8_t> implausible = handMade(9, 31);
    uint32_t sum = 0;
    putWord(implausible, 20, word(implausible, 20) | 0x10000u);  // above the random source's values
    for (int i = 0; i < 31; ++i) sum += word(implausible, i);
    putWord(implausible, 31, sum * kProgressMultiplier);
    std::vector<uint8_t> carrierLate = handMade(9, 31);
    sum = 0;
    putWord(carrierLate, 18, word(carrierLate, 18) | kProgressCarrierBit);
    for (int i = 0; i < 31; ++i) sum += word(carrierLate, i);
    putWord(carrierLate, 31, sum * kProgressMultiplier);
    const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(kProgressBytes, 0), implausible, carrierLate};
    for (const std::vector<uint8_t>& bad : cases) {
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        ASSERT_EQ(saveProgress(20), 1);
        ASSERT_EQ(saveProgress(21), 1);
        write(bad);
        EXPECT_EQ(loadProgress(), 20) << "the backup stands in";
        ASSERT_EQ(saveProgress(22), 1);
        EXPECT_EQ(loadProgressFrom((file.string() + ".bak").c_str()), 20) << "the bad file never becomes the backup";
        std::ifstream in(file.string() + ".damaged", std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), bad) << "kept aside as it was";
    }
}

#ifndef _WIN32  // links and process numbers as POSIX has them
// A save killed midway leaves its temporary file beside the progress. The next start removes
// such files, but only files of ours: named as ours are, of a program that no longer runs, and
// regular files, never a link (nor what it points to) or a folder.
TEST_F(ProgressFile, WhatAKilledSaveLeftIsClearedAtTheNextStart) {
    ASSERT_EQ(saveProgress(3), 1);
    ASSERT_EQ(saveProgress(4), 1);
    const std::string f = file.string();
    const std::string dead = "999999999";  // above any process number the system gives
    const std::string alive = std::to_string(getppid());
    std::ofstream(f + ".new") << "half";            // as earlier versions named it
    std::ofstream(f + ".new-" + dead + "-7") << "half";
    std::ofstream(f + ".bak.new-" + dead + "-2") << "half";
    std::ofstream(f + ".new-" + alive + "-1") << "another copy's save in progress";
    const fs::path victim = root / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, f + ".new-" + dead + "-8");
    fs::create_directories(f + ".new-" + dead + "-9");
    const bool asRoot = geteuid() == 0;  // then a file can be given to another user
    if (asRoot) {
        std::ofstream(f + ".new-" + dead + "-10") << "somebody else's";
        ASSERT_EQ(chown((f + ".new-" + dead + "-10").c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(loadProgress(), 4);
    if (asRoot) {
        EXPECT_TRUE(fs::exists(f + ".new-" + dead + "-10")) << "another user's file is not ours to remove";
    }
    EXPECT_FALSE(fs::exists(f + ".new"));
    EXPECT_FALSE(fs::exists(f + ".new-" + dead + "-7"));
    EXPECT_FALSE(fs::exists(f + ".bak.new-" + dead + "-2"));
    EXPECT_TRUE(fs::exists(f + ".new-" + alive + "-1"));
    EXPECT_TRUE(fs::is_symlink(f + ".new-" + dead + "-8"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me") << "what a link points to is never touched";
    EXPECT_TRUE(fs::is_directory(f + ".new-" + dead + "-9"));
}
#endif

TEST(ProgressRandom, SeededSourceRepeatsAndStaysInRange) {
    seedRandom(99);
    std::vector<int32_t> first;
    for (int i = 0; i < 1000; ++i) first.push_back(nextRandom());
    seedRandom(99);
    bool sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        int32_t v = nextRandom();
        ASSERT_EQ(v, first[i]);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        // The range 0 to 32767 takes 15 bits, and a value above 16383 has the highest of them set.
        sawHigh = sawHigh || v > 16383;
    }
    EXPECT_TRUE(sawHigh) << "the top bit of the range is used";
}
