// The real desktop game in a real window: a virtual X server (Xvfb), real key presses and
// mouse clicks through the XTEST extension (xdotool), and screenshots of the window (ImageMagick
// `import`) compared with what the game's own code draws for the same screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/controls.h"
#include "game/game.h"
#include "game/progress.h"
#include "gfx/graphics_file.h"
#include "gfx/sprites.h"
#include "tests/support/graphics.h"
#include "tests/support/x_desktop.h"
#include "data/png_io.h"
#include "world/text_map.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace bd::test;

const fs::path kBin = BD_BINARY_DIR;
const fs::path kGame = kBin / "barrowdeep";
const fs::path kTool = kBin / "barrowdeep-tool";
const fs::path kMinimal = kBin / "bd-minimal-window";
const fs::path kBuiltData = kBin / "data" / "Barrowdeep";

// ---- the fixture -------------------------------------------------------------------------

class DesktopGame : public ::testing::Test {
protected:
    static VirtualX* x;

    static void SetUpTestSuite() {
        x = new VirtualX;
        if (!x->start()) x->display.clear();
    }
    static void TearDownTestSuite() {
        x->stop();
        delete x;
        x = nullptr;
    }

    fs::path dir;   // this test's own folders: runtime (lock), data root, logs
    fs::path root;

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the end-to-end run belongs to the normal build";
#endif
        ASSERT_TRUE(fs::exists(kGame)) << kGame;
        ASSERT_FALSE(x->display.empty()) << "Xvfb did not start (scripts/setup.sh installs it)";
        ASSERT_EQ(run("command -v xdotool >/dev/null && command -v import >/dev/null && echo ok"), "ok\n")
            << "xdotool and ImageMagick's import are needed (scripts/setup.sh installs them)";
        char tmpl[] = "/tmp/bd-e2e-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        root = dir / "root";
        setenv("DISPLAY", x->display.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        // The player's own files (progress, resume, replays) of each run stay in its folder:
        // a level left in the middle by one run must not come back in the next.
        setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
        // The graphics driver's cache of this run's own: nothing it says about a shared one
        // mixes with the game's lines.
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        setenv("MESA_SHADER_CACHE_DIR", (dir / "cache").c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // A data folder with the built game data, for the game to read and write. While the
    // data build has no levels yet, every level is a small room of our own.
    bool installData() {
        if (!fs::exists(kBuiltData / "GrDataC.dat") || !fs::exists(kBuiltData / "SWORD.wav")) return false;
        fs::create_directories(root / "Barrowdeep");
        for (const auto& e : fs::directory_iterator(kBuiltData))
            if (e.path().filename() != "LevelInfo.dat")
                fs::copy(e.path(), root / "Barrowdeep" / e.path().filename(), fs::copy_options::recursive);
        if (!fs::exists(root / "Barrowdeep" / "MapData.dat")) writeRoomLevels(root / "Barrowdeep" / "MapData.dat");
        return true;
    }

    static void writeRoomLevels(const fs::path& file) {
        static const char kRoom[] =
            "ground:\n"
            "__________\n__________\n__________\n__________\n"
            "__________\n__________\n__________\n__________\n"
            "middle:\n"
            "##########\n#........#\n#........#\n#...<....#\n"
            "#........#\n#........#\n#........#\n##########\n";
        auto map = std::make_unique<bd::TextMap>();
        char error[128];
        ASSERT_TRUE(bd::parseTextMap(kRoom, *map, error, sizeof error)) << error;
        std::vector<uint8_t> bytes;
        auto int32 = [&](int32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        };
        int32(bd::kLevelCount);
        for (int n = 0; n < bd::kLevelCount; ++n) {
            int32(map->level.width);
            int32(map->level.height);
            for (int i = 0; i < map->level.width * map->level.height * 3; ++i)
                bytes.push_back(static_cast<uint8_t>(map->level.cells[i]));
        }
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    std::unique_ptr<Process> start(std::vector<std::string> extra, const std::string& logName = "game.log") {
        std::vector<std::string> args = {kGame.string(), "--root", root.string(), "--mute"};
        args.insert(args.end(), extra.begin(), extra.end());
        return spawn(args, dir / logName);
    }

    // Ends the game with the quit key (Ctrl+Q); what it wrote (it must end at once, with code 0).
    std::string endWithTheExitKey(Process& game) {
        pressKey("ctrl+q");
        EXPECT_TRUE(game.wait(5000ms));
        EXPECT_EQ(game.exitCode, 0);
        return game.output();
    }

    // Plays our level 0's solution script on the keys: each move a key press with time to spare
    // after it, each timed frame a tenth of a second.
    void playSolutionOfLevelZero() {
        std::string script;
        for (const auto& e : fs::directory_iterator(fs::path(BD_SOURCE_DIR) / "data" / "levels"))
            if (e.path().filename().string().rfind("00-", 0) == 0 && e.path().extension() == ".solution")
                script = std::string(std::istreambuf_iterator<char>(std::ifstream(e.path()).rdbuf()), {});
        ASSERT_FALSE(script.empty()) << "no solution of level 0";
        std::string bare;  // without its comments
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) bare += line.substr(0, line.find('#')) + "\n";
        std::istringstream words(bare);
        std::string token;
        while (words >> token) {
            const int count = token.size() > 1 ? std::stoi(token.substr(0, token.size() - 1)) : 1;
            const char letter = token.back();
            const char* key = letter == 'R' ? "Right" : letter == 'L' ? "Left" : letter == 'U' ? "Up" : letter == 'D' ? "Down" : nullptr;
            for (int i = 0; i < count; ++i) {
                if (key != nullptr) pressKey(key);
                std::this_thread::sleep_for(key != nullptr ? 300ms : 100ms);
            }
        }
    }

    // What the game said, and whether the X server is still there.
    std::string whyNoWindow(const Process& game) const {
        int st = 0;
        pid_t r = waitpid(x->pid, &st, WNOHANG);
        std::string server = r == 0 ? "running" : r == x->pid ? "ended with status " + std::to_string(st) : "unknown";
        return game.output() + " (X server " + x->display + ": " + server + ", answers now: " +
               run("xdotool getdisplaygeometry 2>&1") + ")";
    }

    // The window's picture once it shows something other than black.
    bd::png::Image waitForPicture(const std::string& window, const char* name) {
        return firstPicture(window, dir / (std::string(name) + ".png"));
    }

    // A picture screen as the game draws it, upright and scaled as the window shows it.
    bd::png::Image expectedPicture(const bd::SpriteBank& bank, int32_t index, int scale) {
        return pictureAsShown(bank, index, scale);
    }

    // barrowdeep-tool render of level 0 after `script`, at frame `frame`, three times the size,
    // with what the desktop game draws over the level.
    bd::png::Image render(const std::string& script, int frame) {
        return renderLevel0(kTool, root / "Barrowdeep", dir, script, frame, "--screens on");
    }

    // The smallest mismatch between `shot` and the renders of frames 1..frames after `script`.
    double bestRenderMatch(const bd::png::Image& shot, const std::string& script, int first, int frames) {
        return bestLevel0Match(kTool, root / "Barrowdeep", dir, shot, script, first, frames, "--screens on");
    }
};

VirtualX* DesktopGame::x = nullptr;

// The lines of the game's output that are its own ("barrowdeep: ...").
int gameLines(const std::string& out) {
    int n = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) n += line.rfind("barrowdeep: ", 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(DesktopGame, PlaysFromTheTitleIntoALevelAndEndsCleanly) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    auto bank = std::make_unique<bd::SpriteBank>();
    ASSERT_TRUE(bd::loadSpriteBankFrom(*bank, (root / "Barrowdeep" / "GrDataC.dat").c_str()));

    auto game = start({});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);

    // The title, upright and centred twice its size in the 960 x 720 window, black around it.
    bd::png::Image title = waitForPicture(w, "title");
    ASSERT_EQ(title.width, 960);
    ASSERT_EQ(title.height, 720);
    EXPECT_TRUE(allBlack(crop(title, 0, 0, 240, 720)));
    EXPECT_TRUE(allBlack(crop(title, 720, 0, 240, 720)));
    EXPECT_LT(mismatch(crop(title, 240, 40, 480, 640), expectedPicture(*bank, 0, 2)), 0.001);

    // F1 shows the controls screen over the title, landscape across the whole window; F1 again
    // puts the title back as it was.
    pressKey("F1");
    std::this_thread::sleep_for(300ms);
    bd::png::Image help = grab(w, dir / "help.png");
    EXPECT_FALSE(allBlack(crop(help, 0, 0, 240, 720)));
    EXPECT_FALSE(allBlack(crop(help, 720, 0, 240, 720)));
    pressKey("F1");
    std::this_thread::sleep_for(300ms);
    bd::png::Image back = grab(w, dir / "title-again.png");
    EXPECT_LT(mismatch(crop(back, 240, 40, 480, 640), expectedPicture(*bank, 0, 2)), 0.001);
    EXPECT_TRUE(allBlack(crop(back, 0, 0, 240, 720)));

    // Any arrow: the second screen.
    pressKey("Right");
    std::this_thread::sleep_for(300ms);
    bd::png::Image second = grab(w, dir / "second.png");
    EXPECT_LT(mismatch(crop(second, 240, 40, 480, 640), expectedPicture(*bank, 1, 2)), 0.001);

    // Leaving the picture starts level 0, landscape, three times its size: the frame the
    // game's own renderer draws for level 0.
    pressKey("Return");
    std::this_thread::sleep_for(500ms);
    bd::png::Image level = grab(w, dir / "level.png");
    ASSERT_EQ(level.width, 960);
    EXPECT_GT(mismatch(level, second), 0.1);
    EXPECT_LT(bestRenderMatch(level, "", 1, 40), 0.01);

    // An arrow that moves the hero: the picture is now one of a level where he has moved, not
    // one where he stands where he started.
    const struct {
        const char* key;
        const char* letter;
    } arrows[] = {{"Right", "R"}, {"Left", "L"}, {"Up", "U"}, {"Down", "D"}};
    const char* key = nullptr;
    std::string moved;
    for (const auto& a : arrows) {
        std::string script = std::string(a.letter) + " 10.";
        if (mismatch(render(script, 11), render("11.", 11)) > 0.0) {
            key = a.key;
            moved = script;
            break;
        }
    }
    ASSERT_NE(key, nullptr) << "no arrow moves the hero of level 0";
    pressKey(key);
    std::this_thread::sleep_for(1200ms);
    bd::png::Image after = grab(w, dir / "moved.png");
    double movedMatch = bestRenderMatch(after, std::string(moved.substr(0, 1)) + " 40.", 10, 30);
    double stillMatch = bestRenderMatch(after, "50.", 10, 30);
    EXPECT_LT(movedMatch, stillMatch) << "the hero did not move the way the arrow " << key << " points";

    // A click opens the touch menu: its restart button where the game draws it.
    run("xdotool mousemove --window " + w + " 480 360");
    run("xdotool click 1");
    std::this_thread::sleep_for(400ms);
    bd::png::Image menu = grab(w, dir / "menu.png");
    std::vector<uint16_t> button(bd::kButtonW * bd::kButtonH);
    for (int r = 0; r < bd::kButtonH; ++r)  // stored bottom row first
        for (int c = 0; c < bd::kButtonW; ++c)
            button[r * bd::kButtonW + c] = bd::kMenuButtonPixels[bd::ButtonRestart][(bd::kButtonH - 1 - r) * bd::kButtonW + c];
    EXPECT_LT(mismatch(crop(menu, 96 * 3, 11 * 3, 128 * 3, 32 * 3), fromRgb565(button.data(), 128, 32, 3)), 0.001);

    // The exit key ends the game with code 0.
    pressKey("ctrl+q");
    ASSERT_TRUE(game->wait(5000ms));
    EXPECT_EQ(game->exitCode, 0) << game->output();
    EXPECT_EQ(countWindows("Barrowdeep"), 0);
}

TEST_F(DesktopGame, ASecondStartRaisesTheFirstAndEnds) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    auto first = start({});
    std::string w = windowOf(first);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*first);
    waitForPicture(w, "title");
    run("xdotool windowfocus --sync " + w);
    pressKey("Right");
    pressKey("Return");  // into level 0: frames run and every 16th brings the game forward

    // Another program on top of the game, with the focus. The game keeps it in front of itself.
    auto other = spawn({kMinimal.string()}, dir / "minimal.log");
    std::string o = findWindow("minimal-window");
    ASSERT_FALSE(o.empty());
    run("xdotool windowfocus --sync " + o);
    std::this_thread::sleep_for(2500ms);  // some 25 frames
    // The other program's picture is yellow.
    auto yellowInMiddle = [&](const char* name) { return screenYellowInMiddle(dir / name); };
    EXPECT_TRUE(yellowInMiddle("covered.png")) << "the game came in front of the focused program";
    EXPECT_EQ(run("xdotool getwindowfocus"), o + "\n") << "the game took the focus";

    // A second start: the running game comes to the front, the second copy ends at once.
    auto second = start({}, "second.log");
    ASSERT_TRUE(second->wait(5000ms));
    EXPECT_EQ(second->exitCode, 0) << second->output();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(yellowInMiddle("raised.png")) << "the running game did not come to the front";
    EXPECT_EQ(countWindows("Barrowdeep"), 1);

    other->kill();
    run("xdotool windowfocus --sync " + w);
    pressKey("ctrl+q");
    ASSERT_TRUE(first->wait(5000ms));
    EXPECT_EQ(first->exitCode, 0) << first->output();
}

