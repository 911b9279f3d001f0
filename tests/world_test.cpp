/*
 * Checks the way from stored bytes to a level that is ready to play, along with the helpers around
 * it: the object tables, the text-map parser, data-file opening and the escaping of quoted text.
 * Level files are built as byte vectors, then loaded whole, damaged in one place or cut short, and
 * judged by the return value, the reason text or the cells that startLevel copies into a Game.
 * Where set-up itself is under test, small text maps take the place of level files. Each test
 * builds its own tables and games, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "session/camera.h"
#ifndef _WIN32
#include "tests/support/as_other_user.h"
#endif
#include "tests/support/temp_dir.h"
#include "tests/support/text_map.h"
#include "water/water.h"
#include "world/printable.h"
#include "world/data_file.h"
#include "world/datafolder.h"
#include "session/level_start.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/text_map.h"

using namespace bd;

namespace {

// A level file in memory, built level by level.
struct LevelFileBuilder {
    // The file image: an int32 count, then for each level an int32 width, an int32 height and
    // width x height x 3 cell bytes, one for each layer.
    std::vector<uint8_t> bytes;
    void int32(int32_t v) {
        // Low byte first, so 51 becomes 51, 0, 0, 0. The cast to unsigned makes the bytes of
        // negative sizes well defined: -1 gives four 0xFF bytes.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void level(int32_t w, int32_t h, uint8_t fill = 0) {
        int32(w);
        int32(h);
        for (int i = 0; i < w * h * 3; ++i) bytes.push_back(fill);
    }
    // The count goes only into the header; 51 levels follow whatever it says. A file with count 50
    // or 52 is therefore wrong in that one field alone. The fills run from 0 to 50, all valid
    // object codes.
    static LevelFileBuilder standard(int count = 51) {
        LevelFileBuilder b;
        b.int32(count);
        for (int i = 0; i < 51; ++i) b.level(3, 2, static_cast<uint8_t>(i % 63));
        return b;
    }
};

// Returns 1 when the table was loaded and 0 when the bytes were refused. Tests that also want the
// reason call loadLevelBytes with a buffer instead.
int load(const LevelFileBuilder& b, LevelTable& t) { return loadLevelBytes(t, b.bytes.data(), b.bytes.size()); }

}  // namespace

TEST(ObjectTables, RowsMatchTheTypeList) {
    // A few rows that the rules lean on; the whole table is data reviewed against the type list.
    EXPECT_EQ(ObjectTypeTable[Floor].frames, 5);
    EXPECT_EQ(ObjectTypeTable[Floor].animFlags, 2);
    EXPECT_EQ(ObjectTypeTable[WaterSource].ticksPerFrame, 100);
    EXPECT_EQ(ObjectTypeTable[WaterTiles].frames, 7);
    EXPECT_EQ(ObjectTypeTable[Lava].frames, 8);
    EXPECT_EQ(ObjectTypeTable[LitBomb].ticksPerFrame, 10);
    EXPECT_EQ(ObjectTypeTable[OpenGate].frames, 4);
    EXPECT_EQ(ObjectWeightTable[HeroRight], 20);
    EXPECT_EQ(ObjectWeightTable[ThrownSwitch], 20);
    EXPECT_EQ(ObjectWeightTable[Crate], 18);
    EXPECT_EQ(ObjectWeightTable[PluggedDrain], 50);
    // Ranges that hold for every row, whatever its values: at least one frame and no more than
    // kMaxFrames, and a tick count that still fits a signed byte.
    for (int i = 0; i < kObjectTypeCount; ++i) {
        EXPECT_GE(ObjectTypeTable[i].frames, 1) << i;
        EXPECT_LE(ObjectTypeTable[i].frames, kMaxFrames) << i;
        EXPECT_TRUE(ObjectTypeTable[i].animFlags == 1 || ObjectTypeTable[i].animFlags == 2) << i;
        EXPECT_LE(ObjectTypeTable[i].ticksPerFrame, 127) << i;
        EXPECT_TRUE(ObjectWeightTable[i] >= 0 && ObjectWeightTable[i] <= 200) << i;
    }
}

TEST(LevelFile, LoadsAllLevelsColumnByColumn) {
    LevelFileBuilder b;
    b.int32(51);
    // Level 0: 2 x 2, bytes 1..12 in file order.
    b.int32(2);
    b.int32(2);
    for (int i = 1; i <= 12; ++i) b.bytes.push_back(static_cast<uint8_t>(i));
    // 18 x 13 is the largest size accepted, so this also covers the upper limit; 19 and 14 are
    // refused in the next test.
    for (int i = 1; i < 51; ++i) b.level(18, 13, 1);
    auto t = std::make_unique<LevelTable>();
    ASSERT_EQ(load(b, *t), 1);
    EXPECT_EQ(t->levels[0].width, 2);
    EXPECT_EQ(t->levels[50].height, 13);
    Game g{};
    startLevel(g, *t, 0);
    // The fourth byte is layer 0 of cell (0, 1), not of cell (1, 0).
    EXPECT_EQ(g.world.map[mapIndex(0, 1, 0)], 4);
    // Cells are stored column by column with three layer bytes each. With height 2, cell (x, y)
    // starts at byte (x * 2 + y) * 3 + 1, so (1, 0) starts at 7 and layer 2 of (1, 1) is byte 12.
    EXPECT_EQ(g.world.map[mapIndex(1, 0, 0)], 7);
    EXPECT_EQ(g.world.map[mapIndex(1, 1, 2)], 12);
    EXPECT_EQ(g.world.map[mapIndex(2, 0, 0)], 0);  // beyond the level: empty
}

TEST(LevelFile, RefusesWhatItCannotUse) {
    auto t = std::make_unique<LevelTable>();
    struct Case {
        const char* what;
        LevelFileBuilder file;
    };
    std::vector<Case> cases;
    cases.push_back({"count 50", LevelFileBuilder::standard(50)});
    cases.push_back({"count 52", LevelFileBuilder::standard(52)});
    {
        LevelFileBuilder b;
        b.bytes = {51, 0, 0};
        cases.push_back({"too short for the count", b});
    }
    // One past each upper limit, then a negative value for each side. Twenty good 1 x 1 levels
    // come first, so the reader meets the bad size at level 20 and not at the start.
    for (auto [w, h] : {std::pair{19, 1}, {1, 14}, {-1, 1}, {1, -1}}) {
        LevelFileBuilder b;
        b.int32(51);
        for (int i = 0; i < 20; ++i) b.level(1, 1);
        b.int32(w);
        b.int32(h);
        cases.push_back({"size out of range", b});
    }
    // 63 is the first code past the table. 0x80 and 0xFF would turn negative if read as signed
    // bytes and so slip under a check of the upper limit alone.
    for (int bad : {63, 0x80, 0xFF}) {
        LevelFileBuilder b = LevelFileBuilder::standard();
        b.bytes[4 + 8 + 5] = static_cast<uint8_t>(bad);  // level 0, cell byte 5
        cases.push_back({"code outside the object table", b});
    }
    for (auto& c : cases) EXPECT_EQ(load(c.file, *t), 0) << c.what;
    EXPECT_EQ(loadLevelFileFrom(*t, "/nonexistent/MapData.dat"), 0);
}

TEST(LevelFile, AFileThatEndsBeforeItsLevelsIsRefusedWithTheReason) {
    // Every length from the count on up to one byte short: no start with empty or half levels.
    LevelFileBuilder whole;
    whole.int32(51);
    // Widths cycle through 0, 1 and 2, so some levels have no cell bytes at all. The cuts then
    // fall inside counts of cells, inside sizes and exactly between levels. The last level has
    // width 2, so even the longest cut loses a cell byte.
    for (int i = 0; i < 51; ++i) whole.level(i % 3, 2, 1);
    auto t = std::make_unique<LevelTable>();
    char why[128];
    ASSERT_EQ(loadLevelBytes(*t, whole.bytes.data(), whole.bytes.size(), why, sizeof why), 1);
    for (size_t cut = 4; cut < whole.bytes.size(); ++cut) {
        // Cleared on each round, so that a reason left from the previous cut cannot satisfy the
        // search below.
        why[0] = '\0';
        ASSERT_EQ(loadLevelBytes(*t, whole.bytes.data(), cut, why, sizeof why), 0) << cut << " bytes";
        ASSERT_NE(std::string(why).find("truncated"), std::string::npos) << cut << " bytes: " << why;
    }
    // Bytes after the 51st level are never read.
    whole.bytes.push_back(0xFF);
    EXPECT_EQ(load(whole, *t), 1);
}

TEST(LevelSetUp, RecordsAndBannerAndCamera) {
    Game g = test::gameFromText(R"(
        ground:
        __U
        middle:
        >W#
        top:
        ..*
    )");
    EXPECT_EQ(g.world.mapWidth, 3);
    EXPECT_EQ(g.world.mapHeight, 1);
    const CellState& sw = g.world.cells[mapIndex(1, 0, kMiddle)];
    EXPECT_EQ(sw.flags, 2);  // a one-shot type from the file rests
    EXPECT_EQ(sw.frame, 0);
    EXPECT_FALSE(stateAnimDone(sw));
    const CellState& gate = g.world.cells[mapIndex(2, 0, kGround)];
    // OpenGate has four frames, so the last one is index 3.
    EXPECT_EQ(gate.frame, 3);  // an open gate from the file shows fully open
    EXPECT_EQ(g.world.cells[mapIndex(0, 0, kGround)].flags, 2);
    EXPECT_EQ(g.world.cells[mapIndex(0, 0, kMiddle)].flags, 1);
    EXPECT_EQ(g.banner.bannerTicks, 12);
    // Three fixed glyphs and one digit; the test for number 42 shows the same three followed by
    // two digits.
    EXPECT_EQ(g.banner.glyphCount, 4);
    // Half of what the level leaves free across 320, rounded down: 257 >> 1 = 128.
    EXPECT_EQ(g.camera.camX, (320 - 63) >> 1);
    EXPECT_EQ(g.hero.heroCellX, 5);
    EXPECT_EQ(g.hero.heroCellY, 5);
}

TEST(LevelSetUp, EmptyLevelAndRestartRestoresEverything) {
    LevelTable t = test::tableFromText("");
    Game g{};
    startLevel(g, t, 0);
    EXPECT_EQ(g.world.mapWidth, 0);
    EXPECT_EQ(g.banner.bannerTicks, 12);
    // An empty level takes up no room, so the camera offset is simply half of 320, and half of 240
    // below.
    EXPECT_EQ(g.camera.camX, 160);
    EXPECT_EQ(g.camera.camY, 120);

    LevelTable t2 = test::tableFromText(R"(
        middle:
        #b.
        >..
    )");
    startLevel(g, t2, 0);
    // A copy taken straight after set-up is the reference. The map and a cell counter are then
    // changed in g, and starting the same level again must undo both.
    Game fresh = g;
    g.world.map[mapIndex(1, 1, kMiddle)] = Empty;
    g.world.cells[mapIndex(0, 0, kMiddle)].counter = 9;
    // What the last level left running: a thrown switch, a rule step due, a pending move.
    g.tick.switchOn = 1;
    g.tick.tickCounter = 2;
    g.hero.directionRequest = 3;
    startLevel(g, t2, 0);
    // Compares the whole world byte for byte, so a field that no check names is covered too. The
    // tick and hero state lies outside g.world and is checked separately below.
    EXPECT_EQ(std::memcmp(&g.world, &fresh.world, sizeof g.world), 0);
    EXPECT_EQ(g.tick.switchOn, 0);
    EXPECT_EQ(g.tick.tickCounter, 0);
    EXPECT_EQ(g.hero.directionRequest, 0);
}

TEST(LevelBanner, GlyphsForTheNumber) {
    Game g{};
    showLevelBanner(g, 42, 12);
    ASSERT_EQ(g.banner.glyphCount, 5);
    // 10, 11 and 12 come before every number; the digits follow as their own values, highest
    // first, so 42 ends in 4, 2.
    std::vector<int32_t> glyphs(g.banner.glyphs, g.banner.glyphs + 5);
    EXPECT_EQ(glyphs, (std::vector<int32_t>{10, 11, 12, 4, 2}));
}

TEST(TextMap, ReportsMistakesWithTheLine) {
    TextMap m;
    char err[200];
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"middle:\n##\n#\n", "line 3: ragged row"},
        {"middle:\n#?\n", "line 2: unknown character '?'"},
        {"middle:\n###################\n", "line 2: row wider than 18"},
        {"##\n", "line 1: text outside a layer"},
        {"middle:\n##\nground:\n###\n", "line 3: layer size differs"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(parseTextMap(c.text, m, err, sizeof err), 0) << c.text;
        // rfind with position 0 matches only at the start, so the message must begin with the
        // expected words but may go on after them. Line numbers count from 1 and include the layer
        // labels; a layer of another size is reported at its label, not at its row.
        EXPECT_EQ(std::string(err).rfind(c.expect, 0), 0u) << err;
    }
    ASSERT_EQ(parseTextMap("title: A\nmiddle:\n#>\n", m, err, sizeof err), 1);
    EXPECT_STREQ(m.title, "A");
}

TEST(LevelFile, RandomFilesNeverReachOutsideTheTable) {
    // Damaged files of every length: refused or loaded, never an access outside the table;
    // whatever loads then sets up and runs its water without leaving the grid.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run makes the same files. The
    // unsigned arithmetic wraps by definition, and the result is 15 bits, 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    auto t = std::make_unique<LevelTable>();
    for (int round = 0; round < 300; ++round) {
        LevelFileBuilder b;
        b.int32(51);
        for (int n = 0; n < 51; ++n) {
            // Sizes of 0 to 18 by 0 to 13 and codes of 0 to 62 all lie in range, so only the cut
            // below damages a file.
            int w = static_cast<int>(next() % 19), h = static_cast<int>(next() % 14);
            b.int32(w);
            b.int32(h);
            for (int i = 0; i < w * h * 3; ++i) b.bytes.push_back(static_cast<uint8_t>(next() % 63));
        }
        // Every third round keeps a random part of the file, possibly nothing; the others stay
        // whole and go on to set-up and water steps. The test has no expectations, so a stray
        // access shows as a crash or a sanitizer report.
        size_t cut = round % 3 == 0 ? next() % b.bytes.size() : b.bytes.size();
        b.bytes.resize(cut);
        if (loadLevelBytes(*t, b.bytes.data(), b.bytes.size()) != 1) continue;
        Game g{};
        startLevel(g, *t, static_cast<int32_t>(next() % 51));
        for (int s = 0; s < 20; ++s) waterStep(g.water);
    }
}

#ifndef _WIN32  // POSIX permissions, FIFOs and devices
TEST(DataFile, OpensOnlyReadableRegularFilesAndSaysWhatStandsThere) {
    test::TempDir temp("data-file");
    const std::filesystem::path& d = temp.path;
    // The checks run as another user, who needs execute permission on the folder to reach the
    // files in it by name.
    std::filesystem::permissions(d, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                        std::filesystem::perms::others_exec);
    std::ofstream(d / "file") << "bytes";
    std::ofstream(d / "locked") << "secret";
    std::filesystem::permissions(d / "file", std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    // Taken away only after the contents are written. Root ignores these bits, which is why the
    // checks run as an ordinary user.
    std::filesystem::permissions(d / "locked", std::filesystem::perms::none);
    std::filesystem::create_directory(d / "folder");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0666), 0);

    const struct {
        const char* name;
        FileProblem problem;
        const char* words;
    } cases[] = {
        {"file", FileProblem::None, ""},
        {"missing", FileProblem::Missing, "is missing"},
        {"folder", FileProblem::Folder, "is a folder"},
        {"fifo", FileProblem::NotAFile, "not a regular file"},  // and the open does not wait for a writer
        {"locked", FileProblem::PermissionDenied, "cannot be read (permission denied)"},
    };
    const int failures = test::asOrdinaryUser([&] {
        alarm(20);  // an open that waits for the FIFO's writer ends the check here
        int bad = 0;
        for (const auto& c : cases) {
            const std::string path = (d / c.name).string();
            // Starts as a value that no case expects, so openDataFile has to set it on success as
            // well as on failure.
            FileProblem problem = FileProblem::Unreadable;
            std::FILE* f = openDataFile(path.c_str(), &problem);
            // Each comparison adds 1 when it fails, and the sum is returned to the one expectation
            // after the call.
            bad += (f != nullptr) != (c.problem == FileProblem::None);
            bad += problem != c.problem;
            bad += probeDataFile(path.c_str()) != c.problem;
            bad += std::string(fileProblemText(problem)).find(c.words) == std::string::npos;
            if (f != nullptr) {
                char buf[8] = {};
                bad += std::fread(buf, 1, sizeof buf, f) != 5 || std::string(buf) != "bytes";
                std::fclose(f);
            }
        }
        // A character device can be opened and read without trouble, yet it is still no regular
        // file.
        bad += probeDataFile("/dev/null") != FileProblem::NotAFile;
        // Cancels the timer, which would otherwise go off during later work in the same process.
        alarm(0);
        return bad;
    });
    EXPECT_EQ(failures, 0);
}
#endif

// What is quoted from a file reaches a terminal with its control bytes escaped; text stays.
TEST(Printable, ControlBytesAreEscapedAndTextStays) {
    // Strings instead of C pointers, because one input holds a zero byte and needs an explicit
    // length.
    struct Case {
        std::string in;
        std::string out;
    };
    // Bytes are escaped one at a time with two hex digits, so a two-byte C1 control gives two
    // escapes. The literal split before 31m keeps the hex escape from swallowing the digits 3 and
    // 1.
    const Case cases[] = {
        {"plain text, 3R", "plain text, 3R"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tand\r\n", "tab\\x09and\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {"Caf\xc3\xa9 \xe2\x86\x92", "Caf\xc3\xa9 \xe2\x86\x92"},  // UTF-8 stays
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},                        // a C1 control, as UTF-8
        {"\x9b\xff\xc3", "\\x9b\\xff\\xc3"},                          // bytes that are not UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                          // a surrogate
    };
    // A failure is labelled with the expected output, which holds no raw control bytes.
    for (const Case& c : cases) EXPECT_EQ(bd::printable(c.in), c.out) << c.out;
}
