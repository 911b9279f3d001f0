// The desktop window's arithmetic (what it shows of the panel, where a click lands, which pad
// button an arrow is) and the single-copy lock. None of it needs a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/input_map.h"
#include "platform/desktop/shell_view.h"
#include "platform/sdl/single_copy.h"

using namespace bd::shell;
using bd::viewTurnFor;

namespace {

constexpr int kBackW = 320;
constexpr int kBackH = 240;

// A landscape picture where every pixel differs from its neighbours.
std::vector<uint16_t> testPicture() {
    std::vector<uint16_t> back(kBackW * kBackH);
    for (int y = 0; y < kBackH; ++y)
        for (int x = 0; x < kBackW; ++x) back[y * kBackW + x] = static_cast<uint16_t>(x * 241 + y * 7 + 1);
    return back;
}

// Stores the picture the way the game's display writers do: back-buffer pixel (x, y) goes to
// panel pixel (c, r) of the turn, at the byte address the panel's layout gives.
std::vector<uint16_t> writePanel(const std::vector<uint16_t>& back, PanelLayout layout, bool flipped) {
    std::vector<uint16_t> memory(kPanelPixels, 0);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(memory.data());
    const uint8_t* end = reinterpret_cast<const uint8_t*>(memory.data() + memory.size());
    uint8_t* base = reinterpret_cast<uint8_t*>(memory.data() + panelBaseIndex(layout));
    for (int y = 0; y < kBackH; ++y) {
        for (int x = 0; x < kBackW; ++x) {
            int c = flipped ? y : 239 - y;
            int r = flipped ? 319 - x : x;
            std::ptrdiff_t addr = 0;
            switch (layout) {
                case PanelLayout::Standard: addr = 2 * c + 480 * r; break;
                case PanelLayout::Alt: addr = 640 * c - 2 * r; break;
                case PanelLayout::Direct: addr = -640 * c + 2 * r; break;
            }
            uint8_t* p = base + addr;
            if (p < begin || p + 2 > end) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") lands outside the panel";
                return memory;
            }
            std::memcpy(p, &back[y * kBackW + x], 2);
        }
    }
    return memory;
}

}  // namespace

TEST(WindowPicture, ALevelShowsAsComposedAndTurnedOverWhenTheScreenIsReversed) {
    // Reverse Screen shows on the desktop as on the handheld held the other way round: the
    // picture stands on its head.
    const std::vector<uint16_t> back = testPicture();
    std::vector<uint16_t> turnedOver(back.size());
    for (int32_t y = 0; y < kBackH; ++y)
        for (int32_t x = 0; x < kBackW; ++x) turnedOver[y * kBackW + x] = back[(kBackH - 1 - y) * kBackW + (kBackW - 1 - x)];
    for (PanelLayout layout : {PanelLayout::Standard, PanelLayout::Alt, PanelLayout::Direct}) {
        for (bool flipped : {false, true}) {
            std::vector<uint16_t> panel = writePanel(back, layout, flipped);
            ViewTurn turn = viewTurnFor(0, flipped ? 1 : 0);
            ASSERT_EQ(viewWidth(turn), kBackW);
            ASSERT_EQ(viewHeight(turn), kBackH);
            std::vector<uint16_t> view(kPanelPixels);
            composeView(turn, layout, panel.data(), view.data());
            EXPECT_EQ(view, flipped ? turnedOver : back) << "layout " << static_cast<int>(layout) << " flipped " << flipped;
        }
    }
}

TEST(WindowPicture, PicturesStandUprightAsThePanelHoldsThem) {
    // Between levels the writers always use the normal turn, reversed screen or not, and the
    // window shows the portrait panel itself: panel pixel (c, r) at window pixel (c, r).
    const std::vector<uint16_t> back = testPicture();
    for (int32_t flipped : {0, 1}) {
        for (int32_t phase : {1, 2, 3}) EXPECT_EQ(viewTurnFor(phase, flipped), ViewTurn::Portrait);
        // One of the player's screens is landscape in any phase.
        for (int32_t phase : {1, 2, 3}) EXPECT_EQ(viewTurnFor(phase, flipped, 1), ViewTurn::SideLeft);
    }
    std::vector<uint16_t> panel = writePanel(back, PanelLayout::Alt, false);
    std::vector<uint16_t> view(kPanelPixels);
    composeView(ViewTurn::Portrait, PanelLayout::Alt, panel.data(), view.data());
    EXPECT_EQ(viewWidth(ViewTurn::Portrait), 240);
    // Back-buffer (0, 0) is panel (239, 0), the top right of the upright picture; (319, 239) is
    // panel (0, 319), its bottom left.
    EXPECT_EQ(view[0 * 240 + 239], back[0]);
    EXPECT_EQ(view[319 * 240 + 0], back[239 * kBackW + 319]);
}

