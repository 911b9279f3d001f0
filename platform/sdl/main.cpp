// barrowdeep: the game on the desktop. The start keeps the handheld's order: only one copy,
// the window (with display and input), the game's data, the display writer, the frame loop.
#include <SDL.h>

#include <cstdio>

#include "platform/desktop/desktop_game.h"
#include "platform/desktop/options.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/sdl_wave.h"
#include "platform/sdl/single_copy.h"
#include "platform/version.h"

namespace {

// The common way out once the single-copy check has let this start go on. It can run before there
// is a window, which closeGameWindow allows for by skipping null handles. The exit code is passed
// through unchanged.
int finish(int code) {
    bd::shell::endGame();
    bd::shell::releaseSingleCopy();
    bd::shell::closeGameWindow();
    return code;
}

void say(const char* line) { std::fprintf(stderr, "barrowdeep: %s\n", line); }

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
        std::fputs(bd::shell::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("barrowdeep %s\n", bd::programVersion());
        return 0;
    }

    // Has to come before openGameWindow, because the hint set here must be in place when SDL_Init
    // runs. From now on a first SIGTERM, SIGINT or SIGHUP only sets a flag, which main looks at
    // between the steps of the start; a second one ends the process at once.
    bd::shell::installStopSignals();
    // Only one copy: a later start shows the running game instead.
    switch (bd::shell::claimSingleCopy(bd::shell::requestRaise, nullptr)) {
        // Returns without finish, as neither the window nor the game has been started.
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

    // Comes before the window because the fullscreen setting it returns is one of the window's
    // options.
    const int fullscreen = bd::shell::prepareGame(options, say);
    char error[512];
    switch (bd::shell::openGameWindow({options.scale, fullscreen}, error, sizeof error)) {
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
    const bd::shell::GameStart started = bd::shell::startGame(
        options, [] { return SDL_GetError(); }, "./play puts it in place; --root DIR names another", error, sizeof error);
    // Looked at before the result of startGame, so a start that was interrupted exits with 0 and
    // prints no error, even if loading failed.
    if (bd::shell::stopSignal() != 0) return finish(0);  // asked to end while loading
    if (started != bd::shell::GameStart::Started) {
        std::fprintf(stderr, "barrowdeep: %s\n", error);
        // Failed exits with 1; the other outcomes that are not Started exit with 2, the code also
        // used for bad arguments.
        return finish(started == bd::shell::GameStart::Failed ? 1 : 2);
    }
    bd::shell::setNoSoundDevice(bd::sdlAudioSilentFallback() ? 1 : 0);
    // runGame has returned before finish begins, so the window stays open for the whole game, and
    // its result becomes the exit code.
    return finish(bd::shell::runGame());
}
