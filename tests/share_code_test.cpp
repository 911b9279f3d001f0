// Share codes: every shipped level and its solution come back from their code and play the same,
// frame for frame; a damaged, cut, foreign or crafted code is refused with the place and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session/history.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/share_code.h"
#include "session/step.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "world/level_pack.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

// Binary mode keeps line ends as they are on disk, so a decoded file can be compared byte for byte
// with levelSourceText.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One shipped level as its source file gives it, with its solution still in runs as the encoder
// takes it; expandScript turns the runs into one move per frame for playing.
struct Shipped {
    std::string path;
    std::unique_ptr<TextMap> map = std::make_unique<TextMap>();
    std::vector<ScriptRun> solution;
};

// Finds the solution by swapping the last four characters of the level's path for ".solution", so
// the source must have an extension of three letters and a dot. A file that can't be read or
// parsed is recorded as a failure but doesn't stop the caller, which gets whatever was filled in
// by then.
Shipped shipped(int n) {
    Shipped s;
    s.path = test::shippedLevelSource(n);
    std::string error;
    EXPECT_TRUE(readLevelSource(s.path, *s.map, error)) << error;
    const std::string script = s.path.substr(0, s.path.size() - 4) + ".solution";
    std::string text;
    EXPECT_TRUE(readScriptFile(script, text, error) && parseScript(text, script, s.solution, error)) << error;
    return s;
}

// A null solution gives a code that holds the level alone. The encoder doesn't check that the map
// is a playable level, which is how the refusal test gets codes for maps without a hero or a
// title.
std::string codeOf(const TextMap& map, const std::vector<ScriptRun>* solution) {
    std::string code, error;
    EXPECT_TRUE(encodeShareCode(map, solution, code, error)) << error;
    return code;
}

// Plays a script on a level as `barrowdeep-tool check` does (undo, redo and restart through the
// level's history) and keeps every frame's whole state.
std::vector<Game> played(const LevelRecord& level, const std::vector<ScriptMove>& moves, bool oddWater) {
    // The level goes into slot 0 of a table of its own, and slot 0 is the one started and given to
    // the history, whatever number the level was shipped under.
    auto table = std::make_unique<LevelTable>();
    table->levels[0] = level;
    auto game = std::make_unique<Game>();
    // The frames are compared with memcmp over the whole Game, padding included, so every byte
    // must start out the same in both runs.
    std::memset(game.get(), 0, sizeof *game);
    // The parity has to be in place before startLevel, because the set-up already works on the
    // water; historyBegin comes last, as it takes the started game as the state that undo can go
    // back to.
    game->water.stepCounter = oddWater ? 1 : 0;
    game->phase = Playing;
    startLevel(*game, *table, 0);
    auto history = std::make_unique<History>();
    historyBegin(*history, *game, *table, 0);
    std::vector<Game> frames;
    frames.reserve(moves.size());
    for (ScriptMove m : moves) {
        historyPlay(*history, *game, m);
        frames.push_back(*game);
        // The finishing frame is kept before the loop ends, so in a solved level it is the last
        // one, and any moves left in the script are not played.
        if (levelFinished(*game)) break;
    }
    return frames;
}

// Takes each level through encode and decode twice, with and without its solution. The decoded map
// is compared by its texts, by the bytes of its level record and by the source text written from
// it; then, where there is a solution, both pairs are played and compared.
TEST(ShareCode, EveryShippedLevelComesBackAndPlaysFrameForFrame) {
    for (int n = 0; n < kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const Shipped s = shipped(n);
        for (bool withSolution : {true, false}) {
            const std::string code = codeOf(*s.map, withSolution ? &s.solution : nullptr);
            // rfind with position 0 can match only at the very start, so this asks whether the
            // code begins with the prefix.
            ASSERT_EQ(code.rfind("BD1", 0), 0u);
            // The cast matters: isalnum is undefined for a negative char.
            for (char c : code) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << code;
            auto back = std::make_unique<SharedLevel>();
            ShareCodeRefusal refusal;
            ASSERT_TRUE(decodeShareCode(code, *back, refusal)) << shareCodeRefusalText(refusal);
            EXPECT_STREQ(back->map.title, s.map->title);
            EXPECT_STREQ(back->map.note, s.map->note);
            EXPECT_STREQ(back->map.needs, s.map->needs);
            EXPECT_EQ(std::memcmp(&back->map.level, &s.map->level, sizeof(LevelRecord)), 0);
            EXPECT_EQ(levelSourceText(back->map), levelSourceText(*s.map));
            ASSERT_EQ(back->hasSolution, withSolution);
            if (!withSolution) continue;
            // The decoded level plays the decoded solution exactly as the shipped pair plays, on
            // both parities of the water's step count.
            for (bool odd : {false, true}) {
                const std::vector<Game> want = played(s.map->level, expandScript(s.solution), odd);
                const std::vector<Game> got = played(back->map.level, expandScript(back->solution), odd);
                // Equal lengths must be certain before the loop, which indexes both vectors by the
                // frames of one.
                ASSERT_EQ(got.size(), want.size());
                for (size_t f = 0; f < got.size(); ++f)
                    ASSERT_EQ(std::memcmp(&got[f], &want[f], sizeof(Game)), 0) << "frame " << f + 1 << (odd ? " (odd)" : "");
                // back() on an empty vector is undefined, so this has to stop the test first.
                ASSERT_FALSE(want.empty());
                EXPECT_TRUE(levelFinished(want.back()));
            }
        }
    }
}

