// Real programs in a real window for the end-to-end tests: processes, a virtual X server
// (Xvfb), key presses through XTEST (xdotool), screenshots of windows (ImageMagick `import`),
// and pictures compared with what the game's own code draws.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/compose.h"
#include "gfx/draw.h"
#include "gfx/sprites.h"
#include "data/png_io.h"
#include "world/state.h"

namespace bd::test {

namespace x_desktop_detail {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
}  // namespace x_desktop_detail
using namespace x_desktop_detail;

// ---- processes ---------------------------------------------------------------------------

// Everything a test starts dies with the test program, even when it is killed (a ctest time-out):
// no Xvfb and no game is left running.
inline void dieWithTheTest() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) _exit(127);  // the test is gone already
}

// Runs a shell command; its standard output, and the exit status in `status`. A command still
// running after `limit` is killed with everything it started (status -1).
inline std::string run(const std::string& command, int* status = nullptr, std::chrono::milliseconds limit = 20000ms) {
    std::string out;
    if (status != nullptr) *status = -1;
    int fds[2];
    if (pipe(fds) != 0) return out;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dieWithTheTest();
        close(fds[0]);
        dup2(fds[1], 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    auto until = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
            ::kill(-pid, SIGKILL);
            killed = true;
            break;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status != nullptr && !killed) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

struct Process {
    pid_t pid = -1;
    int exitCode = -1;
    fs::path log;
    std::vector<std::string> args;  // what it was started with

    // Waits up to `limit` for the end; 1 when it ended (exitCode then holds its code).
    bool wait(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int st = 0;
            pid_t r = waitpid(pid, &st, WNOHANG);
            if (r == pid) {
                exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait(2000ms);
        }
    }
    std::string output() const {
        std::ifstream f(log);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    ~Process() { kill(); }
};

// Starts a program with its standard output and error into `log`.
inline std::unique_ptr<Process> spawn(const std::vector<std::string>& args, const fs::path& log) {
    auto p = std::make_unique<Process>();
    p->log = log;
    p->args = args;
    pid_t pid = fork();
    if (pid == 0) {
        dieWithTheTest();
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    p->pid = pid;
    return p;
}

// ---- the X server ------------------------------------------------------------------------

struct VirtualX {
    pid_t pid = -1;
    std::string display;

    // Starts a server and waits until it takes clients. The display number is ours to choose,
    // far above the low numbers that servers picking the first free one crowd into: where two
    // servers start on one number at once, a client may reach the other one. A number in use
    // makes the server end at once, and the next is tried.
    bool start() {
        for (int attempt = 0; attempt < 12; ++attempt) {
            const int number = 300 + static_cast<int>((static_cast<unsigned>(getpid()) * 7u + attempt * 131u) % 4000u);
            if (startOnce(number) && answers()) return true;
            stop();
            display.clear();
        }
        return false;
    }
    bool startOnce(int number) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dieWithTheTest();
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            const std::string name = ":" + std::to_string(number);
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        ssize_t n = poll(&p, 1, 10000) == 1 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n <= 0) return false;
        display = ":" + std::string(buf, static_cast<size_t>(n));
        while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
        return true;
    }
    bool answers() const {
        for (int i = 0; i < 40; ++i) {
            if (!run("DISPLAY=" + display + " xdotool getdisplaygeometry 2>/dev/null", nullptr, 2000ms).empty()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

// ---- windows, keys, pictures ---------------------------------------------------------------

// The id of the first visible window with exactly this name; empty when none came in time.
inline std::string findWindow(const std::string& name, std::chrono::milliseconds limit = 10000ms) {
    auto until = std::chrono::steady_clock::now() + limit;
    do {
        std::string out = run("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
        if (!out.empty()) return out.substr(0, out.find('\n'));
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    return "";
}

// The id of the game's window once it shows; empty when none came in time or the game ended.
// Now and then, with many X servers and games starting at once on one machine, a game's first
// connection to its X server is refused although the server answers every other client: such a
// start, which ends at once saying there is no display, is made again (twice at most).
inline std::string windowOf(std::unique_ptr<Process>& game, std::chrono::milliseconds limit = 10000ms) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto until = std::chrono::steady_clock::now() + limit;
        do {
            std::string out = run("xdotool search --onlyvisible --name '^Barrowdeep$' 2>/dev/null");
            if (!out.empty()) return out.substr(0, out.find('\n'));
            if (game->wait(0ms)) break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        if (game->pid > 0 || game->output().find("no display to show the game on") == std::string::npos) return "";
        game = spawn(game->args, game->log);
    }
    return "";
}

inline int countWindows(const std::string& name) {
    std::string out = run("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
}

// A key held as long as a player would hold it, pressed through XTEST on the focused window.
// Down and up in one xdotool run, so that a busy machine cannot stretch the press into a held
// key that walks the hero a second step.
inline void pressKey(const std::string& key) { run("xdotool keydown " + key + " sleep 0.12 keyup " + key); }

inline bd::png::Image grab(const std::string& window, const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);  // a screenshot that fails leaves no earlier one to be read
    run("import -window " + window + " png:" + file.string());
    bd::png::Image img;
    std::string error;
    bd::png::readPng(file.string(), img, error);
    return img;
}

// The fraction of pixels of `a` and `b` (same size) whose channels differ by more than
// `tolerance` (by default a rounding step of the 16-bit colours).
inline double mismatch(const bd::png::Image& a, const bd::png::Image& b, int tolerance = 8) {
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 1.0;
    size_t bad = 0, n = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t i = 0; i < n; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            if (std::abs(int(a.rgba[i * 4 + ch]) - int(b.rgba[i * 4 + ch])) > tolerance) {
                ++bad;
                break;
            }
        }
    }
    return double(bad) / double(n);
}

// Part of an image (x, y, w, h).
inline bd::png::Image crop(const bd::png::Image& img, int x, int y, int w, int h) {
    bd::png::Image out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            for (int ch = 0; ch < 4; ++ch)
                out.rgba[(static_cast<size_t>(r) * w + c) * 4 + ch] =
                    img.rgba[(static_cast<size_t>(y + r) * img.width + (x + c)) * 4 + ch];
    return out;
}

inline bool allBlack(const bd::png::Image& img) {
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i] > 8 || img.rgba[i + 1] > 8 || img.rgba[i + 2] > 8) return false;
    return true;
}

inline uint8_t widen5(uint16_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
inline uint8_t widen6(uint16_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// RGB565 pixels (top row first) as an image, each pixel `scale` times.
inline bd::png::Image fromRgb565(const uint16_t* px, int w, int h, int scale) {
    bd::png::Image img;
    img.width = w * scale;
    img.height = h * scale;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            uint16_t v = px[(y / scale) * w + x / scale];
            uint8_t* o = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            o[0] = widen5(v >> 11);
            o[1] = widen6((v >> 5) & 63);
            o[2] = widen5(v & 31);
            o[3] = 255;
        }
    }
    return img;
}

// The window's picture once it shows something other than black (after some 5 seconds, what
// it shows then), saved in `file`.
inline bd::png::Image firstPicture(const std::string& window, const fs::path& file) {
    bd::png::Image img;
    for (int i = 0; i < 100; ++i) {
        img = grab(window, file);
        if (img.width > 0 && !allBlack(img)) break;
        std::this_thread::sleep_for(50ms);
    }
    return img;
}

// Whether the middle of the 1280 x 1024 screen shows the yellow of bd-minimal-window (it covers
// the window there), from a screenshot saved in `file`.
inline bool screenYellowInMiddle(const fs::path& file) {
    bd::png::Image screen = grab("root", file);
    if (screen.width < 1280 || screen.height < 1024) return false;
    const uint8_t* p = &screen.rgba[(512 * static_cast<size_t>(screen.width) + 640) * 4];
    return p[0] > 240 && p[1] > 240 && p[2] < 16;
}

// ---- what the game draws ------------------------------------------------------------------

// A picture screen as the game draws it, upright and scaled as a window shows it.
inline bd::png::Image pictureAsShown(const bd::SpriteBank& bank, int32_t index, int scale) {
    auto game = std::make_unique<bd::Game>();
    auto back = std::make_unique<bd::BackBuffer>();
    game->phase = bd::Picture;
    game->pictureIndex = index;
    bd::drawPictureScreen(*game, bank, *back);
    // The normal turn: back buffer (x, y) on panel column 239 - y, row x.
    std::vector<uint16_t> upright(240 * 320);
    for (int r = 0; r < 320; ++r)
        for (int c = 0; c < 240; ++c) upright[r * 240 + c] = back->pixels[(239 - c) * 320 + r];
    return fromRgb565(upright.data(), 240, 320, scale);
}

// `tool` render of level 0 of the data folder `data` after `script`, at frame `frame`, three
// times the size (files in `scratch`), with `options` of its own; an empty image when the tool
// fails.
inline bd::png::Image renderLevel0(const fs::path& tool, const fs::path& data, const fs::path& scratch,
                                   const std::string& script, int frame, const std::string& options = "") {
    fs::path s = scratch / "script.txt", out = scratch / "render.png";
    std::ofstream(s) << script << "\n";
    int st = 0;
    run(tool.string() + " render --data " + data.string() + " --level 0 --script " + s.string() + " --frame " +
            std::to_string(frame) + " --scale 3 " + options + " --out " + out.string() + " 2>/dev/null",
        &st);
    bd::png::Image img;
    std::string error;
    if (st == 0) bd::png::readPng(out.string(), img, error);
    return img;
}

// The smallest mismatch between `shot` and the renders of frames first..first+frames-1.
inline double bestLevel0Match(const fs::path& tool, const fs::path& data, const fs::path& scratch,
                              const bd::png::Image& shot, const std::string& script, int first, int frames,
                              const std::string& options = "") {
    double best = 1.0;
    for (int f = first; f < first + frames && best > 0.0; ++f)
        best = std::min(best, mismatch(shot, renderLevel0(tool, data, scratch, script, f, options)));
    return best;
}

}  // namespace bd::test
