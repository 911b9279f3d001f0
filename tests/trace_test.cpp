// barrowdeep-tool trace, replay and render, run as a player of the tools would run them.
//
// The golden trace tests/golden/trace_small.jsonl is the tool's output for trace_small.map and
// trace_small.script. After a deliberate change of the simulation, regenerate it with
//   BD_UPDATE_GOLDEN=1 ./build/default/trace_test --gtest_filter='*Golden*'
// and review the difference before committing it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/script.h"
#include "tests/support/graphics.h"
#include "tests/support/text_map.h"
#include "data/png_io.h"
#include "tests/support/temp_dir.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(BD_SOURCE_DIR) / "tests" / "golden";
const std::string kTool = std::string(BD_BINARY_DIR) + "/barrowdeep-tool";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A level file whose 51 levels are all the given map.
std::vector<uint8_t> levelFile(const LevelRecord& rec) {
    std::vector<uint8_t> b;
    auto int32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    int32(kLevelCount);
    for (int n = 0; n < kLevelCount; ++n) {
        int32(rec.width);
        int32(rec.height);
        for (int i = 0; i < rec.width * rec.height * 3; ++i) b.push_back(static_cast<uint8_t>(rec.cells[i]));
    }
    return b;
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs barrowdeep-tool with the arguments and the text on its standard input.
ToolRun runTool(const std::string& args, const fs::path& scratch, const std::string& input = "") {
    fs::path err = scratch / "stderr.txt";
    fs::path in = scratch / "stdin.txt";
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = kTool + " " + args + " <" + in.string() + " 2>" + err.string();
    ToolRun r{};
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return ToolRun{-1, "", "popen failed"};
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = readText(err);
    return r;
}

class Tools : public ::testing::Test {
protected:
    fs::path dir;
    fs::path levels;

    void SetUp() override {
        dir = test::makeTempDir("tools");
        LevelTable table = test::tableFromText(readText(kGolden / "trace_small.map"));
        levels = dir / "MapData.dat";
        writeBytes(levels, levelFile(table.levels[0]));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string traceArgs(const std::string& rest) const { return "trace --levels " + levels.string() + " " + rest; }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

}  // namespace

TEST_F(Tools, TraceMatchesTheGoldenTrace) {
    ToolRun r = runTool(traceArgs("--level 0 --script " + (kGolden / "trace_small.script").string()), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path golden = kGolden / "trace_small.jsonl";
    if (std::getenv("BD_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << r.out;
        GTEST_SKIP() << "golden trace written to " << golden;
    }
    std::vector<std::string> want = lines(readText(golden)), got = lines(r.out);
    ASSERT_EQ(got.size(), want.size()) << "one line for the start and one per frame";
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
}

TEST_F(Tools, TraceLinesHaveTheirKeysInOrder) {
    ToolRun r = runTool(traceArgs("--level 3 --script -"), dir, "# comment\n2. 3R D\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 1u + 2 + 3 + 1) << "the frames are the sum of the counts";
    const char* keys[] = {"frame", "level", "phase", "advanceRequest", "restartRequest", "highestLevel",
                          "mapWidth", "mapHeight", "map", "cells", "water", "tiles", "tickCounter",
                          "switchOn", "platesLoaded", "noBallLeft", "heroCellX", "heroCellY",
                          "directionRequest", "effortCountdown", "submergedCounter", "stepCounter",
                          "sourceCount", "drainCount", "widthLimit", "heightLimit", "camX", "camY",
                          "bannerTicks", "sounds"};
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string& l = got[i];
        size_t at = 0;
        for (const char* k : keys) {
            size_t p = l.find(std::string("\"") + k + "\":", at);
            ASSERT_NE(p, std::string::npos) << k << " in line " << i;
            at = p;
        }
        EXPECT_EQ(l.rfind("{\"frame\":" + std::to_string(i) + ",\"level\":3,\"phase\":0,", 0), 0u) << l.substr(0, 60);
        // The hex blocks have their exact lengths.
        auto hexLength = [&](const char* k) {
            size_t p = l.find(std::string("\"") + k + "\":\"") + std::strlen(k) + 4;
            return l.find('"', p) - p;
        };
        EXPECT_EQ(hexLength("map"), 1404u);
        EXPECT_EQ(hexLength("cells"), 5616u);
        EXPECT_EQ(hexLength("water"), 4212u);
        EXPECT_EQ(hexLength("tiles"), 4212u);
    }
    // The first R runs its frame at once, with a rule step in it: the hero pushes the box.
    auto mapOf = [](const std::string& l) { return l.substr(l.find("\"map\":"), 1412); };
    EXPECT_NE(got[2].find("\"tickCounter\":2,"), std::string::npos);
    EXPECT_NE(got[3].find("\"tickCounter\":0,"), std::string::npos);
    EXPECT_NE(mapOf(got[3]), mapOf(got[2]));
}

TEST_F(Tools, MistakesGetOneLineAndAnExitCode) {
    fs::path garbage = dir / "garbage.dat";
    writeBytes(garbage, {1, 2, 3});
    fs::path script = dir / "bad.script";
    std::ofstream(script) << "3. R\n2Q\n";
    struct Case {
        std::string args;
        std::string says;
        std::string input = "";
    };
    const Case cases[] = {
        {traceArgs("--level 51"), "level number"},
        {traceArgs("--level -1"), "level number"},
        {traceArgs("--level 2x"), "level number"},
        {traceArgs(""), "--level"},
        {"trace --level 0", "--levels"},
        {traceArgs("--level 0 --script " + script.string()), "bad.script:2: unknown token '2Q'"},
        {traceArgs("--level 0 --script " + (dir / "missing").string()), "cannot open"},
        {"trace --levels " + garbage.string() + " --level 0", "not a level file"},
        {"trace --levels " + (dir / "nothing.dat").string() + " --level 0", "not a level file"},
        {traceArgs("--level 0 --level 1"), "twice"},
        {traceArgs("--level 0 --speed 3"), "unknown argument"},
        {traceArgs("--level"), "needs a value"},
        {traceArgs("--level 0 --script -"), "count", "0R"},
        {traceArgs("--level 0 --script -"), "'RL'", "R RL"},
        {traceArgs("--level 0 --script -"), "'3RX'", "3RX"},
        {traceArgs("--level 0 --script -"), "'R.'", "R."},
        {"replay --data " + (dir / "none").string() + " --level 0 --script -", "MapData.dat"},
        {"replay --data " + dir.string() + " --level 0", "--script"},
        {"render --data " + dir.string() + " --level 0", "--out"},
        {"render --data " + dir.string() + " --level 0 --scale 0 --out x.png", "--scale"},
        {"render --data " + dir.string() + " --level 0 --frame 0 --out x.png", "--frame"},
    };
    for (const Case& c : cases) {
        ToolRun r = runTool(c.args, dir, c.input);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(Tools, ReplayTellsWhetherTheScriptFinishesTheLevel) {
    std::string golden = readText(kGolden / "trace_small.script");
    ToolRun done = runTool("replay --data " + dir.string() + " --level 0 --script -", dir, golden);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "level 0 finished in 26 frames\n");
    ToolRun shortOfIt = runTool("replay --data " + dir.string() + " --level 0 --script -", dir, "2. R 4. 2R 4. D\n");
    EXPECT_EQ(shortOfIt.status, 1);
    EXPECT_EQ(shortOfIt.out, "level 0 not finished after 14 frames: the hero ended at cell (3, 2)\n");
}

TEST_F(Tools, RenderDrawsTheFrameAsThePlayerSeesIt) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(buildGraphicsFile(*test::standardSources(), file, error)) << error;
    writeBytes(dir / "GrDataC.dat", file);
    fs::path png = dir / "frame.png";
    ToolRun r = runTool("render --data " + dir.string() + " --level 0 --frame 20 --scale 2 --out " + png.string(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    png::Image img;
    ASSERT_TRUE(png::readPng(png.string(), img, error)) << error;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    // The hero's cell (1, 2) of the centred 7 x 4 map, in the hero's own colour (red 128, blue
    // 100; green is the animation frame).
    int x = 2 * (86 + 21 + 10), y = 2 * (239 - 2 * 21 - 78 - 10);
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4];
    // The 16-bit colour widened as the screen shows it, the top bits repeated below: red 128 is
    // 16 of 31, shown as 132; blue 100 is 12 of 31, shown as 99.
    EXPECT_EQ(p[0], 132);
    EXPECT_EQ(p[2], 99);
    const uint8_t* corner = &img.rgba[0];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "outside the map is black";
}

TEST_F(Tools, RenderPlaysTheScriptAndStopsAtTheFrameAsked) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(buildGraphicsFile(*test::standardSources(), file, error)) << error;
    writeBytes(dir / "GrDataC.dat", file);
    std::ofstream(dir / "push.script") << "2. R 5.\n";  // the hero pushes the box one cell right
    // The red byte at the centre of cell (x, 2) of the centred 7 x 4 map.
    auto redAt = [&](const std::string& extra, int cellX) {
        fs::path png = dir / "frame.png";
        ToolRun r = runTool("render --data " + dir.string() + " --level 0 " + extra + " --out " + png.string(), dir);
        EXPECT_EQ(r.status, 0) << r.err;
        png::Image img;
        std::string why;
        if (!png::readPng(png.string(), img, why)) return -1;
        int x = 86 + 21 * cellX + 10, y = 239 - 2 * 21 - 78 - 10;
        return int(img.rgba[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4]);
    };
    const std::string script = "--script " + (dir / "push.script").string();
    EXPECT_EQ(redAt(script + " --frame 2", 1), 132) << "before the push the hero is still at x 1";
    EXPECT_NE(redAt(script + " --frame 2", 2), 132);
    EXPECT_NE(redAt(script + " --frame 6", 1), 132) << "after it he has moved on";
    EXPECT_EQ(redAt(script + " --frame 6", 2), 132);
    EXPECT_EQ(redAt(script, 2), 132) << "without --frame: the script's last frame";
}

namespace {

// A room where the hero must push a box aside to reach the door, and one he cannot leave.
const char kDetour[] = R"(title: Detour
note: The box blocks the straight way.
middle:
######
#....#
#>b.E#
######
)";
const char kShut[] = R"(title: Shut in
note: No way out.
middle:
#####
#>#E#
#####
)";

}  // namespace

TEST_F(Tools, SolveFindsTheShortestScriptAndCheckPlaysIt) {
    std::ofstream(dir / "detour.txt") << kDetour;
    std::ofstream(dir / "shut.txt") << kShut;
    const std::string detour = (dir / "detour.txt").string();
    ToolRun solved = runTool("solve --quiet " + detour, dir);
    ASSERT_EQ(solved.status, 0) << solved.err;
    std::ofstream(dir / "detour.solution") << solved.out;
    ToolRun checked = runTool("check " + detour + " " + (dir / "detour.solution").string(), dir);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out.rfind("finished in ", 0), 0u) << checked.out;

    // Pushing the box on blocks the door: one frame short of the solution does not finish.
    std::ofstream(dir / "short.txt") << "R";
    ToolRun notYet = runTool("check " + detour + " " + (dir / "short.txt").string(), dir);
    EXPECT_EQ(notYet.status, 1);
    EXPECT_EQ(notYet.out.rfind("not finished after 1 frames", 0), 0u) << notYet.out;

    // A level without a way out: no solution within the budget, and it says so.
    ToolRun none = runTool("solve --quiet --max-frames 30 " + (dir / "shut.txt").string(), dir);
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.out.find("no solution"), std::string::npos) << none.out;

    // A few bytes asking for more frames than a check plays are refused, not expanded.
    std::ofstream(dir / "huge.txt") << "999999R 999999R 999999R 999999R 999999R\n";
    ToolRun huge = runTool("check " + detour + " " + (dir / "huge.txt").string(), dir);
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(std::count(huge.err.begin(), huge.err.end(), '\n'), 1) << huge.err;
    EXPECT_NE(huge.err.find("more than 4000000 frames"), std::string::npos) << huge.err;
}

