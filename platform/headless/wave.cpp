// A silent wave output that plays blocks only on request (headlessWavePlayBlocks).
#include "platform/headless/wave.h"

#include <cstring>
#include <mutex>

#include "platform/api/platform.h"

namespace bd {

namespace {

constexpr int kQueueRoom = 8;
constexpr int32_t kPlayedRoom = 64 * 2048;

// Where both mutexes are needed, noticing is taken first and lock second; the other order could
// deadlock. Neither is recursive, so a notice may call platformWaveWrite, which takes only lock,
// but not open, reset, close or headlessWavePlayBlocks.
struct HeadlessWave {
    std::mutex lock;      // guards everything below except the notices themselves
    std::mutex noticing;  // held while notices are sent, so that reset can wait them out
    bool available = true;
    bool open = false;
    bool playing = false;
    WaveBlockDone blockDone = nullptr;
    void* user = nullptr;
    // A ring: the oldest block sits at head and the next one goes to (head + count) % kQueueRoom,
    // so head 6 with count 3 writes slot 1.
    WaveBlock queue[kQueueRoom] = {};
    int head = 0;
    int count = 0;
    int16_t played[kPlayedRoom] = {};
    int32_t playedCount = 0;
    int32_t writes = 0;
};

HeadlessWave wave;

// Takes the oldest queued block; false when there is none (or playing is not allowed).
bool popBlock(WaveBlock& block, bool mustBePlaying) {
    std::lock_guard<std::mutex> guard(wave.lock);
    if (wave.count == 0 || (mustBePlaying && !wave.playing)) return false;
    block = wave.queue[wave.head];
    wave.head = (wave.head + 1) % kQueueRoom;
    --wave.count;
    return true;
}

}  // namespace

int platformWaveOpen(WaveBlockDone blockDone, void* user) {
    // Waits until no notices are being sent, so blockDone and user don't change under a loop that
    // is calling them.
    std::lock_guard<std::mutex> notices(wave.noticing);
    std::lock_guard<std::mutex> guard(wave.lock);
    if (!wave.available || wave.open) return 0;
    wave.open = true;
    wave.playing = false;
    wave.blockDone = blockDone;
    wave.user = user;
    wave.head = 0;
    wave.count = 0;
    return 1;
}

void platformWaveWrite(const WaveBlock& block) {
    std::lock_guard<std::mutex> guard(wave.lock);
    // A block that comes while the output is closed or the ring is full is dropped: it is not
    // counted and gets no notice.
    if (!wave.open || wave.count == kQueueRoom) return;
    wave.queue[(wave.head + wave.count) % kQueueRoom] = block;
    ++wave.count;
    ++wave.writes;
}

void platformWaveStart() {
    std::lock_guard<std::mutex> guard(wave.lock);
    if (wave.open) wave.playing = true;
}

void platformWaveReset() {
    std::lock_guard<std::mutex> notices(wave.noticing);
    {
        // This scope must end before headlessWaveQueued, which takes lock itself.
        std::lock_guard<std::mutex> guard(wave.lock);
        wave.playing = false;
    }
    // The blocks queued now are returned with their notices like played ones, but not heard.
    int returned = headlessWaveQueued();
    WaveBlock block;
    // The number is fixed beforehand, so blocks a notice writes during the loop stay queued;
    // without that limit a notice that refills the queue would keep it going. popBlock has let go
    // of lock by the time blockDone runs.
    for (int i = 0; i < returned && popBlock(block, false); ++i)
        if (wave.blockDone != nullptr) wave.blockDone(wave.user);
}

void platformWaveClose() {
    std::lock_guard<std::mutex> notices(wave.noticing);
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.open = false;
    wave.playing = false;
    // Blocks still queued are forgotten here without a notice; platformWaveReset is the call that
    // returns them.
    wave.count = 0;
    wave.blockDone = nullptr;
    wave.user = nullptr;
}

void headlessWaveSetAvailable(bool available) {
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.available = available;
}

int headlessWaveIsOpen() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.open ? 1 : 0;
}

int headlessWaveIsPlaying() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.playing ? 1 : 0;
}

int headlessWaveQueued() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.count;
}

int32_t headlessWaveWrites() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.writes;
}

int headlessWavePlayBlocks(int count) {
    std::lock_guard<std::mutex> notices(wave.noticing);
    int done = 0;
    WaveBlock block;
    // Unlike the reset, this looks at the queue afresh on each turn, so a block written by a
    // notice can still play in the same call, within count.
    while (done < count && popBlock(block, true)) {
        {
            std::lock_guard<std::mutex> guard(wave.lock);
            int32_t n = block.sampleCount > 0 ? block.sampleCount : 0;
            // Cuts the block to the room left: with 131000 of 131072 samples kept, a block of 2048
            // adds its first 72.
            if (n > kPlayedRoom - wave.playedCount) n = kPlayedRoom - wave.playedCount;
            if (n > 0 && block.samples != nullptr)
                std::memcpy(wave.played + wave.playedCount, block.samples, static_cast<size_t>(n) * sizeof(int16_t));
            wave.playedCount += n;
        }
        if (wave.blockDone != nullptr) wave.blockDone(wave.user);
        ++done;
    }
    return done;
}

int32_t headlessWavePlayed(int16_t* out, int32_t max) {
    std::lock_guard<std::mutex> guard(wave.lock);
    // With max 0 or less nothing is copied and out is not touched, which is a way to ask for the
    // count alone.
    int32_t n = max < wave.playedCount ? max : wave.playedCount;
    if (n > 0) std::memcpy(out, wave.played, static_cast<size_t>(n) * sizeof(int16_t));
    return wave.playedCount;
}

void headlessWaveClearPlayed() {
    std::lock_guard<std::mutex> guard(wave.lock);
    wave.playedCount = 0;
}

}  // namespace bd
