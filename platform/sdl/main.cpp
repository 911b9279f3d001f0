// barrowdeep: the game on the desktop. The start keeps the handheld's order: only one copy,
// the window (with display and input), the game's data, the display writer, the frame loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/game.h"
#include "game/hints.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/sdl_wave.h"
#include "platform/sdl/single_copy.h"
#include "platform/sdl/start_failure.h"
#include "platform/version.h"
#include "world/datafolder.h"

namespace {

constexpr int kMaxScale = 10;

const char kUsage[] =
    "Usage: barrowdeep [--root DIR] [--mute] [--scale N]\n"
    "Barrowdeep, a puzzle game: steer the hero through 51 underground levels to the exit.\n"
    "\n"
    "  --root DIR   the folder that holds the game's data folder \"Barrowdeep\"; without it the\n"
    "               data is looked for in $BARROWDEEP_ROOT/Barrowdeep, then barrowdeep/ in\n"
    "               $XDG_DATA_HOME (~/.local/share), in each of $XDG_DATA_DIRS and where the\n"
    "               game was installed\n"
    "  --mute       play without sound; no audio device is opened\n"
    "  --scale N    open the window at N times the picture's size (1 to 10; 3 unless given)\n"
    "  --help       show this and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Your progress is kept in $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/).\n"
    "\n"
    "Controls:\n"
    "  arrow keys          move the hero the way the arrow points\n"
    "  Enter or Space      leave a picture\n"
    "  P or Page Up        previous level\n"
    "  N or Page Down      next level\n"
    "  R or Backspace      restart the level\n"
    "  Escape              exit the game (closing the window does the same)\n"
    "  F11                 full screen on and off\n"
    "  mouse click         a tap on the screen: opens the touch menu (restart, previous and\n"
    "                      next level, reverse screen, exit)\n"
    "  game controller     d-pad or left stick moves, A leaves a picture, B restarts,\n"
    "                      the shoulder buttons change the level, Back exits\n";

struct Options {
    const char* root = nullptr;
    bool mute = false;
    int scale = 3;
    bool help = false;
    bool version = false;
};

// 1 when the arguments make sense; otherwise one line on stderr and 0.
int parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            o.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            o.version = true;
        } else if (std::strcmp(a, "--mute") == 0) {
            o.mute = true;
        } else if (std::strcmp(a, "--root") == 0 || std::strcmp(a, "--scale") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "barrowdeep: %s needs a value (see --help)\n", a);
                return 0;
            }
            const char* v = argv[++i];
            if (a[2] == 'r') {
                if (std::strlen(v) > static_cast<size_t>(bd::kPathMax - bd::kFileNameRoom) - sizeof "/Barrowdeep/") {
                    std::fprintf(stderr, "barrowdeep: the folder given with --root is too long\n");
                    return 0;
                }
                o.root = v;
            } else {
                char* end = nullptr;
                long s = std::strtol(v, &end, 10);
                if (end == v || *end != '\0' || s < 1 || s > kMaxScale) {
                    std::fprintf(stderr, "barrowdeep: --scale wants a whole number from 1 to %d, not '%s'\n",
                                 kMaxScale, v);
                    return 0;
                }
                o.scale = static_cast<int>(s);
            }
        } else {
            std::fprintf(stderr, "barrowdeep: unknown argument '%s' (see --help)\n", a);
            return 0;
        }
    }
    return 1;
}

// Too large for the stack, and alive for the whole run.
bd::Game game;
bd::GameData data;

int finish(int code) {
    bd::shell::releaseSingleCopy();
    bd::shell::closeGameWindow();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) return 2;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("barrowdeep %s\n", bd::programVersion());
        return 0;
    }

    // Only one copy: a later start shows the running game instead.
    if (bd::shell::claimSingleCopy(bd::shell::requestRaise, nullptr) == bd::shell::CopyCheck::Raised) return 0;

    char error[512];
    switch (bd::shell::openGameWindow({options.scale}, error, sizeof error)) {
        case bd::shell::OpenResult::Open:
            break;
        case bd::shell::OpenResult::NoDisplay:
            std::fprintf(stderr, "barrowdeep: no display to show the game on: no X11 or Wayland server found (%s)\n",
                         error);
            return finish(1);
        case bd::shell::OpenResult::WindowFailed:
            std::fprintf(stderr, "barrowdeep: cannot open the game window: %s\n", error);
            return finish(1);
    }

    bd::setDataRootOption(options.root);
    bd::sdlAudioSetMuted(options.mute);
    bd::shell::watchGame(&game);
    if (!bd::initGame(game, data)) {
        // The handheld ends silently; a desktop player is told what is missing.
        bd::shell::explainStartFailure(error, sizeof error);
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        return finish(1);
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    // The hints' workers wait beside the frame loop for the H key.
    auto hints = std::make_unique<bd::GameHints>();
    data.hints = hints.get();
    int code = bd::runFrameLoop(game, data);
    data.hints = nullptr;
    return finish(code);
}