namespace {

// A trace line without what is not the state of the level: its frame number and the sounds
// asked for in that frame.
std::string stateOf(const std::string& line) {
    std::string s = line.substr(line.find(",\"level\""));
    return s.substr(0, s.find(",\"sounds\""));
}

}  // namespace

// Undo puts back the line before the undone key's frame, field for field; redo the line at the
// undo; an undo right after a restart the line before the restart. On a level with water
// running and fire burning, and on one where a keg explodes.
TEST_F(Tools, UndoRedoAndRestartLinesMatchTheLinesTheyReturnTo) {
    const std::string data = std::string(BD_BINARY_DIR) + "/data/Barrowdeep/MapData.dat";
    struct Case {
        int level;
        std::string before;  // P K W: a start, the key to undo, the waits after it
    };
    const Case cases[] = {
        {8, "D 3L U L 4. D 3."},       // water flowing
        {12, "2R 2D L D 6R U 9."},     // water on the fire
        {6, "R 2D R 2U R D L 2D R D R 9. U 3."},  // the keg's explosion
        {10, "3R D L U L D 3R 2."},    // on lava
    };
    for (const Case& c : cases) {
        auto trace = [&](const std::string& script) {
            ToolRun r = runTool("trace --levels " + data + " --level " + std::to_string(c.level) + " --script -", dir, script);
            EXPECT_EQ(r.status, 0) << r.err;
            return lines(r.out);
        };
        const std::vector<std::string> pkw = trace(c.before);
        const std::vector<std::string> undo = trace(c.before + " Z");
        const std::vector<std::string> redo = trace(c.before + " Z Y");
        const std::vector<std::string> restart = trace(c.before + " X Z");
        const std::vector<std::string> waitedRedo = trace(c.before + " Z 5. Y");
        ASSERT_EQ(undo.size(), pkw.size() + 1) << "one line for the frame of an undo";
        // The last key of the script is followed by waits: find its frame.
        const size_t keyFrame = c.before.find_last_of("RLUD");
        std::vector<ScriptMove> moves;
        std::string error;
        ASSERT_TRUE(parseScript(c.before.substr(0, keyFrame + 1), moves, error)) << error;
        EXPECT_EQ(stateOf(undo.back()), stateOf(pkw[moves.size() - 1])) << "level " << c.level << ": undo";
        EXPECT_EQ(stateOf(redo.back()), stateOf(pkw.back())) << "level " << c.level << ": redo";
        EXPECT_EQ(stateOf(restart.back()), stateOf(pkw.back())) << "level " << c.level << ": undo of a restart";
        EXPECT_EQ(stateOf(waitedRedo.back()), stateOf(pkw.back())) << "level " << c.level << ": redo after waits";
        EXPECT_NE(stateOf(restart[restart.size() - 2]), stateOf(pkw.back())) << "the restart frame is the level afresh";
    }
}