TEST_F(DesktopGame, WithoutADisplayItSaysSoInOneLine) {
    // SDL would quietly draw off screen: nobody would see the game.
    for (const char* env : {"-u DISPLAY", "SDL_VIDEODRIVER=offscreen"}) {
        int st = 0;
        std::string out = run(std::string("env ") + env + " " + kGame.string() + " --mute 2>&1 </dev/null", &st);
        EXPECT_EQ(st, 1) << env << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("no display"), std::string::npos) << out;
    }
}

// Takes every right to read `file` away from the player. Root reads anything, so as root the
// game is then run as "nobody" (`as` gets the command for it), from a copy of the program beside
// the data (the build tree may be closed to others: `game` gets that copy), with the folders
// opened to it.
void lockAgainstThePlayer(const fs::path& file, std::string& as, std::string& game, std::string& env) {
    fs::permissions(file, fs::perms::none);
    if (geteuid() != 0) return;
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const fs::perms open = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
    fs::path p = file.parent_path();
    for (; p.has_parent_path() && p != p.root_path() && p.parent_path() != fs::temp_directory_path(); p = p.parent_path())
        fs::permissions(p, open);
    fs::permissions(p, open);  // the test's own folder under the temporary folder
    // A per-user folder that user can make.
    fs::create_directories(p / "nobody-home");
    fs::permissions(p / "nobody-home", fs::perms::all);
    env += "XDG_DATA_HOME=" + (p / "nobody-home").string() + " ";
    // And a folder of its own for the single-copy lock.
    fs::create_directories(p / "nobody-run");
    fs::permissions(p / "nobody-run", fs::perms::all);
    env += "XDG_RUNTIME_DIR=" + (p / "nobody-run").string() + " ";
    const fs::path copy = p / "barrowdeep-copy";
    fs::copy_file(kGame, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, open);
    game = copy.string();
}

