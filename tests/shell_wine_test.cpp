// The Windows game (barrowdeep.exe of the Windows build) in a real window under wine and a
// virtual X server: real key presses and clicks (xdotool), screenshots (ImageMagick `import`)
// compared with what the game's own code draws. The Windows build's tests run this program
// with BD_WINDOWS_BUILD_DIR set (scripts/build-windows.sh --test); elsewhere it skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/progress.h"
#include "gfx/sprites.h"
#include "tests/support/x_desktop.h"
#include "data/png_io.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace bd::test;

namespace {

const fs::path kBin = BD_BINARY_DIR;
const fs::path kTool = kBin / "barrowdeep-tool";
const fs::path kMinimal = kBin / "bd-minimal-window";
const fs::path kLevels = fs::path(BD_SOURCE_DIR) / "data" / "levels";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The same file as wine's Windows programs name it (the Linux tree is drive Z:).
std::string windowsPath(const fs::path& p) {
    std::string s = "Z:" + p.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

class WindowsGame : public ::testing::Test {
protected:
    static VirtualX* x;
    fs::path build;  // the Windows build
    fs::path dir;    // this test's own folder: the data root, logs, pictures
    fs::path root;

    static void SetUpTestSuite() {
        x = new VirtualX;
        if (env("BD_WINDOWS_BUILD_DIR").empty() || !x->start()) {
            x->display.clear();
            return;
        }
        // The prefix's wine server must meet this display first: one left from an earlier run
        // is ended, and the prefix is made (once) on this display.
        setenv("DISPLAY", x->display.c_str(), 1);
        run("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; " + env("BD_WINE") + " wineboot -i >/dev/null 2>&1");
    }
    static void TearDownTestSuite() {
        // The wine server of the build's prefix ends with the last program; end it now.
        if (!env("WINEPREFIX").empty()) run("wineserver -k 2>/dev/null");
        x->stop();
        delete x;
        x = nullptr;
    }

    void SetUp() override {
        if (env("BD_WINDOWS_BUILD_DIR").empty())
            GTEST_SKIP() << "run by the Windows build's tests (scripts/build-windows.sh --test), which set "
                            "BD_WINDOWS_BUILD_DIR and the wine prefix";
        build = env("BD_WINDOWS_BUILD_DIR");
        ASSERT_TRUE(fs::exists(build / "barrowdeep.exe")) << build;
        ASSERT_FALSE(env("BD_WINE").empty());
        ASSERT_FALSE(x->display.empty()) << "Xvfb did not start";
        ASSERT_EQ(run("command -v xdotool >/dev/null && command -v import >/dev/null && echo ok"), "ok\n")
            << "xdotool and ImageMagick's import are needed (scripts/setup.sh installs them)";
        char tmpl[] = "/tmp/bd-wine-XXXXXX";
        dir = mkdtemp(tmpl);
        root = dir / "root";
        setenv("DISPLAY", x->display.c_str(), 1);
        // A copy of the game's data for the game to read and write.
        fs::create_directories(root / "Barrowdeep");
        // The game's data only: a player's own files beside it (progress, settings, replays
        // of a game played from the build) stay out.
        for (const auto& e : fs::directory_iterator(build / "Barrowdeep")) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && e.path().filename() != "LevelInfo.dat" && (ext == ".dat" || ext == ".wav" || ext == ".txt") &&
                e.path().filename() != "settings.txt" && e.path().filename() != "resume.txt")
                fs::copy_file(e.path(), root / "Barrowdeep" / e.path().filename());
        }
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    std::unique_ptr<Process> start(std::vector<std::string> extra, const std::string& logName = "game.log") {
        std::vector<std::string> args = {env("BD_WINE"), (build / "barrowdeep.exe").string(), "--root",
                                         windowsPath(root)};
        args.insert(args.end(), extra.begin(), extra.end());
        return spawn(args, dir / logName);
    }

    void playLevel0(Process& game, const fs::path& progress);

    bd::png::Image waitForPicture(const std::string& window, const char* name) {
        return firstPicture(window, dir / (std::string(name) + ".png"));
    }

    bd::png::Image render(const std::string& script, int frame) {
        return renderLevel0(kTool, root / "Barrowdeep", dir, script, frame, "--screens on");
    }

    // Plays a script of the game (counts, R L U D, waits) on the keyboard: every move a key
    // press, every timed frame a tenth of a second, with room between moves for the hero.
    static void playOnKeys(const std::string& script) {
        size_t i = 0;
        while (i < script.size()) {
            if (script[i] == '#') {
                while (i < script.size() && script[i] != '\n') ++i;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(script[i]))) {
                ++i;
                continue;
            }
            int count = 0;
            while (i < script.size() && std::isdigit(static_cast<unsigned char>(script[i])))
                count = count * 10 + (script[i++] - '0');
            if (count == 0) count = 1;
            const char letter = i < script.size() ? script[i++] : '.';
            const char* key = letter == 'R' ? "Right" : letter == 'L' ? "Left" : letter == 'U' ? "Up" : letter == 'D' ? "Down" : nullptr;
            for (int k = 0; k < count; ++k) {
                if (key != nullptr) {
                    pressKey(key);
                    std::this_thread::sleep_for(350ms);
                } else {
                    std::this_thread::sleep_for(120ms);
                }
            }
        }
    }
};