// The game's replay files are scripts with a header: replay plays them on the water parity they
// were made on and says so, and refuses one made for another level.
TEST_F(Tools, ReplayReadsTheGamesReplayFiles) {
    const std::string golden = readText(kGolden / "trace_small.script");
    const std::string odd = "# Barrowdeep replay of level 0: Golden trace\n# water odd\n# frames 26 keys 6\n" + golden;
    ToolRun r = runTool("replay --data " + dir.string() + " --level 0 --script -", dir, odd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "note: the replay was made on odd water steps, and is played so\nlevel 0 finished in 26 frames\n");
    ToolRun other = runTool("replay --data " + dir.string() + " --level 1 --script -", dir, odd);
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "barrowdeep-tool: replay: the script is a replay of level 0, not of level 1\n");
    ToolRun bad = runTool("replay --data " + dir.string() + " --level 0 --script -", dir, "# water damp\nR\n");
    EXPECT_EQ(bad.err, "barrowdeep-tool: <stdin>:1: water is even or odd\n");
}

namespace {

// A folder, a FIFO or a device given where a level, a script or a prefix belongs is refused with
// its kind named (exit 2), never read as an empty file nor waited on; control bytes of a bad
// script reach the terminal escaped.
TEST_F(Tools, WhatIsNoFileIsRefusedByItsKindAndControlBytesComeOutEscaped) {
    const std::string level = std::string(BD_SOURCE_DIR) + "/data/levels/00-first-steps.txt";
    const fs::path folder = dir / "a-folder";
    fs::create_directories(folder);
    const fs::path fifo = dir / "a-fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"check " + level + " " + folder.string(), "is a folder, not a file"},
        {"check " + level + " " + fifo.string(), "is a FIFO, not a file"},
        {"check " + level + " /dev/null", "is a device, not a file"},
        {"check " + folder.string() + " " + std::string(BD_SOURCE_DIR) + "/data/levels/00-first-steps.solution",
         "is a folder, not a file"},
        {"solve " + folder.string(), "is a folder, not a file"},
        {"solve " + fifo.string(), "is a FIFO, not a file"},
        {"solve " + level + " --prefix " + folder.string(), "is a folder, not a file"},
        {"solve " + level + " --prefix /dev/zero", "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = runTool(c.args, dir);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const fs::path script = dir / "escape.txt";
    std::ofstream(script, std::ios::binary) << "3R \x1b]0;owned\x07\x1b[31mred" << std::string(1, '\0') << "x\n";
    const ToolRun r = runTool("check " + level + " " + script.string(), dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("\\x1b]0;owned\\x07\\x1b[31mred\\x00x"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no raw escape byte reaches the terminal";
}

}  // namespace

namespace {

// A designer's two questions: what if every block of a kind were gone (solve --replace), and
// how does this one level stand (levels-report --level N).
TEST_F(Tools, ReplaceTakesEveryCellAndTheReportTellsOfTheLevelAsked) {
    const fs::path level = dir / "corridor.txt";
    // Fixed blocks fill the corridor from one end to the other: only with all of them gone is
    // there a way to the exit.
    std::ofstream(level) << "title: Corridor\nnote: x\nmiddle:\n##########\n#<[[[[[[.#\n##########\n"
                            "top:\n..........\n........x.\n..........\n";
    ToolRun r = runTool("solve " + level.string(), dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("no solution"), std::string::npos) << r.out;
    r = runTool("solve " + level.string() + " --replace '[.'", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7R\n");

    const std::string ours = std::string(BD_SOURCE_DIR) + "/data/levels";
    r = runTool("levels-report --dir " + ours + " --level 3 --no-search", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("03-plate-and-gate"), std::string::npos) << r.out;
    for (const char* other : {"00-first-steps", "02-key-and-lock", "04-mud", "50-barrowdeep"})
        EXPECT_EQ(r.out.find(other), std::string::npos) << other << " is not the level asked for";
}

}  // namespace