// A graphics file whose first sprite is one row of 441 pixels (type 0's 21 x 21 image): it loads,
// but the game cannot turn it for the screen.
void writeTooWideGraphics(const fs::path& file) {
    std::vector<uint8_t> layout;
    std::string error;
    ASSERT_TRUE(bd::buildUnpackedGraphics(*bd::test::standardSources(), layout, error)) << error;
    for (int i = 0; i < 4; ++i) layout[8 + i] = static_cast<uint8_t>(441u >> (8 * i));
    for (int i = 0; i < 4; ++i) layout[12 + i] = static_cast<uint8_t>(i == 0 ? 1 : 0);
    const std::vector<uint8_t> bytes = bd::test::graphicsFileFromUnpacked(layout);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST_F(DesktopGame, AFailedStartSaysWhatIsMissingInOneLine) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    const fs::path folder = root / "Barrowdeep";
    struct Case {
        const char* what;
        std::vector<std::string> env;  // NAME=VALUE for the game only ("NAME=" unsets)
        bool mute;
        const char* expect;  // words the line must hold
        const char* expect2;
        int lines = 1;  // the failed start's line, and before it what else went wrong
    };
    const std::vector<Case> cases = {
        {"no data folder", {"BDTEST_ROOT=empty"}, true, "missing", "/empty/Barrowdeep/"},
        // Under a plain file, so that not even a game run as root can make the folders.
        {"no usable place at all", {"BDTEST_ROOT=", "BARROWDEEP_ROOT=/" + std::string(1000, 'r'),
                                    "XDG_DATA_HOME=" + (dir / "a-file" / "nowhere").string(),
                                    "XDG_DATA_DIRS=" + (dir / "a-file" / "nowhere").string()},
         true, "BARROWDEEP_ROOT is longer than the game accepts", "/a-file/nowhere/barrowdeep/ is missing",
         2},  // the per-user folder cannot be made there either, which is said first
        {"a sound missing", {"BDTEST_REMOVE=SWITCH.wav"}, true, "SWITCH.wav", "/Barrowdeep/"},
        {"levels damaged", {"BDTEST_DAMAGE=MapData.dat"}, true, "MapData.dat", "/Barrowdeep/"},
        {"levels truncated", {"BDTEST_CUT=MapData.dat"}, true, "MapData.dat", "truncated"},
        {"a FIFO for the levels", {"BDTEST_FIFO=MapData.dat"}, true, "MapData.dat", "not a regular file"},
        {"a FIFO for a sound", {"BDTEST_FIFO=SWORD.wav"}, true, "SWORD.wav", "not a regular file"},
        {"a folder for the pictures", {"BDTEST_FOLDER=GrDataC.dat"}, true, "GrDataC.dat", "is a folder"},
        {"levels unreadable", {"BDTEST_LOCK=MapData.dat"}, true, "MapData.dat", "cannot be read (permission denied)"},
        {"a picture too wide", {"BDTEST_WIDE=GrDataC.dat"}, true, "GrDataC.dat", "wider than the screen"},
        {"graphics missing", {"BDTEST_REMOVE=GrDataC.dat"}, true, "GrDataC.dat", "/Barrowdeep/"},
    };
    std::ofstream(dir / "a-file") << "a file, not a folder\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        ASSERT_TRUE(installData());
        std::string gameRoot = root.string();
        std::string env;
        std::string as;  // a command that runs the game as another user
        std::string game = kGame.string();
        for (const std::string& e : c.env) {
            std::string name = e.substr(0, e.find('=')), value = e.substr(e.find('=') + 1);
            if (name == "BDTEST_ROOT") gameRoot = value.empty() ? "" : (dir / value).string();
            else if (name == "BDTEST_REMOVE") fs::remove(folder / value);
            else if (name == "BDTEST_DAMAGE") std::ofstream(folder / value, std::ios::binary) << "not levels";
            else if (name == "BDTEST_CUT") fs::resize_file(folder / value, fs::file_size(folder / value) / 2);
            else if (name == "BDTEST_FIFO") fs::remove(folder / value), mkfifo((folder / value).c_str(), 0600);
            else if (name == "BDTEST_FOLDER") fs::remove(folder / value), fs::create_directories(folder / value / "x");
            else if (name == "BDTEST_LOCK") lockAgainstThePlayer(folder / value, as, game, env);
            else if (name == "BDTEST_WIDE") writeTooWideGraphics(folder / value);
            else if (value.empty()) env += "-u " + name + " ";
            else env += name + "=" + value + " ";
        }
        int st = 0;
        // A file the game waits on (a FIFO) would hang the start: the run is bounded.
        std::string out = run(as + "env " + env + game + (gameRoot.empty() ? "" : " --root " + gameRoot) +
                                  (c.mute ? " --mute" : "") +
                                  " 2>&1 </dev/null",
                              &st, 10000ms);
        EXPECT_EQ(st, 1) << out;
        // The game's own lines: a graphics driver may add one of its own now and then.
        EXPECT_EQ(gameLines(out), c.lines) << out;
        EXPECT_NE(out.find(c.expect), std::string::npos) << out;
        EXPECT_NE(out.find(c.expect2), std::string::npos) << out;
    }
}

