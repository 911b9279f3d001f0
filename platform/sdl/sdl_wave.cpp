// The desktop wave output on SDL2: a device opened at 11025 Hz, mono, 16-bit (SDL converts
// when the hardware wants another rate or format). The device's callback plays the queued
// blocks one after another and sends each block's notice, on the audio thread, as soon as its
// last sample is taken, so the next block is already queued when the callback needs it.
// Muted, a thread of our own takes the blocks at the pace they would play and sends the same
// notices.
#include "platform/sdl/sdl_wave.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/api/platform.h"

namespace bd {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQueueRoom = 8;
constexpr int kSampleRate = 11025;
constexpr Uint16 kCallbackFrames = 512;  // about 46 ms per callback

struct SdlWave {
    std::mutex lock;  // guards the queue and the flags below
    bool muted = false;
    bool silentFallback = false;  // no device could be opened: playing muted instead
    bool open = false;
    WaveBlockDone blockDone = nullptr;
    void* user = nullptr;
    WaveBlock queue[kQueueRoom] = {};
    int head = 0;
    int count = 0;
    int32_t offset = 0;  // samples of the oldest block already played

    SDL_AudioDeviceID device = 0;

    // The muted output's pacing thread.
    std::thread pacer;
    std::condition_variable wake;
    bool stopPacer = false;

    ~SdlWave() { stopPacing(); }

    void stopPacing() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopPacer = true;
        }
        wake.notify_all();
        if (pacer.joinable()) pacer.join();
    }
};

SdlWave wave;

Clock::duration blockDuration(const WaveBlock& block) {
    int32_t n = block.sampleCount > 0 ? block.sampleCount : 0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / kSampleRate));
}

// Drops the oldest block (the lock is held).
void popBlock() {
    wave.head = (wave.head + 1) % kQueueRoom;
    --wave.count;
    wave.offset = 0;
}

void sendNotice() {
    if (wave.blockDone != nullptr) wave.blockDone(wave.user);
}

// The device's callback, on SDL's audio thread (SDL holds the device lock meanwhile).
void fillStream(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int32_t want = len / static_cast<int32_t>(sizeof(int16_t));
    while (want > 0) {
        bool finished = false;
        {
            std::lock_guard<std::mutex> guard(wave.lock);
            if (wave.count == 0) break;  // nothing queued: silence until a block comes
            const WaveBlock& block = wave.queue[wave.head];
            int32_t left = block.sampleCount - wave.offset;
            int32_t n = left < want ? left : want;
            if (n > 0 && block.samples != nullptr)
                std::memcpy(out, block.samples + wave.offset, static_cast<size_t>(n) * sizeof(int16_t));
            else if (n > 0)
                std::memset(out, 0, static_cast<size_t>(n) * sizeof(int16_t));
            if (n > 0) {
                wave.offset += n;
                out += n;
                want -= n;
            }
            if (wave.offset >= block.sampleCount) {
                popBlock();
                finished = true;
            }
        }
        if (finished) sendNotice();  // refills and writes the next block before we go on
    }
    if (want > 0) std::memset(out, 0, static_cast<size_t>(want) * sizeof(int16_t));
}

// The muted output: each block is taken when it would have finished playing. Blocks that
// follow each other without a gap are timed from the end of the one before, so no drift
// builds up.
void pace() {
    std::unique_lock<std::mutex> guard(wave.lock);
    bool timed = false;
    bool following = false;
    Clock::time_point due{};
    while (!wave.stopPacer) {
        if (wave.count == 0) {
            timed = false;
            following = false;
            wave.wake.wait(guard);
            continue;
        }
        if (!timed) {
            due = (following ? due : Clock::now()) + blockDuration(wave.queue[wave.head]);
            timed = true;
        }
        wave.wake.wait_until(guard, due);
        if (wave.stopPacer || Clock::now() < due) continue;
        popBlock();
        timed = false;
        following = true;
        guard.unlock();
        sendNotice();
        guard.lock();
    }
}

// ALSA prints its own complaints on stderr when it finds no card ("ALSA lib confmisc.c: ..."),
// several lines before ours. SDL loads the library by name; its handle is the one we ask for
// here, so a quiet error handler set now applies to SDL's calls too.
void quietAlsaErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;  // no ALSA: nothing to quieten (the handle is kept while we run)
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(quietAlsaErrorHandler);
}

// The device could not be opened: the game plays on in silence, with the same timing.
void fallBackToSilence(const char* reason) {
    std::fprintf(stderr, "barrowdeep: no audio device (%s); playing without sound\n",
                 reason != nullptr && reason[0] != '\0' ? reason : "SDL gave no reason");
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.muted = true;
    wave.silentFallback = true;
    wave.open = true;
}

}  // namespace

bool sdlAudioSilentFallback() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.silentFallback;
}

void sdlAudioSetMuted(bool muted) {
    std::lock_guard<std::mutex> guard(wave.lock);
    if (!wave.open) wave.muted = muted;
}

int platformWaveOpen(WaveBlockDone blockDone, void* user) {
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (wave.open) return 0;
        wave.blockDone = blockDone;
        wave.user = user;
        wave.head = 0;
        wave.count = 0;
        wave.offset = 0;
        if (wave.muted) {
            wave.open = true;
            return 1;
        }
    }
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fallBackToSilence(SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kCallbackFrames;
    want.callback = fillStream;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware plays.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        char reason[256];
        std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fallBackToSilence(reason);
        return 1;
    }
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.device = device;
    wave.open = true;
    return 1;
}

void platformWaveWrite(const WaveBlock& block) {
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (!wave.open || wave.count == kQueueRoom) return;
        wave.queue[(wave.head + wave.count) % kQueueRoom] = block;
        ++wave.count;
    }
    wave.wake.notify_all();
}

void platformWaveStart() {
    std::unique_lock<std::mutex> guard(wave.lock);
    if (!wave.open) return;
    if (wave.muted) {
        if (wave.pacer.joinable()) return;
        wave.stopPacer = false;
        guard.unlock();
        wave.pacer = std::thread(pace);
        return;
    }
    SDL_AudioDeviceID device = wave.device;
    guard.unlock();
    SDL_PauseAudioDevice(device, 0);
}

void platformWaveReset() {
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (!wave.open) return;
        device = wave.device;
    }
    // Pausing takes the device lock, so a callback in progress has ended when it returns and
    // no later one plays; the pacer is joined.
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    wave.stopPacing();
    // The blocks queued now are returned with their notices like played ones.
    int returned;
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        returned = wave.count;
    }
    for (int i = 0; i < returned; ++i) {
        {
            std::lock_guard<std::mutex> guard(wave.lock);
            if (wave.count == 0) break;
            popBlock();
        }
        sendNotice();
    }
}

void platformWaveClose() {
    wave.stopPacing();
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (!wave.open) return;
        device = wave.device;
        wave.device = 0;
    }
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.open = false;
    if (wave.silentFallback) {
        // The next open tries the device again.
        wave.muted = false;
        wave.silentFallback = false;
    }
    wave.count = 0;
    wave.blockDone = nullptr;
    wave.user = nullptr;
}

}  // namespace bd
