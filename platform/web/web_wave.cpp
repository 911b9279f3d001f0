// The browser's wave output: the blocks go to the page, which plays them through WebAudio at
// 11025 Hz one after the other and reports each finished block (bd_web_wave_played). All of it
// runs on the page's one thread, between the loop's passes, never inside platformWaveWrite.
// Until the player's first key or tap the browser lets no sound start: the blocks wait, queued.
#include <emscripten.h>

#include "platform/api/platform.h"

namespace bd {

namespace {

constexpr int kQueueRoom = 8;

EM_JS(void, jsWaveOpen, (), { if (Module.bdAudio) Module.bdAudio.openOutput(); });
EM_JS(void, jsWaveQueue, (const int16_t* samples, int32_t count), {
    if (Module.bdAudio) Module.bdAudio.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, jsWaveStart, (), { if (Module.bdAudio) Module.bdAudio.start(); });
EM_JS(void, jsWaveStop, (), { if (Module.bdAudio) Module.bdAudio.stop(); });

struct WebWave {
    int32_t open;
    int32_t playing;
    WaveBlockDone blockDone;
    void* user;
    int32_t queued;  // written and not yet reported played or returned
};

WebWave wave{};

}  // namespace

int platformWaveOpen(WaveBlockDone blockDone, void* user) {
    if (wave.open) return 0;
    wave = WebWave{1, 0, blockDone, user, 0};
    jsWaveOpen();
    return 1;
}

void platformWaveWrite(const WaveBlock& block) {
    if (!wave.open || wave.queued == kQueueRoom || block.samples == nullptr || block.sampleCount <= 0) return;
    wave.queued += 1;
    jsWaveQueue(block.samples, block.sampleCount);  // the page copies the samples at once
}

void platformWaveStart() {
    if (!wave.open) return;
    wave.playing = 1;
    jsWaveStart();
}

void platformWaveReset() {
    if (!wave.open) return;
    wave.playing = 0;
    jsWaveStop();
    // The blocks still queued come back with their notices, like played ones.
    int32_t returned = wave.queued;
    wave.queued = 0;
    for (int32_t i = 0; i < returned; ++i)
        if (wave.blockDone != nullptr) wave.blockDone(wave.user);
}

void platformWaveClose() {
    if (wave.open) jsWaveStop();
    wave = WebWave{};
}

}  // namespace bd

// The page has played the oldest block written.
extern "C" EMSCRIPTEN_KEEPALIVE void bd_web_wave_played() {
    using bd::wave;
    if (!wave.open || !wave.playing || wave.queued == 0) return;
    wave.queued -= 1;
    if (wave.blockDone != nullptr) wave.blockDone(wave.user);
}