TEST(WindowPicture, WholeMultiplesCentredOnBlack) {
    struct Case {
        int32_t winW, winH, picW, picH;
        PictureRect want;
    } cases[] = {
        {960, 720, 320, 240, {0, 0, 960, 720}},        // the window as it opens: 3x
        {960, 720, 240, 320, {240, 40, 480, 640}},     // a portrait picture in it: 2x
        {1920, 1080, 320, 240, {320, 60, 1280, 960}},  // full screen: 4x
        {1000, 730, 320, 240, {20, 5, 960, 720}},      // a little larger: still 3x
        {959, 720, 320, 240, {159, 120, 640, 480}},     // a pixel short of 3x: 2x
        {160, 240, 320, 240, {0, 60, 160, 120}},       // too small even once: shrunk, same shape
    };
    for (const Case& c : cases) {
        PictureRect r = fitPicture(c.winW, c.winH, c.picW, c.picH);
        EXPECT_EQ(r.x, c.want.x) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.y, c.want.y) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.w, c.want.w) << c.winW << "x" << c.winH;
        EXPECT_EQ(r.h, c.want.h) << c.winW << "x" << c.winH;
    }
}

TEST(WindowClicks, LandOnTheScreenPointUnderThePointer) {
    // The touch menu turns a stylus position back into landscape column u and row v; a click
    // on landscape pixel (u, v) must come back as that pixel whichever way the device is held.
    const PictureRect side = fitPicture(960, 720, 320, 240);
    for (int32_t flipped : {0, 1}) {
        ViewTurn turn = viewTurnFor(0, flipped);
        for (auto [u, v] : {std::pair{150, 19}, std::pair{0, 0}, std::pair{319, 239}, std::pair{97, 223}}) {
            int32_t penX = -1, penY = -1;
            ASSERT_TRUE(windowToPen(turn, side, u * 3 + 1, v * 3 + 2, penX, penY));
            EXPECT_GE(penX, 0);
            EXPECT_LT(penX, 240);
            EXPECT_GE(penY, 0);
            EXPECT_LT(penY, 320);
            int32_t backU = flipped ? 319 - penY : penY;
            int32_t backV = flipped ? penX : 239 - penX;
            // Turned over, the window shows back-buffer pixel (319 - u, 239 - v) there.
            EXPECT_EQ(backU, flipped ? 319 - u : u) << "flipped " << flipped;
            EXPECT_EQ(backV, flipped ? 239 - v : v) << "flipped " << flipped;
        }
    }
    // The example of the menu: landscape (150, 19) is the screen's (220, 150).
    int32_t penX = 0, penY = 0;
    windowToPen(ViewTurn::SideLeft, side, 450, 57, penX, penY);
    EXPECT_EQ(penX, 220);
    EXPECT_EQ(penY, 150);

    // Upright pictures: the panel's own coordinates, scaled.
    const PictureRect upright = fitPicture(960, 720, 240, 320);
    ASSERT_TRUE(windowToPen(ViewTurn::Portrait, upright, 240 + 2 * 10, 40 + 2 * 300 + 1, penX, penY));
    EXPECT_EQ(penX, 10);
    EXPECT_EQ(penY, 300);
    // The black border is not the screen.
    EXPECT_FALSE(windowToPen(ViewTurn::Portrait, upright, 239, 100, penX, penY));
    EXPECT_FALSE(windowToPen(ViewTurn::Portrait, upright, 720, 100, penX, penY));
    EXPECT_FALSE(windowToPen(ViewTurn::Portrait, upright, 300, 39, penX, penY));
}

TEST(DesktopArrows, MoveTheHeroTheWayTheyPoint) {
    // The game's direction table: for each way the device is held, which pad code gives which
    // hero move (1 right, 2 left, 3 up, 4 down on the landscape picture).
    auto moveOf = [](int32_t code, int32_t flipped) {
        const int32_t table[2][4][2] = {
            {{38, 2}, {39, 3}, {40, 1}, {37, 4}},
            {{40, 2}, {37, 3}, {38, 1}, {39, 4}},
        };
        for (const auto& row : table[flipped]) if (row[0] == code) return row[1];
        return 0;
    };
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkLeft), 0), 2);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkRight), 0), 1);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkUp), 0), 3);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkDown), 0), 4);
    // Reversed, the window shows the map on its head: the arrow that points right points at
    // the map's -x, and so on.
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkLeft), 1), 1);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkRight), 1), 2);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkUp), 1), 4);
    EXPECT_EQ(moveOf(bd::codeForAction(bd::ActWalkDown), 1), 3);
}