TEST_F(DesktopGame, WithoutAnAudioDeviceItPlaysInSilenceAndSaysSoOnce) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    // A driver SDL does not have, and, on a machine without a sound card, ALSA itself: the
    // game's one line and none of ALSA's own complaints.
    std::vector<std::string> drivers = {"no-such-driver"};
    if (!fs::exists("/dev/snd")) drivers.push_back("alsa");
    for (const std::string& driver : drivers) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        auto game = spawn({kGame.string(), "--root", root.string()}, dir / "game.log");
        std::string w = windowOf(game);
        unsetenv("SDL_AUDIODRIVER");
        ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
        run("xdotool windowfocus --sync " + w);
        const std::string out = endWithTheExitKey(*game);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("no audio device"), std::string::npos) << out;
        EXPECT_NE(out.find("without sound"), std::string::npos) << out;
    }
}

// --scale 1: the window is the landscape picture's own size; the portrait title shrinks into it.
TEST_F(DesktopGame, ScaleOneOpensAWindowOfThePicturesSize) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    auto game = start({"--scale", "1"});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    const std::string geometry = run("xdotool getwindowgeometry --shell " + w);
    EXPECT_NE(geometry.find("WIDTH=320\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=240\n"), std::string::npos) << geometry;
    bd::png::Image title = waitForPicture(w, "title-small");
    EXPECT_EQ(title.width, 320);
    EXPECT_EQ(title.height, 240);
    run("xdotool windowfocus --sync " + w);
    endWithTheExitKey(*game);
}

