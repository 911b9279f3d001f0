// The player's own files about levels in play, as text: the resume file (a level left in the
// middle, with every input since it started) and replays (the inputs of a line of play that
// finished a level). Both are tied to a digest of the level's record, so a changed level set
// is noticed. Reading and writing the files themselves is the game's business; this is their
// format, and every reader here bounds what it accepts and refuses with one line of reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/script.h"
#include "world/state.h"

namespace bd {

// FNV-1a over the level's width, height and cells.
uint64_t levelDigest(const LevelRecord& level);
std::string digestText(uint64_t digest);  // 16 lower-case hex digits

// resume.txt:
//   barrowdeep resume 1
//   level 7
//   digest 0123456789abcdef
//   water even            (the water steps before the level started: even or odd)
//   submerged 15          (the hero's under-water count at the level's start)
//   <the inputs since the level started, in the script grammar, undo and redo included>
struct ResumeRecord {
    int32_t level = 0;
    uint64_t digest = 0;
    int32_t water = 0;      // 0 even, 1 odd
    int32_t submerged = 0;
    std::vector<ScriptRun> inputs;
};

inline constexpr int32_t kResumeVersion = 1;

std::string resumeText(const ResumeRecord& record);
// 1, or 0 with "SOURCE:LINE: reason".
int parseResume(const std::string& text, const std::string& source, ResumeRecord& out, std::string& error);

// replays/NN-best.txt and NN-latest.txt: an ordinary script whose header comments say which
// level it finishes, in how many frames and keys, and on which water parity it was made, and
// the result as the player counts it (the moves that moved something and the attempt's clock in
// frames, from its first key; older files do not say):
//   # Barrowdeep replay of level 7: Title
//   # digest 0123456789abcdef
//   # water even
//   # frames 123 keys 45
//   # moves 40 time 96
struct ReplayRecord {
    int32_t level = -1;     // -1: the file does not say
    std::string title;
    uint64_t digest = 0;    // 0: the file does not say
    int32_t water = -1;     // 0 even, 1 odd, -1: the file does not say
    int64_t frames = 0;     // as the header says (0: it does not)
    int64_t keys = 0;
    int64_t counted = -1;   // the player's moves as the header says (-1: it does not)
    int64_t time = -1;      // the attempt's clock, in frames (-1: it does not say)
    std::vector<ScriptRun> moves;
};

// The text of a replay of `moves` (waits and direction keys).
// With `counted` and `time` at 0 or more, the header gives the result as the player counts it.
std::string replayText(int32_t level, const std::string& title, uint64_t digest, int32_t water,
                       const std::vector<ScriptMove>& moves, int64_t counted = -1, int64_t time = -1);
// Any script is a replay (the tools and --watch play undo and redo too); its header, where it
// has one, must be well formed.
int parseReplay(const std::string& text, const std::string& source, ReplayRecord& out, std::string& error);

// Direction keys among the moves.
int64_t countKeys(const std::vector<ScriptRun>& runs);

// The better of two results of a level: fewer moves, then less time.
inline bool betterResult(int64_t moves, int64_t time, int64_t thanMoves, int64_t thanTime) {
    return moves < thanMoves || (moves == thanMoves && time < thanTime);
}

}  // namespace bd