namespace {

// A private runtime folder for the lock and socket of one test.
struct RuntimeDir {
    std::filesystem::path path;
    std::string saved;
    bool hadSaved;
    RuntimeDir() {
        char tmpl[] = "/tmp/bd-single-XXXXXX";
        path = mkdtemp(tmpl);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadSaved = old != nullptr;
        if (hadSaved) saved = old;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeDir() {
        if (hadSaved) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(path);
    }
};

// claimSingleCopy in a child process, as a second start of the game would.
CopyCheck claimInChild() {
    pid_t pid = fork();
    if (pid == 0) {
        CopyCheck r = claimSingleCopy(nullptr, nullptr);
        _exit(static_cast<int>(r));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<CopyCheck>(WEXITSTATUS(status));
}

std::atomic<int> raises{0};
void countRaise(void*) { raises.fetch_add(1); }

bool waitFor(const std::atomic<int>& value, int want) {
    for (int i = 0; i < 200 && value.load() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value.load() >= want;
}

}  // namespace

TEST(SingleCopy, ASecondStartRaisesTheFirstUntilItEnds) {
    RuntimeDir dir;
    raises = 0;
    ASSERT_EQ(claimSingleCopy(countRaise, nullptr), CopyCheck::First);
    EXPECT_EQ(claimInChild(), CopyCheck::Raised);
    EXPECT_TRUE(waitFor(raises, 1));
    EXPECT_EQ(claimInChild(), CopyCheck::Raised);
    EXPECT_TRUE(waitFor(raises, 2));
    releaseSingleCopy();
    EXPECT_EQ(claimInChild(), CopyCheck::First);
    EXPECT_EQ(raises.load(), 2);
}

TEST(SingleCopy, LeftoversOfACopyThatDiedDoNotCount) {
    RuntimeDir dir;
    // A socket file nobody listens on and a lock file nobody holds.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/barrowdeep.sock", dir.path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    FILE* lock = std::fopen((dir.path / "barrowdeep.lock").c_str(), "w");
    ASSERT_NE(lock, nullptr);
    std::fclose(lock);

    raises = 0;
    ASSERT_EQ(claimSingleCopy(countRaise, nullptr), CopyCheck::First);
    EXPECT_EQ(claimInChild(), CopyCheck::Raised);
    EXPECT_TRUE(waitFor(raises, 1));
    releaseSingleCopy();
}

namespace {

// A connection to the running copy's socket in `dir`; -1 when none.
int connectTo(const std::filesystem::path& dir) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/barrowdeep.sock", dir.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(SingleCopy, AConnectionThatSendsNothingHoldsNeitherTheListenerNorTheEnd) {
    RuntimeDir dir;
    raises = 0;
    ASSERT_EQ(claimSingleCopy(countRaise, nullptr), CopyCheck::First);
    int silent = connectTo(dir.path);
    ASSERT_GE(silent, 0);
    // The listener gives the silent one up and hears the next start.
    EXPECT_EQ(claimInChild(), CopyCheck::Raised);
    EXPECT_TRUE(waitFor(raises, 1));

    // Ending while a second silent connection is being read: the end does not wait for it.
    int again = connectTo(dir.path);
    ASSERT_GE(again, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the listener is in its read
    std::atomic<int> released{0};
    std::thread ender([&] {
        releaseSingleCopy();
        released = 1;
    });
    if (waitFor(released, 1)) {
        ender.join();
    } else {
        ADD_FAILURE() << "the end waited for a connection that sends nothing";
        ender.detach();  // stuck for good: the test program ends without it
    }
    close(silent);
    close(again);
}

TEST(SingleCopy, AStartThatGetsNoAnswerSaysSo) {
    RuntimeDir dir;
    // A copy that holds the lock and whose socket takes connections but never answers (its
    // listener is stuck): the system still queues the connection.
    int lock = open((dir.path / "barrowdeep.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    int stuck = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/barrowdeep.sock", dir.path.c_str());
    ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(stuck, 4), 0);
    EXPECT_EQ(claimInChild(), CopyCheck::NoAnswer);
    // And one that holds the lock with no socket at all.
    close(stuck);
    unlink(addr.sun_path);
    EXPECT_EQ(claimInChild(), CopyCheck::NoAnswer);
    close(lock);
}
