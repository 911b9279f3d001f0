#include "platform/desktop/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/datafolder.h"

namespace bd::shell {

const char kUsage[] =
    "Usage: barrowdeep [--root DIR] [--mute] [--volume N] [--scale N] [--fit | --whole]\n"
    "                  [--fullscreen | --windowed] [--watch LEVEL SCRIPT]\n"
    "Barrowdeep, a puzzle game: steer the hero through 51 underground levels to the exit.\n"
    "\n"
#ifdef _WIN32
    "  --root DIR     the folder that holds the game's data folder \"Barrowdeep\"; without it\n"
    "                 the data is looked for in %BARROWDEEP_ROOT%\\Barrowdeep, in the folder the\n"
    "                 registry value HKEY_LOCAL_MACHINE\\Software\\Barrowdeep names, beside\n"
    "                 barrowdeep.exe, then in %APPDATA%\\Barrowdeep\n"
#else
    "  --root DIR     the folder that holds the game's data folder \"Barrowdeep\"; without it\n"
    "                 the data is looked for in $BARROWDEEP_ROOT/Barrowdeep, then barrowdeep/ in\n"
    "                 $XDG_DATA_HOME (~/.local/share), in each of $XDG_DATA_DIRS and where the\n"
    "                 game was installed: there only a complete set, the newest of them\n"
#endif
    "  --mute         play without sound; no audio device is opened\n"
    "  --volume N     sound volume 0 to 10 for this run\n"
    "  --scale N      open the window at N times the picture's size (1 to 10; 3 unless given)\n"
    "  --fit          let the picture fill the window at any size (keeping its shape)\n"
    "  --whole        show the picture at whole multiples of its size only\n"
    "  --fullscreen   start on the whole screen; --windowed: in a window\n"
    "  --watch LEVEL SCRIPT\n"
    "                 play back a replay or solution of a level reached (0 to 50)\n"
    "  --help         show this and exit\n"
    "  --version      show the version and exit\n"
    "\n"
#ifdef _WIN32
    "Your progress is kept in the data folder, or in %APPDATA%\\Barrowdeep when the game\n"
    "cannot write there.\n"
#else
    "Your progress is kept in $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/).\n"
#endif
    "\n"
    "The options hold for this run only; the settings screen (F2) keeps its choices in\n"
    "settings.txt in the per-user folder.\n"
    "\n"
    "Controls (the settings screen changes the keys):\n"
    "  arrow keys or WASD  move the hero the way the key points\n"
    "  Enter or Space      leave a picture, go on\n"
    "  P or Page Up        previous level\n"
    "  N or Page Down      next level\n"
    "  R or Backspace      restart the level\n"
    "  U or Z / Y          undo the last move (a restart too) / redo what was undone\n"
    "                      (also Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z)\n"
    "  V                   watch your best replay of the level\n"
    "  1 2 4 8             while a replay plays: its speed; Space pauses, . steps a frame;\n"
    "                      a move, undo or restart takes over from the replay\n"
    "  L                   the level list\n"
    "  I                   the level's note again\n"
    "  Tab (held)          the whole map of a large level\n"
    "  H                   a hint\n"
    "  F1 or ?             all the controls\n"
    "  Pause or K          pause\n"
    "  F2                  settings\n"
    "  M                   sound on and off\n"
    "  Escape              exit the game (closing the window does the same)\n"
#ifdef _WIN32
    "  F11 or Alt+Enter    full screen on and off\n"
#else
    "  F11                 full screen on and off\n"
#endif
    "  mouse click         a tap on the screen: opens the touch menu (restart, previous and\n"
    "                      next level, undo, level list, hint, reverse screen, exit)\n"
#ifndef _WIN32
    "  game controller     d-pad or left stick moves, A leaves a picture, B restarts,\n"
    "                      the shoulder buttons change the level, X undoes, Y redoes,\n"
    "                      Start shows the level list, Back exits\n"
#endif
    "\n"
    "Leaving in the middle of a level (Escape, closing the window) brings you back to it, with\n"
    "its undo history, at the next start.\n";

namespace {

long wholeNumber(const char* v, long low, long high) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return end == v || *end != '\0' || n < low || n > high ? -1 : n;
}

}  // namespace

int parseArguments(int argc, char** argv, Options& o, char* error, int room) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            o.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            o.version = true;
        } else if (std::strcmp(a, "--mute") == 0) {
            o.mute = true;
        } else if (std::strcmp(a, "--watch") == 0) {
            if (i + 2 >= argc) {
                std::snprintf(error, room, "--watch needs a level and a script (see --help)");
                return 0;
            }
            o.watchLevel = argv[++i];
            o.watchScript = argv[++i];
            if (wholeNumber(o.watchLevel, 0, 50) < 0) {
                std::snprintf(error, room, "--watch wants a level number from 0 to 50, not '%s'", o.watchLevel);
                return 0;
            }
        } else if (std::strcmp(a, "--fit") == 0 || std::strcmp(a, "--whole") == 0) {
            o.given.scaling = a[2] == 'f' ? bd::ScaleFit : bd::ScaleWhole;
            o.overridden |= bd::FieldScaling;
        } else if (std::strcmp(a, "--fullscreen") == 0 || std::strcmp(a, "--windowed") == 0) {
            o.given.fullscreen = a[2] == 'f' ? 1 : 0;
            o.overridden |= bd::FieldFullscreen;
        } else if (std::strcmp(a, "--root") == 0 || std::strcmp(a, "--scale") == 0 || std::strcmp(a, "--volume") == 0) {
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
            } else if (a[2] == 's') {
                long s = wholeNumber(v, 1, kMaxScale);
                if (s < 0) {
                    std::snprintf(error, room, "--scale wants a whole number from 1 to %d, not '%s'",
                                 kMaxScale, v);
                    return 0;
                }
                o.scale = static_cast<int>(s);
            } else {
                long n = wholeNumber(v, 0, bd::kVolumeMax);
                if (n < 0) {
                    std::snprintf(error, room, "--volume wants a whole number from 0 to %d, not '%s'",
                                 static_cast<int>(bd::kVolumeMax), v);
                    return 0;
                }
                o.given.volume = static_cast<int32_t>(n);
                o.overridden |= bd::FieldVolume;
            }
        } else {
            std::snprintf(error, room, "unknown argument '%s' (see --help)", a);
            return 0;
        }
    }
    return 1;
}

}  // namespace bd::shell