// Damages each position of each code in three ways: another character in its place, everything
// from there on cut off, and that one character dropped.
TEST(ShareCode, EveryChangedOrCutCharacterOfAShippedCodeIsRefused) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    auto back = std::make_unique<SharedLevel>();
    ShareCodeRefusal refusal;
    for (int n = 0; n < kLevelCount; ++n) {
        const Shipped s = shipped(n);
        const std::string code = codeOf(*s.map, &s.solution);
        for (size_t i = 0; i < code.size(); ++i) {
            const size_t v = std::strchr(kAlphabet, code[i]) - kAlphabet;
            // No step is a multiple of 64, so the new character always differs from the old one.
            // For 'A', at index 0, the three are 'B', 'R' and '_'; step 63 is the neighbour
            // before, wrapping round the end.
            for (size_t step : {1u, 17u, 63u}) {
                std::string changed = code;
                changed[i] = kAlphabet[(v + step) % 64];
                EXPECT_FALSE(decodeShareCode(changed, *back, refusal)) << "level " << n << ", character " << i + 1;
            }
            // With i = 0 this is the empty code; the whole code is never tried here, since i stays
            // below its size.
            EXPECT_FALSE(decodeShareCode(code.substr(0, i), *back, refusal)) << "level " << n << ", cut to " << i;
            EXPECT_FALSE(decodeShareCode(code.substr(0, i) + code.substr(i + 1), *back, refusal))
                << "level " << n << ", character " << i + 1 << " lost";
        }
    }
}

// A map written as text, parsed but not checked as a level: what a foreign encoder might send.
std::unique_ptr<TextMap> unchecked(const char* text) {
    auto m = std::make_unique<TextMap>();
    char error[256];
    // Only the syntax has to be right here: a missing or second hero, or a missing title, passes
    // this parser and is left for decodeShareCode to find.
    EXPECT_TRUE(parseTextMap(text, *m, error, sizeof error)) << error;
    return m;
}

