// The desktop games' command line (Linux and Windows take the same options) and the one-line
// reasons they give when it makes no sense.
#pragma once

#include <cstdint>

#include "game/settings.h"

namespace bd::shell {

struct Options {
    const char* root = nullptr;  // --root DIR: the folder that holds the data folder
    bool mute = false;
    int scale = 3;
    bool help = false;
    bool version = false;
    const char* watchLevel = nullptr;  // --watch LEVEL SCRIPT
    const char* watchScript = nullptr;
    bd::Settings given{};     // what the command line sets for this run
    uint32_t overridden = 0;  // which of those it sets
};

inline constexpr int kMaxScale = 10;

// 1 when the arguments (UTF-8, argv[0] the program) make sense; otherwise 0 with one line of
// reason in `error` (at most `room` bytes).
int parseArguments(int argc, char** argv, Options& o, char* error, int room);

// What --help prints.
extern const char kUsage[];

}  // namespace bd::shell