VirtualX* WindowsGame::x = nullptr;

TEST_F(WindowsGame, PlaysFromTheTitleIntoALevelAndEndsCleanly) {
    auto bank = std::make_unique<bd::SpriteBank>();
    ASSERT_TRUE(bd::loadSpriteBankFrom(*bank, (root / "Barrowdeep" / "GrDataC.dat").c_str()));
    auto game = start({});
    std::string w = findWindow("Barrowdeep", 20000ms);
    ASSERT_FALSE(w.empty()) << game->output();
    run("xdotool windowfocus --sync " + w);

    // The title, upright and twice its size in the middle of the 960 x 720 window: exactly the
    // game's own picture, pixel for pixel, with black around it.
    bd::png::Image title = waitForPicture(w, "title");
    ASSERT_EQ(title.width, 960);
    ASSERT_EQ(title.height, 720);
    EXPECT_TRUE(allBlack(crop(title, 0, 0, 240, 720)));
    EXPECT_TRUE(allBlack(crop(title, 720, 0, 240, 720)));
    EXPECT_EQ(mismatch(crop(title, 240, 40, 480, 640), pictureAsShown(*bank, 0, 2), 0), 0.0);

    pressKey("Right");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(mismatch(crop(grab(w, dir / "second.png"), 240, 40, 480, 640), pictureAsShown(*bank, 1, 2), 0), 0.0);

    // Into level 0, landscape, three times its size: a frame the game's renderer draws.
    pressKey("Return");
    std::this_thread::sleep_for(600ms);
    bd::png::Image level = grab(w, dir / "level.png");
    ASSERT_EQ(level.width, 960);
    EXPECT_EQ(bestLevel0Match(kTool, root / "Barrowdeep", dir, level, "", 1, 40, "--screens on"), 0.0);

    // The right arrow moves the hero of level 0 (its solution starts that way): the picture is
    // one where he has moved, not one where he stands still.
    ASSERT_GT(mismatch(render("R 10.", 11), render("11.", 11)), 0.0);
    pressKey("Right");
    std::this_thread::sleep_for(1200ms);
    bd::png::Image after = grab(w, dir / "moved.png");
    double moved = bestLevel0Match(kTool, root / "Barrowdeep", dir, after, "R 40.", 10, 30, "--screens on");
    double still = bestLevel0Match(kTool, root / "Barrowdeep", dir, after, "50.", 10, 30, "--screens on");
    EXPECT_LT(moved, still) << "the hero did not move";

    // The exit key ends the game with code 0, its window gone.
    pressKey("ctrl+q");
    ASSERT_TRUE(game->wait(10000ms)) << game->output();
    EXPECT_EQ(game->exitCode, 0) << game->output();
    EXPECT_EQ(countWindows("Barrowdeep"), 0);
}