TEST_F(DesktopGame, TerminateInterruptAndHangUpEndTheGameCleanly) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        auto game = start({});
        std::string w = windowOf(game);
        ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
        ::kill(game->pid, sig);
        ASSERT_TRUE(game->wait(5000ms)) << "the signal was not heard";
        EXPECT_EQ(game->exitCode, 0) << game->output();
        EXPECT_EQ(countWindows("Barrowdeep"), 0);
        EXPECT_FALSE(fs::exists(dir / "run" / "barrowdeep.sock")) << "the socket is removed";
        // The lock is given back: the next start is a first copy with a window of its own.
        auto next = start({}, "next.log");
        EXPECT_FALSE(windowOf(next).empty()) << next->output();
        ::kill(next->pid, SIGTERM);
        ASSERT_TRUE(next->wait(5000ms));
    }
}

// When the lock cannot be taken (here something else stands at its name) the game says so once
// and plays: a second copy would not be noticed.
TEST_F(DesktopGame, ALockThatCannotBeTakenIsSaidOnce) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    fs::create_directories(dir / "run" / "barrowdeep.lock");
    auto game = start({});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);
    const std::string out = endWithTheExitKey(*game);
    EXPECT_EQ(gameLines(out), 1) << out;
    EXPECT_NE(out.find("barrowdeep.lock"), std::string::npos) << out;
    EXPECT_NE(out.find("a second copy of the game would not be noticed"), std::string::npos) << out;
    fs::remove_all(dir / "run" / "barrowdeep.lock");
}

