// Scripts: the inputs of a level frame by frame, as text. Solutions, replays, the resume file,
// the tools and the tests all read and write this one grammar.
//
// '#' starts a comment to the end of the line; tokens are separated by white space; each token
// is an optional decimal count (1 to 1000000) and one letter, one frame each:
//   R L U D   a direction key that asks the hero to go towards +x, -x, +y, -y
//   .         a timed frame with no key
//   Z Y       undo, redo
//   X         restart the level
// "12." and "3R" repeat the token.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bd {

// The input of one frame: a direction (1 right, 2 left, 3 up, 4 down, as the hero's request),
// 0 for none, or one of the history's commands.
using ScriptMove = int8_t;
inline constexpr ScriptMove kMoveWait = 0;
inline constexpr ScriptMove kMoveUndo = 5;
inline constexpr ScriptMove kMoveRedo = 6;
inline constexpr ScriptMove kMoveRestart = 7;
inline constexpr int kMoveKinds = 8;

inline bool isDirection(ScriptMove m) { return m >= 1 && m <= 4; }

// A token: one move and how many frames of it.
struct ScriptRun {
    ScriptMove move;
    int32_t count;
};

inline constexpr int32_t kMaxScriptCount = 1000000;
// All the frames of one script together: a file cannot ask for more play than this.
inline constexpr int64_t kMaxScriptFrames = 4000000;
// A script file larger than this is refused unread.
inline constexpr size_t kMaxScriptBytes = 4u << 20;

// The letter of a move ('R', '.', 'Z', ...), and the move of a letter (-1 for none).
char moveLetter(ScriptMove move);
int moveOfLetter(char letter);

// Reads a script. On failure 0 with "SOURCE:LINE: reason" in error (SOURCE names the file).
int parseScript(const std::string& text, const std::string& source, std::vector<ScriptRun>& out,
                std::string& error);
// The same, one move per frame.
int parseScript(const std::string& text, const std::string& source, std::vector<ScriptMove>& out,
                std::string& error);
int parseScript(const std::string& text, std::vector<ScriptMove>& out, std::string& error);

// The frames a script asks for: the sum of its counts.
int64_t scriptFrames(const std::vector<ScriptRun>& runs);

// One move per frame.
std::vector<ScriptMove> expandScript(const std::vector<ScriptRun>& runs);

// The moves as a script, runs counted ("3R 2U 6."), lines of about width characters.
std::string scriptText(const std::vector<ScriptMove>& moves, size_t width = 72);
std::string scriptText(const std::vector<ScriptRun>& runs, size_t width = 72);

// Reads a whole script file ("-" is standard input), at most kMaxScriptBytes. 1 on success,
// else 0 with a one-line reason.
int readScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace bd