// Each case pairs a bad code with the position and part of the reason that the decoder must
// report. Positions count from 1, and a code that ends too early is reported one past its last
// character: 40 characters kept gives position 41.
TEST(ShareCode, RefusalsSayWhereAndWhy) {
    const Shipped s = shipped(21);
    const std::string code = codeOf(*s.map, &s.solution);
    const std::string noHero = codeOf(*unchecked("title: T\nnote: N\nmiddle:\n#..E#\n"), nullptr);
    const std::string twoHeroes = codeOf(*unchecked("title: T\nnote: N\nmiddle:\n#><E#\n"), nullptr);
    const std::string noTitle = codeOf(*unchecked("note: N\nmiddle:\n#>E#\n"), nullptr);
    // Returns a copy of the good code with one character replaced. The index counts from 0, so
    // with(20, '+') is reported at position 21.
    auto with = [&](size_t i, char c) {
        std::string t = code;
        t[i] = c;
        return t;
    };
    // The reason is only searched for within the message, so a case may give just a part of it. A
    // wrong check value and a level that does not load can't be pinned to one character; both are
    // reported at 4, the first character after the prefix.
    struct Case {
        const char* what;
        std::string code;
        size_t position;
        const char* reason;
    } cases[] = {
        {"empty", "  \n", 1, "the code is empty"},
        {"truncated", code.substr(0, 40), 41, "the code ends after 40 characters but says it has"},
        {"cut after the prefix", "BD1", 4, "the code ends after 3 characters (cut short)"},
        {"cut in the prefix", "BD", 3, "the code ends after its first two characters"},
        {"one character changed", with(60, code[60] == 'A' ? 'B' : 'A'), 4, "the check value does not match"},
        {"one character more", code + "A", code.size() + 1, "more"},
        {"foreign prefix", "XY" + code.substr(2), 1, "not a Barrowdeep level code"},
        {"foreign second character", "Bd" + code.substr(2), 2, "not a Barrowdeep level code"},
        {"a link, not a code", "https://example.org/#" + code, 1, "not a Barrowdeep level code"},
        {"wrong version", with(2, '2'), 3, "a code of format version 2: this game reads version 1"},
        {"too long", "BD1" + std::string(kShareCodeMaxChars, 'A'), kShareCodeMaxChars + 1, "longer than 8000 characters"},
        {"bad character", with(20, '+'), 21, "'+' is not a character of level codes"},
        {"padding", code + "==", code.size() + 1, "'=' is not a character of level codes"},
        {"space inside", with(30, ' '), 31, "' ' is not a character of level codes"},
        {"control byte", with(30, '\x01'), 31, "is not a character of level codes"},
        {"no hero", noHero, 4, "the level in the code does not load: line 1: no hero"},
        {"two heroes", twoHeroes, 4, "the level in the code does not load: line 4: a second hero"},
        {"no title", noTitle, 4, "the level in the code does not load: line 1: no title"},
    };
    auto back = std::make_unique<SharedLevel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new refusal for every case, so that no position or reason is left over from the one
        // before.
        ShareCodeRefusal refusal;
        ASSERT_FALSE(decodeShareCode(c.code, *back, refusal));
        EXPECT_EQ(refusal.position, c.position) << refusal.reason;
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos) << refusal.reason;
        // One line, each character printable: it goes straight into a message.
        const std::string line = shareCodeRefusalText(refusal);
        // The bounds are space to '~'. Bytes from 0x80 up fail as well, whether char is signed or
        // not. The case with the control byte shows that a bad character may not be put into the
        // message raw.
        for (char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << line;
    }
    // White space around a pasted code is no damage; the positions count it.
    ShareCodeRefusal refusal;
    EXPECT_TRUE(decodeShareCode("  " + code + "\r\n", *back, refusal)) << refusal.reason;
    // Two spaces and then a wrong first character: 2 + 1 gives position 3.
    EXPECT_FALSE(decodeShareCode("  XY", *back, refusal));
    EXPECT_EQ(refusal.position, 3u);
}

TEST(ShareCode, EncoderRefusesWhatNoCodeCanHold) {
    auto m = unchecked("title: T\nnote: N\nmiddle:\n#>E#\n");
    std::string code, error;
    // Written straight into the map, as a line break could not come in through a one-line note in
    // the map's text.
    std::strcpy(m->note, "two\nlines");
    EXPECT_FALSE(encodeShareCode(*m, nullptr, code, error));
    EXPECT_EQ(error, "the note holds a line break");
    // The note is made good again, so that the next refusal can only come from the solution.
    std::strcpy(m->note, "N");
    // Each run is within the limit by itself, but both are waits and are joined before the check:
    // 1000000 + 1 is one frame too many.
    const std::vector<ScriptRun> endless = {{kMoveWait, kMaxScriptCount}, {kMoveWait, 1}};
    EXPECT_FALSE(encodeShareCode(*m, &endless, code, error));
    EXPECT_NE(error.find("a run of more than 1000000 frames"), std::string::npos) << error;
    // Runs of one move given apart are one run in the code, and the code reads back.
    const std::vector<ScriptRun> split = {{1, 2}, {1, 3}, {kMoveWait, 1}};
    ASSERT_TRUE(encodeShareCode(*m, &split, code, error)) << error;
    auto back = std::make_unique<SharedLevel>();
    ShareCodeRefusal refusal;
    ASSERT_TRUE(decodeShareCode(code, *back, refusal)) << refusal.reason;
    EXPECT_EQ(scriptText(back->solution), "5R .\n");
}

