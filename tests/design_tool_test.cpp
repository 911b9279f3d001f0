// The designer's commands of barrowdeep-tool as a designer runs them: solve --fewest-keys, evolve
// (its files play, and read back as levels) and measure, and how they refuse bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace fs = std::filesystem;

namespace {


using bd::test::ToolRun;

// The ball must go right into the box and the door waits for it; pushed left it is lost.
const char* const kRoom =
    "title: Room\nnote: N\nneeds: b\nmiddle:\n"
    "#######\n"
    "#>....#\n"
    "#.o.#.#\n"
    "#...b.#\n"
    "#....E#\n"
    "#######\n";

// Gives each test a temporary folder of its own, where level and script files are written and the
// tool is run. The tests feed one command's output to the next: a solver script taken from stdout
// is saved with write() and played back by check.
class DesignTool : public ::testing::Test {
protected:
    bd::test::TempDir dir{"design-tool"};
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is handed to the tool.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir.path / name, std::ios::binary) << text;
        return dir.path / name;
    }
    ToolRun run(const std::string& args) { return bd::test::runTool(dir.path, args); }
    // Counts the key presses in a script of blank-separated words, each an action character with
    // an optional repeat count before it. For "3r 2. d" the sum is 3 + 0 + 1 = 4.
    static int keysOf(const std::string& script) {
        int keys = 0;
        std::istringstream words(script);
        for (std::string w; words >> w;) {
            // A lone character counts once. In a longer word everything before the last character
            // must start with a number, or std::stoi throws and the test fails.
            const int count = w.size() > 1 ? std::stoi(w.substr(0, w.size() - 1)) : 1;
            // A '.' word passes time without a key, so its count is left out.
            if (w.back() != '.') keys += count;
        }
        return keys;
    }
};

TEST_F(DesignTool, FewestKeysIsAsShortAndPressesNoMore) {
    const std::string level = write("room.txt", kRoom).string();
    const ToolRun plain = run("solve " + level + " --quiet");
    const ToolRun fewest = run("solve " + level + " --fewest-keys");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(fewest.status, 0) << fewest.err;
    EXPECT_NE(fewest.err.find("(the fewest of the shortest)"), std::string::npos) << fewest.err;
    // Equality is allowed because the plain solution may already use the fewest keys.
    EXPECT_LE(keysOf(fewest.out), keysOf(plain.out)) << fewest.out << " / " << plain.out;
    const fs::path script = write("fewest.solution", fewest.out);
    const ToolRun played = run("check " + level + " " + script.string());
    EXPECT_EQ(played.status, 0) << played.out;
    const ToolRun frames = run("check " + level + " " + write("plain.solution", plain.out).string());
    EXPECT_EQ(played.out, frames.out);  // "finished in N frames of N": as short
}

TEST_F(DesignTool, EvolveWritesCandidatesThatPlayAndMeasureReadsThem) {
    const std::string seed = write("room.txt", kRoom).string();
    const fs::path out = dir.path / "out";
    const ToolRun r = run("evolve " + seed + " --out " + out.string() + " --rounds 16 --max-states 20000 --keep 3");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("evolve: 16 candidates tried"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(out / "candidate-1.txt")) << r.out;
    for (const char* name : {"candidate-1", "candidate-2", "candidate-3"}) {
        const fs::path level = out / (std::string(name) + ".txt"), script = out / (std::string(name) + ".solution");
        // Fewer than three candidates is a valid result, and the first missing number ends the
        // loop. The assertion above makes sure that at least one was checked.
        if (!fs::exists(level)) break;
        ASSERT_TRUE(fs::exists(script)) << name;
        const ToolRun played = run("check " + level.string() + " " + script.string() + " --needs");
        EXPECT_EQ(played.status, 0) << name << ": " << played.out;
        // The seed's "needs: b" must still hold for each candidate: with the box taken away the
        // level has no solution.
        EXPECT_NE(played.out.find("needs 'b': without it no solution"), std::string::npos) << played.out;
    }
    const ToolRun m = run("measure " + (out / "candidate-1.txt").string());
    // Both 0 and 1 pass here; 2 is the status for refused input, as the next test expects.
    EXPECT_LE(m.status, 1) << m.err;
    EXPECT_NE(m.out.find("natural first actions:"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("object cost"), std::string::npos) << m.out;
}

TEST_F(DesignTool, BadInputIsRefusedInOneLineWithStatus2) {
    const std::string l = write("room.txt", kRoom).string();
    const std::string out = (dir.path / "out").string();
    const std::string cases[] = {
        "evolve " + l,
        "evolve --out " + out,
        "evolve " + (dir.path / "missing.txt").string() + " --out " + out,
        "evolve " + l + " --out " + out + " --rounds x",
        "evolve " + l + " --out " + out + " --needs ?",
        "evolve " + l + " --out " + out + " --jobs 0",
        "measure",
        "measure " + l + " " + (dir.path / "missing.solution").string(),
        "measure " + l + " --max-states 0",
        "solve " + l + " --fewest-keys --reach 1,1",
    };
    for (const std::string& args : cases) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        // Exactly one newline: silence fails, and so does a message that runs on to a second line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

}  // namespace