TEST_F(DesktopGame, AProgressSaveThatFailsIsShownAndPlayGoesOn) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    // A folder where the progress file should be: the save after level 0 cannot be written.
    setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    fs::create_directories(dir / "home" / "barrowdeep" / "LevelInfo.dat" / "in-the-way");
    auto game = start({});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);
    pressKey("Right");
    pressKey("Return");
    std::this_thread::sleep_for(400ms);
    playSolutionOfLevelZero();  // level 1 becomes the highest reached
    std::string titled;
    for (int i = 0; i < 100 && titled.find("progress") == std::string::npos; ++i) {
        titled = run("xdotool getwindowname " + w);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(titled.find("cannot save the progress"), std::string::npos) << titled;
    const std::string out = endWithTheExitKey(*game);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("a folder stands in its place"), std::string::npos) << out;
}

// Installed into a prefix of its own, the game finds the data it was installed with (no --root,
// nothing in the environment pointing at it), and a finished level is saved into the per-user
// folder the environment names, not into the installed data.
TEST_F(DesktopGame, TheInstalledGameFindsItsDataAndKeepsProgressPerUser) {
    if (!fs::exists(kBuiltData / "MapData.dat") || !fs::exists(kBuiltData / "SWORD.wav"))
        GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    const fs::path prefix = dir / "prefix", home = dir / "home";
    int st = 0;
    std::string out = run("cmake --install " + kBin.string() + " --prefix " + prefix.string() + " 2>&1", &st);
    ASSERT_EQ(st, 0) << out;
    ASSERT_TRUE(fs::exists(prefix / "games" / "barrowdeep"));
    ASSERT_TRUE(fs::exists(prefix / "share" / "barrowdeep" / "MapData.dat"));
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "no-such-dir").c_str(), 1);
    unsetenv("BARROWDEEP_ROOT");
    // A damaged copy of the data in the player's own folder (as an earlier ./play could leave):
    // passed over with one line, and the installed data is used.
    fs::create_directories(home / "barrowdeep");
    fs::permissions(home / "barrowdeep", fs::perms::owner_all);
    for (const auto& f : fs::directory_iterator(prefix / "share" / "barrowdeep"))
        fs::copy(f.path(), home / "barrowdeep" / f.path().filename(), fs::copy_options::recursive);
    fs::resize_file(home / "barrowdeep" / "GrDataC.dat", 1000);

    std::string version = run((prefix / "games" / "barrowdeep").string() + " --version");
    EXPECT_EQ(version.rfind("barrowdeep ", 0), 0u) << version;
    if (fs::exists(fs::path(BD_SOURCE_DIR) / ".git")) {
        EXPECT_NE(version.find("(git "), std::string::npos) << "built from a checkout: " << version;
    }

    auto game = spawn({(prefix / "games" / "barrowdeep").string(), "--mute"}, dir / "installed.log");
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << game->output();
    waitForPicture(w, "title");
    // The desktop matches the window with its menu entry by the window's class, and shows the
    // icon the window carries.
    const std::string desktopFile = (prefix / "share" / "applications" / "org.barrowdeep.barrowdeep.desktop").string();
    EXPECT_EQ(run("grep -c '^StartupWMClass=org.barrowdeep.barrowdeep$' " + desktopFile), "1\n");
    if (run("command -v xprop >/dev/null && echo ok") == "ok\n") {
        EXPECT_EQ(run("xprop -id " + w + " WM_CLASS"),
                  "WM_CLASS(STRING) = \"org.barrowdeep.barrowdeep\", \"org.barrowdeep.barrowdeep\"\n");
        EXPECT_NE(run("xprop -id " + w + " _NET_WM_ICON").find("Icon (64 x 64)"), std::string::npos);
    } else {
        ADD_FAILURE() << "xprop is missing (x11-utils; scripts/setup.sh installs it)";
    }
    run("xdotool windowfocus --sync " + w);
    pressKey("Right");
    pressKey("Return");
    std::this_thread::sleep_for(500ms);
    // Level 0's own solution, "5R 2D L D R D L 2D 5L", with time to spare after each move. What is
    // tested here is where the installed game finds its data and keeps progress, not the keys'
    // timing: should a loaded machine still lose a key, the level is restarted and walked again.
    const fs::path progress = home / "barrowdeep" / "LevelInfo.dat";
    for (int attempt = 0; attempt < 3 && !fs::exists(progress); ++attempt) {
        if (attempt > 0) {
            pressKey("r");
            std::this_thread::sleep_for(500ms);
        }
        for (const char* key : {"Right", "Right", "Right", "Right", "Right", "Down", "Down", "Left", "Down", "Right",
                                "Down", "Left", "Down", "Down", "Left", "Left", "Left", "Left", "Left"}) {
            pressKey(key);
            std::this_thread::sleep_for(300ms);
        }
        for (int i = 0; i < 30 && !fs::exists(progress); ++i) std::this_thread::sleep_for(100ms);
    }
    pressKey("ctrl+q");
    ASSERT_TRUE(game->wait(5000ms));
    EXPECT_EQ(game->exitCode, 0) << game->output();
    EXPECT_EQ(bd::loadProgressFrom(progress.c_str()), 1) << "level 0 finished, level 1 reached";
    const std::string said = game->output();
    EXPECT_NE(said.find("passed over the game data in " + (home / "barrowdeep").string() + "/: it is damaged"),
              std::string::npos) << said;
    EXPECT_EQ(fs::status(home / "barrowdeep").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(prefix / "share" / "barrowdeep" / "LevelInfo.dat"));
}

}  // namespace

