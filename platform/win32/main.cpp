// barrowdeep.exe: the game on Windows. The start keeps the handheld's order: only one copy
// (the running game is found by its window), the window (with display and input), the game's
// data, the display writer, the frame loop.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/wave_output.h"
#include "game/game.h"
#include "game/level_text.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/watch.h"
#include "platform/desktop/options.h"
#include "platform/desktop/start_failure.h"
#include "platform/win32/text.h"
#include "platform/version.h"
#include "platform/win32/win32_shell.h"
#include "session/records.h"
#include "session/script.h"
#include "world/datafolder.h"

namespace {

// Too large for the stack, and alive for the whole run.
bd::Game game;
bd::GameData data;
bd::Screens screens;
bd::LevelTexts levelTexts;
bd::SettingsRun settingsRun;
char settingsPath[bd::kPathMax];

// A program of the windows subsystem started from a console has none of its own: it writes
// into its parent's console when there is one (under wine, the terminal's).
bool haveStream(DWORD which) {
    HANDLE h = GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

void showBox(const char* text, const wchar_t* title, UINT icon) {
    static wchar_t wide[4096];
    if (!bd::win32::toWide(text, wide, sizeof wide / sizeof wide[0])) return;
    MessageBoxW(nullptr, wide, title, MB_OK | icon | MB_SETFOREGROUND);
}

// A reason the game cannot go on: one line on stderr when there is a console, and a message
// box (the player who started the game from Explorer sees no console).
void report(const char* line) {
    if (haveStream(STD_ERROR_HANDLE)) {
        std::fprintf(stderr, "barrowdeep: %s\n", line);
        std::fflush(stderr);
    }
    showBox(line, L"Barrowdeep cannot start", MB_ICONERROR);
}

// A notice that does not stop the game: stderr only, when there is one.
void notice(const char* format, const char* a, const char* b = "") {
    if (!haveStream(STD_ERROR_HANDLE)) return;
    std::fprintf(stderr, format, a, b);
    std::fflush(stderr);
}

void applySound() {
    const bd::Settings& s = settingsRun.live;
    bd::setOutputVolume(s.mute ? 0 : s.volume * 256 / bd::kVolumeMax);
}

// The player changed a setting (on the settings screen, with M, F11 or Alt+Enter): into effect,
// and into the file unless only the command line's values differ.
void settingsChanged() {
    applySound();
    bd::win32::applySettings();
    if (bd::takeSettingsChange(settingsRun) && settingsPath[0] != '\0' && !bd::saveSettingsTo(settingsPath, settingsRun.file))
        notice("barrowdeep: cannot write %s; the settings hold for this run only\n", settingsPath);
}

void loadSettings(const bd::shell::Options& options) {
    bd::Settings file;
    char why[160];
    settingsPath[0] = '\0';
    if (!bd::userFilePath(settingsPath, "settings.txt")) {
        bd::defaultSettings(file);
    } else if (!bd::loadSettingsFrom(settingsPath, file, why, sizeof why) && why[0] != '\0') {
        notice("barrowdeep: %s %s: ignored, the default settings apply\n", settingsPath, why);
    } else if (why[0] != '\0') {
        notice("barrowdeep: %s %s\n", settingsPath, why);
    }
    bd::startSettingsRun(settingsRun, file, options.given, options.overridden);
}

// --watch LEVEL SCRIPT: the game opens on that level and plays the script by itself.
bool watchFromCommandLine(const bd::shell::Options& o) {
    std::string text, error;
    bd::ReplayRecord rec;
    if (!bd::readScriptFile(o.watchScript, text, error) || !bd::parseReplay(text, o.watchScript, rec, error)) {
        report(error.c_str());
        return false;
    }
    const int32_t level = static_cast<int32_t>(std::atoi(o.watchLevel));  // 0..50, checked with the options
    if (!bd::startWatching(game, data, level, rec.moves, rec.water > 0 ? 1 : 0)) {
        char line[96];
        std::snprintf(line, sizeof line, "--watch: level %d has not been reached yet", static_cast<int>(level));
        report(line);
        return false;
    }
    return true;
}

// The command line as UTF-8 arguments.
bool arguments(std::vector<std::string>& out) {
    int argc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (wargv == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < argc && ok; ++i) {
        static char buf[bd::kPathMax * 2];
        ok = bd::win32::toUtf8(wargv[i], buf, sizeof buf) != 0;
        out.emplace_back(buf);
    }
    LocalFree(wargv);
    return ok;
}

// A second start only shows the running game. Starts close together may each miss the
// other's window, which appears only once it is created: a named mutex settles which one runs,
// and the later one waits a moment for the window to bring it to the front.
bool anotherCopyRuns() {
    if (bd::win32::raiseRunningCopy()) return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\Barrowdeep-single-copy");
    if (mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return false;  // kept until the end
    CloseHandle(mutex);
    for (int i = 0; i < 100 && !bd::win32::raiseRunningCopy(); ++i) Sleep(50);
    return true;
}

int finish(int code) {
    bd::shutdownAudio();  // a start that failed after the sounds leaves the output open
    bd::win32::closeGameWindow();
    return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showMode) {
    std::vector<std::string> args;
    char error[1024];
    if (!arguments(args)) {
        report("the command line is not valid text");
        return 2;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    bd::shell::Options options;
    if (!bd::shell::parseArguments(static_cast<int>(argv.size()), argv.data(), options, error, sizeof error)) {
        report(error);
        return 2;
    }
    if (options.help) {
        if (haveStream(STD_OUTPUT_HANDLE)) std::fputs(bd::shell::kUsage, stdout);
        else showBox(bd::shell::kUsage, L"Barrowdeep", MB_ICONINFORMATION);
        return 0;
    }
    if (options.version) {
        char line[128];
        std::snprintf(line, sizeof line, "barrowdeep %s\n", bd::programVersion());
        if (haveStream(STD_OUTPUT_HANDLE)) std::fputs(line, stdout);
        else showBox(line, L"Barrowdeep", MB_ICONINFORMATION);
        return 0;
    }

    if (anotherCopyRuns()) return 0;

    bd::setDataRootOption(options.root);
    loadSettings(options);
    if (!bd::win32::openGameWindow(instance, showMode, options.scale, settingsRun.live.fullscreen, error, sizeof error)) {
        report(error);
        return finish(1);
    }

    bd::win32::setAudioMuted(options.mute);
    applySound();
    bd::win32::watchGame(&game);
    bd::win32::useSettings(&settingsRun.live, settingsChanged);
    if (!bd::initGame(game, data)) {
        // The handheld ends silently; a desktop player is told what is missing.
        bd::shell::explainStartFailure("", "unpack the whole zip, or name the folder with --root DIR", error,
                                       sizeof error);
        report(error);
        return finish(1);
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    // The player's screens around the game, with the levels' titles and notes when they are there.
    bd::resetScreens(screens);
    char why[200];
    if (bd::loadLevelTexts(levelTexts, why, sizeof why)) screens.texts = &levelTexts;
    else notice("barrowdeep: LevelText.txt: %s; the levels are shown by number\n", why);
    screens.settings = &settingsRun.live;
    screens.settingsChanged = [](void*) { settingsChanged(); };
    bd::win32::watchScreens(&screens);
    data.screens = &screens;
    if (options.watchScript != nullptr && !watchFromCommandLine(options)) return finish(2);
    int code = bd::runFrameLoop(game, data);
    return finish(code);
}
