// The shipped levels and the level packer: the sources pack into a level file that the game
// loads, the packer refuses the mistakes a level designer makes, and every level's solution
// still finishes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/game_run.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// Built on a path fixed at compile time, so the tests can be run from any working directory.
const std::string kLevelDir = std::string(BD_SOURCE_DIR) + "/data/levels";

// A file that cannot be opened gives an empty string and no error, so a caller that needs the file
// must check for it first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of 51 small valid levels that a case then spoils.
struct ScratchFolder {
    fs::path dir;
    // The folder is wiped first, since cases reuse the same name and a file left by an earlier one
    // would be packed too. All numbers from 0 to 50 are then filled, because a gap is itself
    // refused and would hide the mistake a case is about.
    explicit ScratchFolder(const char* name) {
        dir = fs::path(BD_BINARY_DIR) / "levels_test_scratch" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int n = 0; n < kLevelCount; ++n) write(n, "room", "title: Room\nnote: A room.\nmiddle:\n####\n#>E#\n####\n");
    }
    // The name is part of the file name: "room" overwrites the level made by the constructor,
    // while any other name adds a second source with the same number.
    void write(int n, const char* name, const std::string& text) const {
        char file[64];
        std::snprintf(file, sizeof file, "%02d-%s.txt", n, name);
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    // Empty means packed; otherwise it is the packer's message. The tests compare with "" so that
    // a failure prints the reason.
    std::string pack(std::vector<uint8_t>& bytes) const {
        std::string error;
        return packLevelFolder(dir.string().c_str(), bytes, error) ? "" : error;
    }
};

// Compares two ways to the same cells: packed to bytes and loaded back, and each source parsed on
// its own.
TEST(PackLevels, TheShippedLevelsLoadAsWritten) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_EQ(packLevelFolder(kLevelDir.c_str(), bytes, error), 1) << error;
    auto table = std::make_unique<LevelTable>();
    ASSERT_EQ(loadLevelBytes(*table, bytes.data(), bytes.size()), 1);

    std::vector<LevelSource> sources;
    ASSERT_EQ(findLevelSources(kLevelDir.c_str(), sources, error), 1) << error;
    ASSERT_EQ(sources.size(), static_cast<size_t>(kLevelCount));
    auto map = std::make_unique<TextMap>();
    for (const LevelSource& s : sources) {
        ASSERT_EQ(readLevelSource(s.path, *map, error), 1) << error;
        const LevelRecord& rec = table->levels[s.number];
        EXPECT_EQ(rec.width, map->level.width) << s.path;
        EXPECT_EQ(rec.height, map->level.height) << s.path;
        // The whole array is compared, so cells outside the map's width and height must agree as
        // well.
        EXPECT_EQ(std::memcmp(rec.cells, map->level.cells, sizeof rec.cells), 0) << s.path;
    }
}

TEST(PackLevels, WritesColumnsBottomRowFirst) {
    ScratchFolder folder("order");
    // The text gives the upper row first, but the file starts each column at the bottom. The plate
    // '=' is in the lower row of column 1, after the two cells of column 0, so with three layers
    // to a cell it is byte 6.
    folder.write(3, "room", "title: T\nnote: N\nground:\n___\n_=_\nmiddle:\n>kE\n.#.\ntop:\n..x\n...\n");
    std::vector<uint8_t> bytes;
    ASSERT_EQ(folder.pack(bytes), "");
    auto table = std::make_unique<LevelTable>();
    ASSERT_EQ(loadLevelBytes(*table, bytes.data(), bytes.size()), 1);
    const LevelRecord& rec = table->levels[3];
    ASSERT_EQ(rec.width, 3);
    ASSERT_EQ(rec.height, 2);
    // Column 0: (0,0) then (0,1); each cell ground, middle, top.
    const int8_t expected[18] = {Floor, Empty, Empty, Floor, HeroRight, Empty, PressurePlate, Wall, Empty,
                                 Floor, Key,   Empty, Floor, Empty,     Empty, Floor,         ExitDoor, Exit};
    // Just the 3 x 2 x 3 = 18 bytes of this map are compared; the rest of the record is left out.
    EXPECT_EQ(std::memcmp(rec.cells, expected, sizeof expected), 0);
}