// --levels DIR plays a folder of the player's own: a source that does not load is named on the
// way and the game starts all the same; the first level's solution finishes it, and that set's
// progress lands in its own folder, never in the main set's LevelInfo.dat.
TEST_F(DesktopGame, AnOwnLevelSetPlaysAndKeepsItsProgressApart) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    const fs::path set = dir / "my-levels";
    fs::create_directories(set);
    for (const auto& e : fs::directory_iterator(fs::path(BD_SOURCE_DIR) / "data" / "levels"))
        if (e.path().filename().string().rfind("00-", 0) == 0) fs::copy(e.path(), set / e.path().filename());
    std::ofstream(set / "01-broken.txt") << "title: T\nnote: N\nmiddle:\n####\n#>E\n";
    auto game = start({"--levels", set.string()});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);
    pressKey("Right");
    pressKey("Return");
    std::this_thread::sleep_for(400ms);
    playSolutionOfLevelZero();
    std::this_thread::sleep_for(300ms);
    const std::string out = endWithTheExitKey(*game);
    EXPECT_NE(out.find("01-broken.txt:5: ragged row"), std::string::npos) << out;
    const fs::path sets = dir / "home" / "barrowdeep" / "sets";
    ASSERT_TRUE(fs::is_directory(sets)) << out;
    const fs::path own = fs::directory_iterator(sets)->path();
    EXPECT_TRUE(fs::exists(own / "LevelInfo.dat")) << out;
    EXPECT_FALSE(fs::exists(dir / "home" / "barrowdeep" / "LevelInfo.dat")) << "the main set's progress is never touched";
}