TEST(ShareCode, EveryByteATextMayHoldComesBack) {
    auto m = unchecked("title: T\nnote: N\nmiddle:\n#>E#\n");
    std::string note = "x";
    // Zero is left out because it ends a C string, and the two line-end characters because a note
    // is one line. That leaves 253 values, 254 bytes with the 'x' in front.
    for (int c = 1; c < 256; ++c)
        if (c != '\n' && c != '\r') note += static_cast<char>(c);
    // snprintf would cut a note that is too long without a word; the comparison with the full
    // string at the end would then fail.
    std::snprintf(m->note, sizeof m->note, "%s", note.c_str());
    // Fills the title to its last usable byte, with the terminator in the one after it, to try the
    // longest title the map can hold.
    std::snprintf(m->title, sizeof m->title, "%s", std::string(sizeof m->title - 1, 'W').c_str());
    const std::string code = codeOf(*m, nullptr);
    auto back = std::make_unique<SharedLevel>();
    ShareCodeRefusal refusal;
    ASSERT_TRUE(decodeShareCode(code, *back, refusal)) << shareCodeRefusalText(refusal);
    EXPECT_EQ(std::string(back->map.note), note);
    EXPECT_EQ(std::string(back->map.title), std::string(sizeof m->title - 1, 'W'));
}

// The tool as a player runs it: code, then --decode into files that `check` plays as it plays
// the shipped pair, and refusals with exit 2 that leave no file behind.
using test::ToolRun;

ToolRun tool(const fs::path& dir, const std::string& args) { return test::runTool(dir, args); }

// Sends every level through the tool's own command line and back, then tries a code without a
// solution, input from a pipe, a cut code and a file that is no level.
TEST(ShareCodeTool, DecodedFilesCheckAsTheShippedOnes) {
    test::TempDir dir("share-code");
    for (int n = 0; n < kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const std::string level = test::shippedLevelSource(n);
        const std::string solution = level.substr(0, level.size() - 4) + ".solution";
        const ToolRun code = tool(dir.path, "code " + level + " " + solution);
        ASSERT_EQ(code.status, 0) << code.err;
        ASSERT_EQ(code.out.back(), '\n');
        // The first line break is also the last character, so the output is a single line; it is
        // cut off below before the code goes on the command line.
        ASSERT_EQ(code.out.find('\n'), code.out.size() - 1) << "one line";
        const std::string txt = (dir.path / "back.txt").string(), sol = (dir.path / "back.solution").string();
        const ToolRun decode = tool(dir.path, "code --decode " + code.out.substr(0, code.out.size() - 1) + " --out " + txt +
                                                  " --solution-out " + sol);
        ASSERT_EQ(decode.status, 0) << decode.err;
        const ToolRun want = tool(dir.path, "check " + level + " " + solution);
        const ToolRun got = tool(dir.path, "check " + txt + " " + sol);
        EXPECT_EQ(got.status, 0) << got.out << got.err;
        // The two runs read files of different names, so the output can only be equal if it names
        // neither.
        EXPECT_EQ(got.out, want.out);
    }
    const std::string level = test::shippedLevelSource(3);
    const ToolRun plain = tool(dir.path, "code " + level);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string out = (dir.path / "plain.txt").string();
    // A code without a solution and --solution-out: refused, nothing written.
    const ToolRun noSolution = tool(dir.path, "code --decode " + plain.out.substr(0, plain.out.size() - 1) + " --out " + out +
                                                  " --solution-out " + (dir.path / "x.solution").string());
    EXPECT_EQ(noSolution.status, 2);
    EXPECT_NE(noSolution.err.find("the code holds no solution"), std::string::npos) << noSolution.err;
    // The level in this code is good, yet its file must not appear: the tool has to see that the
    // solution is missing before it writes anything. The next run uses the same path, so what is
    // read there is its own work.
    EXPECT_FALSE(fs::exists(out));
    // From standard input, as pasted.
    const fs::path pasted = dir.path / "pasted.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(pasted, std::ios::binary) << "  " << plain.out << "\n";
    const ToolRun piped = tool(dir.path, "code --decode - --out " + out + " < " + pasted.string());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(readText(out), levelSourceText(*shipped(3).map));
    // The prefix and 10 more characters make 13, so the code ends early at character 14.
    const ToolRun damaged = tool(dir.path, "code --decode BD1" + plain.out.substr(3, 10) + " --out " + (dir.path / "d.txt").string());
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err.rfind("barrowdeep-tool: code: character 14: the code ends after 13 characters", 0), 0u) << damaged.err;
    EXPECT_FALSE(fs::exists(dir.path / "d.txt"));
    const ToolRun notALevel = tool(dir.path, "code " + (dir.path / "stderr.txt").string());
    EXPECT_EQ(notALevel.status, 2);
}

}  // namespace
