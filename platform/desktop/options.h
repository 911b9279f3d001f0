// The desktop games' command line (Linux and Windows take the same options) and the one-line
// reasons they give when it makes no sense.
#pragma once

#include <cstdint>


namespace bd::shell {

struct Options {
    const char* root = nullptr;  // --root DIR: the folder that holds the data folder
    bool mute = false;
    int scale = 3;
    bool help = false;
    bool version = false;
    const char* watchLevel = nullptr;  // --watch LEVEL SCRIPT
    const char* watchScript = nullptr;
    // What the command line sets of the settings for this run, and which of them it sets.
    int32_t volume = 0;
    int32_t scaling = 0;      // 0 whole multiples, 1 fit
    int32_t fullscreen = 0;
    uint32_t overridden = 0;  // kGiven* bits
};
inline constexpr uint32_t kGivenVolume = 1, kGivenScaling = 4, kGivenFullscreen = 8;

inline constexpr int kMaxScale = 10;

// 1 when the arguments (UTF-8, argv[0] the program) make sense; otherwise 0 with one line of
// reason in `error` (at most `room` bytes).
int parseArguments(int argc, char** argv, Options& o, char* error, int room);

// What --help prints.
extern const char kUsage[];

}  // namespace bd::shell