// The level editor in the real window: --edit on a file that is not there yet opens a new level;
// a drag of the mouse paints walls across the map, the right button clears one again, S saves
// the source there, P plays it in the window and Escape comes back to editing, the map as it was.
TEST_F(DesktopGame, TheEditorPaintsWithTheMouseSavesAndPlays) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    const fs::path file = dir / "my-level.txt";
    auto game = start({"--edit", file.string()});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);
    waitForPicture(w, "editor");
    // Cells of the new 12 x 9 map as the window shows them, three times the picture's size.
    auto at = [](int cx, int row) {
        const int px = 4 + (18 - 12) * 11 / 2 + cx * 11 + 5, py = 16 + (13 - 9) * 11 / 2 + row * 11 + 5;
        return std::to_string(px * 3) + " " + std::to_string(py * 3);
    };
    run("xdotool mousemove --window " + w + " " + at(3, 2) + " mousedown 1 sleep 0.15 mousemove --window " + w + " " +
        at(6, 2) + " sleep 0.15 mousemove --window " + w + " " + at(8, 2) + " sleep 0.15 mouseup 1");
    run("xdotool mousemove --window " + w + " " + at(5, 2) + " click 3");
    std::this_thread::sleep_for(300ms);
    pressKey("s");
    std::this_thread::sleep_for(300ms);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The second row below the rim: walls from column 3 to 8 but for the one cleared.
    EXPECT_NE(text.str().find("\n#..##.###..#\n"), std::string::npos) << text.str() << game->output();
    // Play it, a few steps, and back: the editor's map is as it was saved.
    pressKey("p");
    std::this_thread::sleep_for(300ms);
    pressKey("Right");
    pressKey("Right");
    pressKey("Escape");
    std::this_thread::sleep_for(300ms);
    pressKey("s");
    std::this_thread::sleep_for(300ms);
    std::ifstream again(file);
    std::stringstream after;
    after << again.rdbuf();
    EXPECT_EQ(after.str(), text.str());
    endWithTheExitKey(*game);
}

// --levels DIR --watch-files: a source rewritten while its level is played is read again at
// once and said so; one that no longer loads is named with its reason, and the game plays on.
TEST_F(DesktopGame, AWatchedSetReadsAChangedSourceAgain) {
    if (!installData()) GTEST_SKIP() << "the game data is not built (" << kBuiltData << ")";
    const fs::path set = dir / "watched";
    fs::create_directories(set);
    std::ofstream(set / "01-room.txt") << "title: Room\nnote: Walk out.\nmiddle:\n######\n#>...#\n#...E#\n######\n";
    auto game = start({"--levels", set.string(), "--watch-files"});
    std::string w = windowOf(game);
    ASSERT_FALSE(w.empty()) << whyNoWindow(*game);
    run("xdotool windowfocus --sync " + w);
    pressKey("Right");
    pressKey("Return");
    std::this_thread::sleep_for(400ms);
    std::ofstream(set / "01-room.txt") << "title: Wider\nnote: Walk out.\nmiddle:\n#######\n#>....#\n#....E#\n#######\n";
    std::this_thread::sleep_for(600ms);
    std::ofstream(set / "01-room.txt") << "title: Broken\nnote: N\nmiddle:\n####\n#>E\n";
    std::this_thread::sleep_for(600ms);
    const std::string out = endWithTheExitKey(*game);
    EXPECT_NE(out.find("01-room.txt: reloaded"), std::string::npos) << out;
    EXPECT_NE(out.find("01-room.txt:5: ragged row"), std::string::npos) << out;
    EXPECT_NE(out.find("the last version that loaded plays on"), std::string::npos) << out;
}
