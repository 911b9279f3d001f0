// barrowdeep: the game on the desktop. The start keeps the handheld's order: only one copy,
// the window (with display and input), the game's data, the display writer, the frame loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/mixer.h"
#include "game/game.h"
#include "game/level_text.h"
#include "game/screens.h"
#include "game/settings.h"
#include "platform/desktop/options.h"
#include "platform/desktop/start_failure.h"
#include "game/watch.h"
#include "session/records.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/sdl_wave.h"
#include "platform/sdl/single_copy.h"
#include "platform/version.h"
#include "world/datafolder.h"

namespace {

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

void loadSettings(const bd::shell::Options& options) {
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
bool watchFromCommandLine(const bd::shell::Options& o) {
    std::string text, error;
    bd::ReplayRecord rec;
    if (!bd::readScriptFile(o.watchScript, text, error) || !bd::parseReplay(text, o.watchScript, rec, error)) {
        std::fprintf(stderr, "barrowdeep: %s\n", error.c_str());
        return false;
    }
    const int32_t level = static_cast<int32_t>(std::atoi(o.watchLevel));  // 0..50, checked with the options
    if (!bd::startWatching(game, data, level, rec.moves, rec.water > 0 ? 1 : 0)) {
        std::fprintf(stderr, "barrowdeep: --watch: level %d has not been reached yet\n", level);
        return false;
    }
    return true;
}

int finish(int code) {
    bd::shell::releaseSingleCopy();
    bd::shell::closeGameWindow();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    bd::shell::Options options;
    {
        char why[512];
        if (!bd::shell::parseArguments(argc, argv, options, why, sizeof why)) {
            std::fprintf(stderr, "barrowdeep: %s\n", why);
            return 2;
        }
    }
    if (options.help) {
        std::fputs(bd::shell::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("barrowdeep %s\n", bd::programVersion());
        return 0;
    }

    // Only one copy: a later start shows the running game instead.
    if (bd::shell::claimSingleCopy(bd::shell::requestRaise, nullptr) == bd::shell::CopyCheck::Raised) return 0;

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

    bd::sdlAudioSetMuted(options.mute);
    applySound();
    bd::shell::watchGame(&game);
    bd::shell::useSettings(&settingsRun.live, settingsChanged);
    if (!bd::initGame(game, data)) {
        // The handheld ends silently; a desktop player is told what is missing.
        bd::shell::explainStartFailure(SDL_GetError(), "./play puts it in place; --root DIR names another", error,
                                       sizeof error);
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        return finish(1);
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    // The player's screens around the game, with the levels' titles and notes when they are there.
    bd::resetScreens(screens);
    char why[200];
    if (bd::loadLevelTexts(levelTexts, why, sizeof why)) {
        screens.texts = &levelTexts;
        for (int n = 0; n < bd::kLevelCount; ++n) data.levelTitles[n] = levelTexts.title[n];  // for the replays
    }
    else std::fprintf(stderr, "barrowdeep: LevelText.txt: %s; the levels are shown by number\n", why);
    screens.settings = &settingsRun.live;
    screens.settingsChanged = [](void*) { settingsChanged(); };
    bd::shell::watchScreens(&screens);
    data.screens = &screens;
    if (options.watchScript != nullptr && !watchFromCommandLine(options)) return finish(2);
    int code = bd::runFrameLoop(game, data);
    return finish(code);
}
