// The waveOut output under wine (ALSA's null device, set up by the build, which plays faster
// than real time) and muted: every block written gets one notice, in order, on the output's
// own thread; a reset returns every queued block before it returns; nothing after close.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/api/platform.h"
#include "platform/win32/win32_shell.h"

using namespace bd;
using namespace std::chrono_literals;

namespace {

struct Listener {
    std::atomic<int> notices{0};
    std::atomic<int> rewrites{0};  // blocks written again from inside a notice
    std::atomic<int> fromMain{0};
    DWORD mainThread = GetCurrentThreadId();
    std::atomic<bool> writeBack{true};
    WaveBlock blocks[2];
    int next = 0;
};

void onBlockDone(void* user) {
    auto* l = static_cast<Listener*>(user);
    if (GetCurrentThreadId() == l->mainThread) ++l->fromMain;
    ++l->notices;
    // As the game does: refill the block that came back and write it again.
    if (l->writeBack) {
        platformWaveWrite(l->blocks[l->next]);
        l->next = 1 - l->next;
        ++l->rewrites;
    }
}

bool waitFor(const std::atomic<int>& v, int atLeast, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (v.load() < atLeast) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void runOutput(bool muted) {
    static int16_t samples[2][256] = {};
    Listener l;
    l.blocks[0] = WaveBlock{samples[0], 256};  // about 23 ms each
    l.blocks[1] = WaveBlock{samples[1], 256};
    win32::setAudioMuted(muted);
    ASSERT_EQ(platformWaveOpen(onBlockDone, &l), 1);
    platformWaveWrite(l.blocks[0]);
    platformWaveWrite(l.blocks[1]);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(l.notices.load(), 0) << "blocks played before the start";
    platformWaveStart();
    EXPECT_TRUE(waitFor(l.notices, 10, 5000ms)) << "the blocks did not keep coming back";
    EXPECT_EQ(l.fromMain.load(), 0) << "a notice ran on the main thread while playing";

    // Reset: the queued blocks come back (on this thread), and then no notice runs.
    l.writeBack = false;
    platformWaveReset();
    const int afterReset = l.notices.load();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(l.notices.load(), afterReset);
    EXPECT_EQ(l.notices.load(), l.rewrites.load() + 2) << "every block written got exactly one notice";
    platformWaveClose();
    platformWaveClose();  // twice does nothing
    EXPECT_EQ(l.notices.load(), afterReset);
}

}  // namespace

TEST(WaveOut, BlocksComeBackInTurnAndResetReturnsTheRest) { runOutput(false); }

TEST(WaveOut, MutedTakesTheSameTurns) { runOutput(true); }