TEST(PackLevels, RefusesMistakesWithFileAndLine) {
    struct Case {
        const char* what;
        int level;
        const char* text;      // replaces the level's source; nullptr removes it
        const char* expected;  // what the message holds after the file name
    };
    const Case cases[] = {
        {"ragged row", 5, "title: T\nnote: N\nmiddle:\n####\n#>E\n####\n", ".txt:5: ragged row"},
        {"unknown character", 5, "title: T\nnote: N\nmiddle:\n####\n#>E?\n####\n", ".txt:5: unknown character '?'"},
        {"too wide", 5, "title: T\nnote: N\nmiddle:\n>E.................\n", ".txt:4: row wider than 18"},
        {"too high", 5, "title: T\nnote: N\nmiddle:\n>E\n..\n..\n..\n..\n..\n..\n..\n..\n..\n..\n..\n..\n..\n",
         ".txt:17: more than 13 rows"},
        {"wall in the ground", 5, "title: T\nnote: N\nground:\n___\n_#_\nmiddle:\n...\n>E.\n", ".txt:5: '#' (code 1)"},
        {"hero in the top layer", 5, "title: T\nnote: N\nmiddle:\n>E\ntop:\n.>\n", ".txt:6: '>' (code 32)"},
        {"effort mark", 5, "title: T\nnote: N\nmiddle:\n>E!\n", ".txt:4: '!' (code 7)"},
        {"water tiles", 5, "title: T\nnote: N\nmiddle:\n>E.\ntop:\n..~\n", ".txt:6: '~' (code 25)"},
        {"exit in the middle", 5, "title: T\nnote: N\nmiddle:\n>x\n", ".txt:4: 'x' (code 30)"},
        {"no hero", 5, "title: T\nnote: N\nmiddle:\n.E\n", ".txt:1: no hero"},
        {"two heroes", 5, "title: T\nnote: N\nmiddle:\n>E\n<.\n", ".txt:5: a second hero"},
        {"no exit", 5, "title: T\nnote: N\nmiddle:\n>.\n", ".txt:1: no way out"},
        {"no title", 5, "note: N\nmiddle:\n>E\n", ".txt:1: no title"},
        {"no note", 5, "title: T\nmiddle:\n>E\n", ".txt:1: no note"},
        {"eleven sources", 5, "title: T\nnote: N\nmiddle:\n>E\nSS\nSS\nSS\nSS\nSS\nSS\n", ".txt:6: more than 10 water sources: this one would stay dry (column 2)"},
        {"missing level", 7, nullptr, "07-*.txt:1: level 7 is missing"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that one case's mistake cannot show up in the next.
        ScratchFolder folder("refusals");
        // For the case with no text this removal is the mistake itself: nothing is written back
        // and the number stays empty.
        fs::remove(folder.dir / (c.level == 7 ? "07-room.txt" : "05-room.txt"));
        if (c.text != nullptr) folder.write(c.level, "room", c.text);
        std::vector<uint8_t> bytes;
        const std::string error = folder.pack(bytes);
        // The message begins with the path of the scratch folder, so the expected part is looked
        // for anywhere in it.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PackLevels, RefusesBadFileNamesAndDuplicates) {
    {
        ScratchFolder folder("duplicate");
        // The name differs from "room", so 09-room.txt stays and number 9 has two sources.
        folder.write(9, "again", "title: T\nnote: N\nmiddle:\n>E\n");
        std::vector<uint8_t> bytes;
        EXPECT_NE(folder.pack(bytes).find(":1: level 9 given twice"), std::string::npos);
    }
    // A source needs two digits from 00 to 50, a dash and a name. These break that by a number too
    // high, a single digit, no name, and letters for digits.
    for (const char* name : {"51-beyond.txt", "7-short.txt", "12.txt", "ab-letters.txt"}) {
        ScratchFolder folder("names");
        std::ofstream(folder.dir / name) << "title: T\nnote: N\nmiddle:\n>E\n";
        std::vector<uint8_t> bytes;
        const std::string error = folder.pack(bytes);
        EXPECT_NE(error.find(std::string(name) + ":1: not a level source name"), std::string::npos) << error;
    }
    {
        // Solutions and notes beside the sources are not levels.
        ScratchFolder folder("others");
        std::ofstream(folder.dir / "00-room.solution") << "R\n";
        std::ofstream(folder.dir / "README") << "levels\n";
        std::vector<uint8_t> bytes;
        EXPECT_EQ(folder.pack(bytes), "");
        // The bytes show that nothing extra was packed. Each room is 4 cells wide and 3 high in 3
        // layers, 36 bytes after 8 of its own, so 51 levels of 44 bytes and the 4 in front make
        // 2248.
        EXPECT_EQ(bytes.size(), 4u + 51u * (8u + 4u * 3u * 3u));
    }
}

TEST(Script, ReadsCountsCommentsAndRefusesUnknownTokens) {
    std::vector<ScriptMove> moves;
    std::string error;
    ASSERT_EQ(parseScript("3R # right three times\nL 2. U\n\tD", moves, error), 1) << error;
    // One entry for each frame: 0 waits, 1 is right, 2 left, 3 up and 4 down. Written back, equal
    // moves are joined into a count, a single one has no count, and the comment and the line
    // breaks are gone.
    EXPECT_EQ(moves, (std::vector<ScriptMove>{1, 1, 1, 2, 0, 0, 3, 4}));
    EXPECT_EQ(scriptText(moves), "3R L 2. U D\n");
    // Moves need a space between them, a count must touch its move and be above zero, and letters
    // are capitals.
    for (const char* bad : {"R Q", "R\n3", "RL", "0R", "r", "Z1"}) {
        EXPECT_EQ(parseScript(bad, moves, error), 0) << bad;
        EXPECT_NE(error.find("unknown token"), std::string::npos) << bad;
    }
    EXPECT_EQ(parseScript("R\nR\nQ", moves, error), 0);
    EXPECT_EQ(error.rfind("script:3: ", 0), 0u) << error;
    // The counts together are capped: a few bytes must not ask for gigabytes of moves.
    EXPECT_EQ(parseScript("1000000R 1000000R 1000000R\n1000000. 1.", moves, error), 0);
    // The first line adds up to 3000000 and the long wait on the second brings it to exactly
    // 4000000, which is still allowed; the single wait after it is one frame too many.
    EXPECT_NE(error.find("script:2: "), std::string::npos) << error;
    EXPECT_NE(error.find("more than 4000000 frames"), std::string::npos) << error;
}

// Plays a level's solution through the game's own frame loop on the headless clock, as
// `barrowdeep-tool replay` does; the frame in which the hero reached the exit, or -1.
int64_t framesThroughTheLoop(const LevelTable& table, int level, const std::string& script) {
    auto s = tool::newSession();
    s->data.loaded.levels = table;
    tool::startAtLevel(*s, level);
    // Carries what the hook needs, since a lambda turned into a plain function pointer cannot
    // capture. It lives on this function's stack, which is enough because the script is played to
    // its end before the function returns.
    struct Watch {
        int32_t level;
        int64_t frame;
        tool::Session* session;
    } watch{level, 0, s.get()};
    s->data.afterFrameUser = &watch;
    s->data.afterFrame = [](const Game& g, const GameData&, void* user) {
        auto* w = static_cast<Watch*>(user);
        // A pending request to advance while the level is in play marks the finish. Only the first
        // such frame is kept, and the level number is checked so that a request in another level
        // does not count.
        if (w->frame == 0 && g.phase == Playing && g.progress.level == w->level && g.progress.advanceRequest != 0) {
            w->frame = g.loop.frameCount;
            // Ends the loop at the finish, so the rest of the script is not played into the next
            // level.
            w->session->stop = 1;
        }
    };
    std::vector<ScriptRun> steps;
    std::string error;
    if (!parseScript(script, "solution", steps, error)) {
        // The fatal assertions of the test library cannot be used in a function that returns a
        // value, so the failure is recorded and -1 returned by hand.
        ADD_FAILURE() << error;
        return -1;
    }
    tool::playScript(*s, steps);
    return watch.frame != 0 ? watch.frame : -1;
}

// Plays a level's solution frame by frame without the loop; the frames it took, or -1.
int framesToFinish(const LevelTable& table, int level, const std::vector<ScriptMove>& moves, bool oddSteps) {
    auto game = std::make_unique<Game>();
    // The water's step count runs on from level to level, so a level may start on either parity.
    game->water.stepCounter = oddSteps ? 1 : 0;
    // The step count and the phase are set before the level starts. The chosen parity matters only
    // because starting a level leaves the count as it is.
    game->phase = Playing;
    startLevel(*game, table, level);
    for (size_t i = 0; i < moves.size(); ++i) {
        stepFrame(*game, moves[i]);
        // Asked after every frame, so the result counts from 1. Moves left over after the finish
        // go unnoticed here; the test through the frame loop is the one that compares the lengths.
        if (levelFinished(*game)) return static_cast<int>(i + 1);
    }
    return -1;
}

// sources and scripts run in parallel: entry i of one belongs to entry i of the other. load
// appends to scripts, so it is meant to be called once.
struct ShippedLevels {
    std::unique_ptr<LevelTable> table = std::make_unique<LevelTable>();
    std::vector<LevelSource> sources;
    std::vector<std::string> scripts;
    // A failed assertion in here leaves just this function, not the test, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE to stop before using half-filled lists.
    void load() {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(packLevelFolder(kLevelDir.c_str(), bytes, error), 1) << error;
        ASSERT_EQ(loadLevelBytes(*table, bytes.data(), bytes.size()), 1);
        ASSERT_EQ(findLevelSources(kLevelDir.c_str(), sources, error), 1) << error;
        for (const LevelSource& s : sources) {
            // Cuts the four characters of ".txt" off and puts the solution's ending in their
            // place.
            const std::string solution = s.path.substr(0, s.path.size() - 4) + ".solution";
            // Checked before reading, as a missing file would otherwise pass for an empty script.
            ASSERT_TRUE(fs::exists(solution)) << solution;
            scripts.push_back(readFile(solution));
        }
    }
};

TEST(Levels, EverySolutionFinishesItsLevelThroughTheFrameLoop) {
    ShippedLevels shipped;
    ASSERT_NO_FATAL_FAILURE(shipped.load());
    for (size_t i = 0; i < shipped.sources.size(); ++i) {
        std::vector<ScriptMove> moves;
        std::string error;
        // Parsed here for the number of moves alone; the loop parses the same text again into
        // runs.
        ASSERT_EQ(parseScript(shipped.scripts[i], moves, error), 1) << shipped.sources[i].path << ": " << error;
        const int64_t frames = framesThroughTheLoop(*shipped.table, shipped.sources[i].number, shipped.scripts[i]);
        EXPECT_GT(frames, 0) << shipped.sources[i].path << " is not finished by its solution";
        // The script ends where the level does: nothing is left over to hide a change.
        if (frames > 0) {
            EXPECT_EQ(static_cast<size_t>(frames), moves.size()) << shipped.sources[i].path;
        }
    }
}

// The water's step count is never reset from level to level, so a player may meet any level on
// either parity of it; a solution must not depend on which.
TEST(Levels, EverySolutionFinishesOnEitherWaterParity) {
    ShippedLevels shipped;
    ASSERT_NO_FATAL_FAILURE(shipped.load());
    for (size_t i = 0; i < shipped.sources.size(); ++i) {
        std::vector<ScriptMove> moves;
        std::string error;
        ASSERT_EQ(parseScript(shipped.scripts[i], moves, error), 1) << error;
        // Each parity gets a game of its own, so nothing carries over from the first run to the
        // second.
        for (bool odd : {false, true})
            EXPECT_GT(framesToFinish(*shipped.table, shipped.sources[i].number, moves, odd), 0)
                << shipped.sources[i].path << (odd ? " (odd water steps)" : " (even water steps)");
    }
}

}  // namespace
