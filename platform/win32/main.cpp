// barrowdeep.exe: the game on Windows. The start keeps the handheld's order: only one copy
// (the running game is found by its window), the window (with display and input), the game's
// data, the display writer, the frame loop.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_game.h"
#include "platform/desktop/options.h"
#include "platform/version.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_shell.h"

namespace {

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

// A line that does not stop the game: stderr only, when there is one.
void notice(const char* line) { bd::win32::writeNotice(line); }

// The command line as UTF-8 arguments.
bool arguments(std::vector<std::string>& out) {
    int argc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (wargv == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < argc && ok; ++i) {
        static char buf[4096 * 2];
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

}  // namespace

void bd::win32::writeNotice(const char* line) {
    if (!haveStream(STD_ERROR_HANDLE)) return;
    std::fprintf(stderr, "barrowdeep: %s\n", line);
    std::fflush(stderr);
}

namespace {

int finish(int code) {
    bd::shell::endGame();  // a start that failed after the sounds leaves the output open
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
        if (haveStream(STD_OUTPUT_HANDLE)) std::fputs(bd::shell::usageText(), stdout);
        else showBox(bd::shell::usageText(), L"Barrowdeep", MB_ICONINFORMATION);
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

    const int fullscreen = bd::shell::prepareGame(options, notice);
    if (!bd::win32::openGameWindow(instance, showMode, options.scale, fullscreen, error, sizeof error)) {
        report(error);
        return finish(1);
    }

    bd::win32::setAudioMuted(options.mute);
    // Something that went wrong in play (progress that could not be saved) goes on stderr and
    // into the window's title.
    const bd::shell::GameStart started = bd::shell::startGame(
        options, [] { return ""; }, "unpack the whole zip, or name the folder with --root DIR", error, sizeof error);
    if (started != bd::shell::GameStart::Started) {
        report(error);
        return finish(started == bd::shell::GameStart::Failed ? 1 : 2);
    }
    bd::shell::setNoSoundDevice(bd::win32::audioHasNoDevice() ? 1 : 0);
    return finish(bd::shell::runGame());
}
