// barrowdeep: the game on the desktop. The start keeps the handheld's order: only one copy,
// the window (with display and input), the game's data, the display writer, the frame loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "audio/mixer.h"
#include "audio/wave_output.h"
#include "game/game.h"
#include "game/hints.h"
#include "platform/desktop/desktop_game.h"
#include "platform/desktop/options.h"
#include "platform/desktop/start_failure.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/sdl_wave.h"
#include "platform/sdl/single_copy.h"
#include "platform/version.h"
#include "world/datafolder.h"

namespace {

// Too large for the stack, and alive for the whole run.
bd::Game game;
bd::GameData data;
bd::shell::DesktopRun run;

void settingsChanged() { bd::shell::settingsChanged(run); }

int finish(int code) {
    bd::shutdownAudio();  // nothing to do when the quit sequence has closed it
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

    bd::shell::installStopSignals();
    // Only one copy: a later start shows the running game instead.
    switch (bd::shell::claimSingleCopy(bd::shell::requestRaise, nullptr)) {
        case bd::shell::CopyCheck::Raised:
            return 0;
        case bd::shell::CopyCheck::NoAnswer:
            std::fprintf(stderr, "barrowdeep: another copy of the game is running but did not come to the front "
                                 "(it may be frozen; end it to start a new one)\n");
            return 1;
        case bd::shell::CopyCheck::Unknown:
            // Said once: another copy started now would not be noticed.
            std::fprintf(stderr, "barrowdeep: %s; a second copy of the game would not be noticed\n",
                         bd::shell::singleCopyProblem());
            break;
        case bd::shell::CopyCheck::First:
            break;
    }
    if (bd::shell::stopSignal() != 0) return finish(0);

    bd::setDataRootOption(options.root);
    run.applyWindow = bd::shell::applySettings;
    run.say = [](const char* line) { std::fprintf(stderr, "barrowdeep: %s\n", line); };
    bd::shell::loadSettings(run, options);
    char error[512];
    switch (bd::shell::openGameWindow({options.scale, run.settingsRun.live.fullscreen}, error, sizeof error)) {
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
    bd::shell::applySound(run);
    bd::shell::watchGame(&game);
    bd::shell::useSettings(&run.settingsRun.live, settingsChanged);
    const int started = bd::initGame(game, data);
    if (bd::shell::stopSignal() != 0) return finish(0);  // asked to end while loading
    if (!started) {
        // The handheld ends silently; a desktop player is told what is missing.
        bd::shell::explainStartFailure(SDL_GetError(), "./play puts it in place; --root DIR names another", error,
                                       sizeof error);
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        return finish(1);
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    data.notice = bd::shell::showNotice;
    bd::shell::openScreens(run, data);
    bd::shell::watchScreens(&run.screens);
    if (options.watchScript != nullptr && !bd::shell::watchFromCommandLine(game, data, options, error, sizeof error)) {
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        return finish(2);
    }
    // The hints' workers wait beside the frame loop for the H key.
    auto hints = std::make_unique<bd::GameHints>();
    data.hints = hints.get();
    int code = bd::runFrameLoop(game, data);
    data.hints = nullptr;
    return finish(code);
}
