// Scripts of key presses for the headless tools and tests, played through the real frame loop.
//
// A script is text: '#' starts a comment to the end of the line; tokens are separated by white
// space; each token is an optional decimal count and one letter. R, L, U, D press and release
// the direction key that asks the hero to go towards +x, -x, +y, -y; '.' is one timed frame with
// no key. "12." and "3R" repeat the token.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

namespace bd::headless {

struct ScriptStep {
    char letter;    // 'R', 'L', 'U', 'D' or '.'
    int32_t count;  // 1..kMaxScriptCount
};

inline constexpr int32_t kMaxScriptCount = 1000000;

// 1 on success; on failure 0 with a one-line reason naming the token in error.
int parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error);

// The frames a script asks for: the sum of its counts.
int64_t scriptFrames(const std::vector<ScriptStep>& steps);

// Reads a whole script file ("-" is standard input). 1 on success, else 0 with a reason.
int readScriptFile(const std::string& path, std::string& text, std::string& error);

// The key that asks for a direction (1..4) as the device is held now.
int32_t directionKey(const Game& game, int32_t direction);

enum StepResult : int {
    StepQuit = 0,     // the loop has ended
    StepNoFrame = 1,  // the passes ran but no frame (the title waits for a key)
    StepFrame = 2,    // a frame ran
};

// One script letter through the frame loop on the headless clock and events. A direction: the
// key goes down, the pass after it runs a frame at once, the key comes up. '.': the clock moves
// on to the moment the next frame is due and that frame runs.
int runScriptLetter(Game& game, GameData& data, char letter);

// Hands every pending event to the window. 0 when the quit event came.
int drainEvents(Game& game, GameData& data);

}  // namespace bd::headless