// Plays level 0 from the title with its shipped solution, then ends the game with Escape; the
// progress file must then say level 1 is reached.
void WindowsGame::playLevel0(Process& game, const fs::path& progress) {
    std::ifstream in(kLevels / "00-first-steps.solution");
    std::string solution(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(solution.empty());
    std::string w = findWindow("Barrowdeep", 20000ms);
    ASSERT_FALSE(w.empty()) << game.output();
    run("xdotool windowfocus --sync " + w);
    waitForPicture(w, "title");
    pressKey("Right");
    pressKey("Return");
    std::this_thread::sleep_for(800ms);  // level 0 has started
    playOnKeys(solution);
    for (int i = 0; i < 50 && !fs::exists(progress); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(bd::loadProgressFrom(progress.c_str()), 1) << "level 0 was not finished";
    pressKey("ctrl+q");
    ASSERT_TRUE(game.wait(10000ms));
    EXPECT_EQ(game.exitCode, 0) << game.output();
}

TEST_F(WindowsGame, TheShippedSolutionOfLevel0FinishesItAndTheProgressIsWritten) {
    auto game = start({});
    playLevel0(*game, root / "Barrowdeep" / "LevelInfo.dat");
}

// The installer as a player runs it: silently (/S) into a folder of the user's, without
// administrator rights; the installed game finds its data beside it and plays; the uninstaller
// takes away what was installed and leaves the player's files.
TEST_F(WindowsGame, TheInstallerInstallsTheGameAndItsUninstallerKeepsTheProgress) {
    const fs::path setup = build / "barrowdeep-windows-x86_64-setup.exe";
    if (!fs::exists(setup)) GTEST_SKIP() << "no installer (scripts/build-windows.sh makes it where makensis is)";
    const fs::path folder = dir / "Programs" / "Barrowdeep";
    int status = 0;
    std::string said = run(env("BD_WINE") + " " + setup.string() + " /S '/D=" + windowsPath(folder) + "' 2>&1", &status, 60000ms);
    ASSERT_EQ(status, 0) << said;
    // wine may hand back before the installer has finished: its last file is the Start-menu entry.
    const std::string shortcut = "find \"" + env("WINEPREFIX") + "/drive_c/users\" -path '*Start Menu/Programs/Barrowdeep.lnk'";
    for (int i = 0; i < 300 && !fs::exists(folder / "uninstall.exe"); ++i) std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 100 && run(shortcut).empty(); ++i) std::this_thread::sleep_for(100ms);
    for (const char* f : {"barrowdeep.exe", "uninstall.exe", "LICENSE.txt", "Barrowdeep/MapData.dat", "Barrowdeep/GrDataC.dat",
                          "Barrowdeep/SWORD.wav", "Barrowdeep/DataStamp.txt"})
        EXPECT_TRUE(fs::exists(folder / f)) << f;
    const std::string key = "'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Barrowdeep'";
    EXPECT_NE(run(env("BD_WINE") + " reg query " + key + " /v QuietUninstallString 2>&1").find("uninstall.exe\" /S"),
              std::string::npos);
    EXPECT_NE(run(shortcut), "") << "no Start-menu entry";

    auto game = spawn({env("BD_WINE"), (folder / "barrowdeep.exe").string()}, dir / "installed.log");
    playLevel0(*game, folder / "Barrowdeep" / "LevelInfo.dat");
    ASSERT_TRUE(fs::exists(folder / "Barrowdeep" / "LevelInfo.dat"));

    // The uninstaller hands over to a copy of itself and returns at once: wait for its work.
    said = run(env("BD_WINE") + " " + (folder / "uninstall.exe").string() + " /S 2>&1", &status, 60000ms);
    ASSERT_EQ(status, 0) << said;
    for (int i = 0; i < 300 && fs::exists(folder / "uninstall.exe"); ++i) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(500ms);  // its last steps after that: the folder, the registry
    for (const char* f : {"barrowdeep.exe", "uninstall.exe", "LICENSE.txt", "Barrowdeep/MapData.dat", "Barrowdeep/SWORD.wav"})
        EXPECT_FALSE(fs::exists(folder / f)) << f << " is still there";
    EXPECT_EQ(bd::loadProgressFrom((folder / "Barrowdeep" / "LevelInfo.dat").c_str()), 1) << "the progress went";
    EXPECT_EQ(run(shortcut), "") << "the Start-menu entry is still there";
    EXPECT_NE(run(env("BD_WINE") + " reg query " + key + " 2>&1").find("Unable to find"), std::string::npos);
}

TEST_F(WindowsGame, ASecondStartRaisesTheFirstAndEnds) {
    auto first = start({});
    std::string w = findWindow("Barrowdeep", 20000ms);
    ASSERT_FALSE(w.empty()) << first->output();
    waitForPicture(w, "title");

    // Another program on top of the game, with the focus; its picture is yellow.
    auto other = spawn({kMinimal.string()}, dir / "minimal.log");
    std::string o = findWindow("minimal-window");
    ASSERT_FALSE(o.empty());
    run("xdotool windowraise " + o + " windowfocus --sync " + o);
    std::this_thread::sleep_for(500ms);
    auto yellowInMiddle = [&](const char* name) { return screenYellowInMiddle(dir / name); };
    ASSERT_TRUE(yellowInMiddle("covered.png")) << "the other program does not cover the game";

    // A second start: the running game comes to the front, the second copy ends at once.
    auto second = start({}, "second.log");
    ASSERT_TRUE(second->wait(20000ms));
    EXPECT_EQ(second->exitCode, 0) << second->output();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(yellowInMiddle("raised.png")) << "the running game did not come to the front";
    EXPECT_EQ(countWindows("Barrowdeep"), 1);

    other->kill();
    run("xdotool windowfocus --sync " + w);
    pressKey("ctrl+q");
    ASSERT_TRUE(first->wait(10000ms));
    EXPECT_EQ(first->exitCode, 0) << first->output();
}

TEST_F(WindowsGame, WithoutASoundDevicePlaysSilentlyAfterANotice) {
    // A home without the test's ALSA set-up: wine finds no device to play on.
    fs::create_directories(dir / "home");
    const std::string home = env("HOME");
    setenv("HOME", (dir / "home").c_str(), 1);
    auto game = start({});
    setenv("HOME", home.c_str(), 1);
    std::string w = findWindow("Barrowdeep", 20000ms);
    ASSERT_FALSE(w.empty()) << game->output();
    EXPECT_FALSE(allBlack(waitForPicture(w, "title")));
    std::string out = game->output();
    // One line (the ALSA lines around it are wine's own).
    size_t at = out.find("barrowdeep: no sound device to play on");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LT(out.find("playing without sound", at), out.find('\n', at)) << out;
    run("xdotool windowfocus --sync " + w);
    pressKey("ctrl+q");
    ASSERT_TRUE(game->wait(10000ms));
    EXPECT_EQ(game->exitCode, 0) << out;
}

TEST_F(WindowsGame, ADamagedFileIsNamedInAMessageBoxAndOnStderr) {
    std::ofstream(root / "Barrowdeep" / "MapData.dat", std::ios::binary) << "not levels";
    auto game = start({});
    // The box waits for the player; its text went to stderr first.
    std::string box = findWindow("Barrowdeep cannot start", 20000ms);
    ASSERT_FALSE(box.empty()) << game->output();
    std::string line = game->output();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("MapData.dat"), std::string::npos) << line;
    EXPECT_NE(line.find("\\Barrowdeep\\"), std::string::npos) << "names the folder: " << line;
    run("xdotool windowfocus --sync " + box + " key Return");
    ASSERT_TRUE(game->wait(10000ms));
    EXPECT_EQ(game->exitCode, 1);
}

}  // namespace
