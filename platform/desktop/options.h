// The desktop games' command line (Linux and Windows take the same options) and the one-line
// reasons they give when it makes no sense.
#pragma once

#include <cstdint>
#include <string>


namespace bd::shell {

struct Options {
    const char* root = nullptr;  // --root DIR: the folder that holds the data folder
    bool mute = false;
    int scale = 3;
    bool help = false;
    bool version = false;
    const char* watchLevel = nullptr;  // --watch LEVEL SCRIPT
    const char* watchScript = nullptr;
    const char* levels = nullptr;  // --levels DIR: a set of the player's own
    bool watchFiles = false;       // --watch-files: the set's sources reloaded when they change
    bool edit = false;             // --edit [FILE.txt]: the level editor, on FILE or a new level
    const char* editFile = nullptr;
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

// One option of the command line, as --help and the man page describe it: its name, the word
// for its argument (nullptr: none), a value the option takes, and what it does.
struct OptionDoc {
    const char* name;
    const char* argument;
    const char* example;
    const char* text;
};
extern const OptionDoc kOptionDocs[];
extern const int kOptionDocCount;

// One line of the controls: the default keys and what they do.
struct ControlDoc {
    const char* keys;
    const char* what;
};
extern const ControlDoc kControlDocs[];
extern const int kControlDocCount;

// What --help prints, made from the two tables.
const char* usageText();

// The man page's OPTIONS and CONTROLS entries (troff), made from the same tables.
std::string manOptions();
std::string manControls();

}  // namespace bd::shell
