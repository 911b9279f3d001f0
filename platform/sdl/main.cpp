// barrowdeep: the game on the desktop. The start keeps the handheld's order: only one copy,
// the window (with display and input), the game's data, the display writer, the frame loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "audio/mixer.h"
#include "audio/wave_output.h"
#include "game/game.h"
#include "game/hints.h"
#include "game/level_text.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/watch.h"
#include "session/records.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/sdl_wave.h"
#include "platform/sdl/single_copy.h"
#include "platform/sdl/start_failure.h"
#include "platform/version.h"
#include "world/datafolder.h"

namespace {

constexpr int kMaxScale = 10;

const char kUsage[] =
    "Usage: barrowdeep [--root DIR] [--mute] [--volume N] [--scale N] [--fit | --whole]\n"
    "                  [--fullscreen | --windowed] [--watch LEVEL SCRIPT]\n"
    "Barrowdeep, a puzzle game: steer the hero through 51 underground levels to the exit.\n"
    "\n"
    "  --root DIR     the folder that holds the game's data folder \"Barrowdeep\"; without it\n"
    "                 the data is looked for in $BARROWDEEP_ROOT/Barrowdeep, then barrowdeep/ in\n"
    "                 $XDG_DATA_HOME (~/.local/share), in each of $XDG_DATA_DIRS and where the\n"
    "                 game was installed\n"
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
    "Your progress is kept in $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/).\n"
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
    "  F11                 full screen on and off\n"
    "  mouse click         a tap on the screen: opens the touch menu (restart, previous and\n"
    "                      next level, undo, level list, hint, reverse screen, exit)\n"
    "  game controller     d-pad or left stick moves, A leaves a picture, B restarts,\n"
    "                      the shoulder buttons change the level, X undoes, Y redoes,\n"
    "                      Start shows the level list, Back exits\n"
    "\n"
    "Leaving in the middle of a level (Escape, closing the window) brings you back to it, with\n"
    "its undo history, at the next start.\n";

struct Options {
    const char* root = nullptr;
    bool mute = false;
    int scale = 3;
    bool help = false;
    bool version = false;
    const char* watchLevel = nullptr;
    const char* watchScript = nullptr;
    bd::Settings given{};     // what the command line sets for this run
    uint32_t overridden = 0;  // which of those it sets
};

// A whole number from low to high, or -1.
long wholeNumber(const char* v, long low, long high) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return end == v || *end != '\0' || n < low || n > high ? -1 : n;
}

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
        } else if (std::strcmp(a, "--watch") == 0) {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "barrowdeep: --watch needs a level and a script (see --help)\n");
                return 0;
            }
            o.watchLevel = argv[++i];
            o.watchScript = argv[++i];
            if (wholeNumber(o.watchLevel, 0, 50) < 0) {
                std::fprintf(stderr, "barrowdeep: --watch wants a level number from 0 to 50, not '%s'\n", o.watchLevel);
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
            } else if (a[2] == 's') {
                long s = wholeNumber(v, 1, kMaxScale);
                if (s < 0) {
                    std::fprintf(stderr, "barrowdeep: --scale wants a whole number from 1 to %d, not '%s'\n",
                                 kMaxScale, v);
                    return 0;
                }
                o.scale = static_cast<int>(s);
            } else {
                long n = wholeNumber(v, 0, bd::kVolumeMax);
                if (n < 0) {
                    std::fprintf(stderr, "barrowdeep: --volume wants a whole number from 0 to %d, not '%s'\n",
                                 static_cast<int>(bd::kVolumeMax), v);
                    return 0;
                }
                o.given.volume = static_cast<int32_t>(n);
                o.overridden |= bd::FieldVolume;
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
bd::Screens screens;
bd::LevelTexts levelTexts;
bd::SettingsRun settingsRun;
char settingsPath[bd::kPathMax];

void applySound() {
    const bd::Settings& s = settingsRun.live;
    bd::setOutputVolume(s.mute ? 0 : s.volume * 256 / bd::kVolumeMax);
}

// The player changed a setting (on the settings screen, with M or F11): into effect, and into
// the file unless only the command line's values differ.
void settingsChanged() {
    applySound();
    bd::shell::applySettings();
    if (bd::takeSettingsChange(settingsRun) && settingsPath[0] != '\0' && !bd::saveSettingsTo(settingsPath, settingsRun.file))
        std::fprintf(stderr, "barrowdeep: cannot write %s; the settings hold for this run only\n", settingsPath);
}

void loadSettings(const Options& options) {
    bd::Settings file;
    char notice[160];
    settingsPath[0] = '\0';
    if (!bd::userFilePath(settingsPath, "settings.txt")) {
        bd::defaultSettings(file);
    } else if (!bd::loadSettingsFrom(settingsPath, file, notice, sizeof notice) && notice[0] != '\0') {
        std::fprintf(stderr, "barrowdeep: %s %s: ignored, the default settings apply\n", settingsPath, notice);
    } else if (notice[0] != '\0') {
        std::fprintf(stderr, "barrowdeep: %s %s\n", settingsPath, notice);
    }
    bd::startSettingsRun(settingsRun, file, options.given, options.overridden);
}

// --watch LEVEL SCRIPT: the game opens on that level and plays the script by itself.
bool watchFromCommandLine(const Options& o) {
    std::string text, error;
    bd::ReplayRecord rec;
    if (!bd::readScriptFile(o.watchScript, text, error) || !bd::parseReplay(text, o.watchScript, rec, error)) {
        std::fprintf(stderr, "barrowdeep: %s\n", error.c_str());
        return false;
    }
    const int32_t level = static_cast<int32_t>(wholeNumber(o.watchLevel, 0, 50));
    if (!bd::startWatching(game, data, level, rec.moves, rec.water > 0 ? 1 : 0)) {
        std::fprintf(stderr, "barrowdeep: --watch: level %d has not been reached yet\n", level);
        return false;
    }
    return true;
}

int finish(int code) {
    bd::shutdownAudio();  // nothing to do when the quit sequence has closed it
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

    bd::shell::installStopSignals();
    // Only one copy: a later start shows the running game instead.
    switch (bd::shell::claimSingleCopy(bd::shell::requestRaise, nullptr)) {
        case bd::shell::CopyCheck::Raised:
            return 0;
        case bd::shell::CopyCheck::NoAnswer:
            std::fprintf(stderr, "barrowdeep: another copy of the game is running but did not come to the front "
                                 "(it may be frozen; end it to start a new one)\n");
            return 1;
        case bd::shell::CopyCheck::First:
        case bd::shell::CopyCheck::Unknown:
            break;
    }
    if (bd::shell::stopSignal() != 0) return finish(0);

    bd::setDataRootOption(options.root);
    loadSettings(options);
    char error[512];
    switch (bd::shell::openGameWindow({options.scale, settingsRun.live.fullscreen}, error, sizeof error)) {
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

    if (bd::shell::stopSignal() != 0) return finish(0);

    bd::sdlAudioSetMuted(options.mute);
    applySound();
    bd::shell::watchGame(&game);
    bd::shell::useSettings(&settingsRun.live, settingsChanged);
    const int started = bd::initGame(game, data);
    if (bd::shell::stopSignal() != 0) return finish(0);  // asked to end while loading
    if (!started) {
        // The handheld ends silently; a desktop player is told what is missing.
        bd::shell::explainStartFailure(error, sizeof error);
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        return finish(1);
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    data.notice = bd::shell::showNotice;
    // The player's screens around the game, with the levels' titles and notes when they are there.
    bd::resetScreens(screens);
    char why[200];
    if (bd::loadLevelTexts(levelTexts, why, sizeof why)) {
        screens.texts = &levelTexts;
        for (int n = 0; n < bd::kLevelCount; ++n) data.levelTitles[n] = levelTexts.title[n];  // for the replays
    } else {
        std::fprintf(stderr, "barrowdeep: LevelText.txt: %s; the levels are shown by number\n", why);
    }
    screens.settings = &settingsRun.live;
    screens.settingsChanged = [](void*) { settingsChanged(); };
    bd::connectSession(screens, data);
    bd::shell::watchScreens(&screens);
    data.screens = &screens;
    if (options.watchScript != nullptr && !watchFromCommandLine(options)) return finish(2);
    // The hints' workers wait beside the frame loop for the H key.
    auto hints = std::make_unique<bd::GameHints>();
    data.hints = hints.get();
    int code = bd::runFrameLoop(game, data);
    data.hints = nullptr;
    return finish(code);
}
