#include "platform/desktop/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/datafolder.h"

namespace bd::shell {

const char kUsage[] =
    "Usage: barrowdeep [--root DIR] [--mute] [--scale N]\n"
    "Barrowdeep, a puzzle game: steer the hero through 51 underground levels to the exit.\n"
    "\n"
#ifdef _WIN32
    "  --root DIR   the folder that holds the game's data folder \"Barrowdeep\"; without it the\n"
    "               data is looked for in %BARROWDEEP_ROOT%\\Barrowdeep, in the folder the registry\n"
    "               value HKEY_LOCAL_MACHINE\\Software\\Barrowdeep names, beside barrowdeep.exe,\n"
    "               then in %APPDATA%\\Barrowdeep\n"
#else
    "  --root DIR   the folder that holds the game's data folder \"Barrowdeep\"; without it the\n"
    "               data is looked for in $BARROWDEEP_ROOT/Barrowdeep, then barrowdeep/ in\n"
    "               $XDG_DATA_HOME (~/.local/share), in each of $XDG_DATA_DIRS and where the\n"
    "               game was installed\n"
#endif
    "  --mute       play without sound; no audio device is opened\n"
    "  --scale N    open the window at N times the picture's size (1 to 10; 3 unless given)\n"
    "  --help       show this and exit\n"
    "  --version    show the version and exit\n"
    "\n"
#ifdef _WIN32
    "Your progress is kept in the data folder, or in %APPDATA%\\Barrowdeep when the game\n"
    "cannot write there.\n"
#else
    "Your progress is kept in $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/).\n"
#endif
    "\n"
    "Controls:\n"
    "  arrow keys          move the hero the way the arrow points\n"
    "  Enter or Space      leave a picture\n"
    "  P or Page Up        previous level\n"
    "  N or Page Down      next level\n"
    "  R or Backspace      restart the level\n"
    "  Escape              exit the game (closing the window does the same)\n"
#ifdef _WIN32
    "  F11 or Alt+Enter    full screen on and off\n"
#else
    "  F11                 full screen on and off\n"
#endif
    "  mouse click         a tap on the screen: opens the touch menu (restart, previous and\n"
    "                      next level, reverse screen, exit)\n"
#ifndef _WIN32
    "  game controller     d-pad or left stick moves, A leaves a picture, B restarts,\n"
    "                      the shoulder buttons change the level, Back exits\n"
#endif
    ;

int parseArguments(int argc, char** argv, Options& o, char* error, int room) {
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
                std::snprintf(error, room, "%s needs a value (see --help)", a);
                return 0;
            }
            const char* v = argv[++i];
            if (a[2] == 'r') {
                if (std::strlen(v) > static_cast<size_t>(bd::kPathMax - bd::kFileNameRoom) - sizeof "/Barrowdeep/") {
                    std::snprintf(error, room, "the folder given with --root is too long");
                    return 0;
                }
                o.root = v;
            } else {
                char* end = nullptr;
                long s = std::strtol(v, &end, 10);
                if (end == v || *end != '\0' || s < 1 || s > kMaxScale) {
                    std::snprintf(error, room, "--scale wants a whole number from 1 to %d, not '%s'", kMaxScale, v);
                    return 0;
                }
                o.scale = static_cast<int>(s);
            }
        } else {
            std::snprintf(error, room, "unknown argument '%s' (see --help)", a);
            return 0;
        }
    }
    return 1;
}

}  // namespace bd::shell
