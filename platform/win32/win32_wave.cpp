// The Windows wave output on waveOut: 11025 Hz, mono, 16-bit PCM, the game's two blocks
// queued on the device. Windows forbids calling wave functions from a wave callback (they may
// deadlock there), so the device only signals an event (CALLBACK_EVENT) and a thread of ours
// delivers each finished block's notice in the order written; the game refills and writes the
// block again from that thread. Muted, or with no device to play on, the same thread takes
// the blocks at the pace they would play and sends the same notices.
#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/api/platform.h"
#include "platform/win32/win32_shell.h"

namespace bd {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQueueRoom = 8;
constexpr DWORD kSampleRate = 11025;

struct Slot {
    WAVEHDR header;
    bool queued;
};

struct Win32Wave {
    std::mutex lock;  // guards the queue and the flags; never held while a notice runs
    bool mutedAsked = false;
    bool muted = false;  // asked for, or no device
    bool noDevice = false;  // no device could be opened
    bool open = false;
    WaveBlockDone blockDone = nullptr;
    void* user = nullptr;

    HWAVEOUT device = nullptr;
    HANDLE wake = nullptr;  // set by the device for every finished block, and by writes when muted
    HANDLE stop = nullptr;  // asks the notice thread to end

    Slot slots[kQueueRoom] = {};
    int order[kQueueRoom] = {};  // slots in the order written
    int head = 0;
    int count = 0;

    std::thread noticer;

    ~Win32Wave();
};

Win32Wave wave;

Clock::duration blockDuration(const WAVEHDR& h) {
    const double seconds = double(h.dwBufferLength / sizeof(int16_t)) / kSampleRate;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The oldest block, when it has finished (the lock is held). Muted, `due` decides.
bool takeFinished(bool timeUp) {
    if (wave.count == 0) return false;
    Slot& s = wave.slots[wave.order[wave.head]];
    if (!wave.muted && (s.header.dwFlags & WHDR_DONE) == 0) return false;
    if (wave.muted && !timeUp) return false;
    s.queued = false;
    wave.head = (wave.head + 1) % kQueueRoom;
    --wave.count;
    return true;
}

void sendNotice() {
    if (wave.blockDone != nullptr) wave.blockDone(wave.user);
}

bool stopAsked() { return WaitForSingleObject(wave.stop, 0) == WAIT_OBJECT_0; }

DWORD millisecondsUntil(Clock::time_point t) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count() + 1;
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

void deliverNotices() {
    HANDLE events[2] = {wave.stop, wave.wake};
    bool timed = false, following = false;
    Clock::time_point due{};
    for (;;) {
        DWORD wait = INFINITE;
        if (wave.muted) {
            std::lock_guard<std::mutex> guard(wave.lock);
            if (wave.count == 0) {
                timed = following = false;
            } else if (!timed) {
                // Blocks that follow each other without a gap are timed from the end of the
                // one before, so no drift builds up.
                due = (following ? due : Clock::now()) + blockDuration(wave.slots[wave.order[wave.head]].header);
                timed = true;
            }
            if (timed) wait = millisecondsUntil(due);
        }
        if (WaitForMultipleObjects(2, events, FALSE, wait) == WAIT_OBJECT_0) return;
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(wave.lock);
                if (!takeFinished(timed && Clock::now() >= due)) break;
                timed = false;
                following = true;
            }
            sendNotice();  // the game refills the block and writes it again, from this thread
            if (stopAsked()) return;
        }
    }
}

void stopNoticer() {
    if (!wave.noticer.joinable()) return;
    SetEvent(wave.stop);
    wave.noticer.join();  // a notice in progress ends first
    ResetEvent(wave.stop);
}

// A program that ends without closing the output (a failed start) ends the thread first.
Win32Wave::~Win32Wave() { stopNoticer(); }

int slotFor(const int16_t* samples) {
    int free = -1;
    for (int i = 0; i < kQueueRoom; ++i) {
        if (wave.slots[i].queued) continue;
        if (wave.slots[i].header.lpData == reinterpret_cast<LPSTR>(const_cast<int16_t*>(samples))) return i;
        if (free < 0 && (wave.slots[i].header.dwFlags & WHDR_PREPARED) == 0) free = i;
    }
    if (free >= 0) return free;
    for (int i = 0; i < kQueueRoom; ++i)
        if (!wave.slots[i].queued) return i;
    return -1;
}

void unprepare(Slot& s) {
    if (wave.device != nullptr && (s.header.dwFlags & WHDR_PREPARED) != 0)
        waveOutUnprepareHeader(wave.device, &s.header, sizeof s.header);
}

}  // namespace

namespace win32 {

void setAudioMuted(bool muted) {
    std::lock_guard<std::mutex> guard(wave.lock);
    if (!wave.open) wave.mutedAsked = muted;
}

bool audioHasNoDevice() {
    std::lock_guard<std::mutex> guard(wave.lock);
    return wave.noDevice;
}

}  // namespace win32

int platformWaveOpen(WaveBlockDone blockDone, void* user) {
    std::lock_guard<std::mutex> guard(wave.lock);
    if (wave.open) return 0;
    wave.blockDone = blockDone;
    wave.user = user;
    wave.head = wave.count = 0;
    for (Slot& s : wave.slots) s = Slot{};
    if (wave.wake == nullptr) wave.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wave.stop == nullptr) wave.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wave.wake == nullptr || wave.stop == nullptr) return 0;
    wave.muted = wave.mutedAsked;
    if (!wave.muted) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kSampleRate;
        format.nAvgBytesPerSec = kSampleRate * 2;
        format.nBlockAlign = 2;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        HWAVEOUT device = nullptr;
        MMRESULT rc = waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(wave.wake), 0,
                                  CALLBACK_EVENT);
        if (rc == MMSYSERR_NOERROR) {
            waveOutPause(device);  // blocks written before the start only queue
            wave.device = device;
        } else {
            std::fprintf(stderr, "barrowdeep: no sound device to play on (waveOutOpen error %u); playing without sound\n",
                         static_cast<unsigned>(rc));
            wave.muted = true;
            wave.noDevice = true;
        }
    }
    wave.open = true;
    return 1;
}

void platformWaveWrite(const WaveBlock& block) {
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (!wave.open || wave.count == kQueueRoom) return;
        int i = slotFor(block.samples);
        if (i < 0) return;
        Slot& s = wave.slots[i];
        unprepare(s);
        s.header = WAVEHDR{};
        s.header.lpData = reinterpret_cast<LPSTR>(block.samples);
        s.header.dwBufferLength = static_cast<DWORD>(block.sampleCount > 0 ? block.sampleCount : 0) * sizeof(int16_t);
        s.queued = true;
        wave.order[(wave.head + wave.count) % kQueueRoom] = i;
        ++wave.count;
        if (wave.device != nullptr) {
            waveOutPrepareHeader(wave.device, &s.header, sizeof s.header);
            waveOutWrite(wave.device, &s.header, sizeof s.header);
        }
    }
    if (wave.muted) SetEvent(wave.wake);
}

void platformWaveStart() {
    std::unique_lock<std::mutex> guard(wave.lock);
    if (!wave.open || wave.noticer.joinable()) return;
    if (wave.device != nullptr) waveOutRestart(wave.device);
    wave.noticer = std::thread(deliverNotices);
}

void platformWaveReset() {
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (!wave.open) return;
    }
    stopNoticer();
    {
        std::lock_guard<std::mutex> guard(wave.lock);
        if (wave.device != nullptr) {
            waveOutReset(wave.device);  // every queued block comes back marked done
            waveOutPause(wave.device);  // what is written now waits for the next start
        }
    }
    // The returned blocks get their notices here, like played ones.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(wave.lock);
            if (wave.count == 0) break;
            Slot& s = wave.slots[wave.order[wave.head]];
            s.queued = false;
            wave.head = (wave.head + 1) % kQueueRoom;
            --wave.count;
        }
        sendNotice();
    }
}

void platformWaveClose() {
    stopNoticer();
    std::lock_guard<std::mutex> guard(wave.lock);
    if (!wave.open) return;
    if (wave.device != nullptr) {
        waveOutReset(wave.device);
        for (Slot& s : wave.slots) unprepare(s);
        waveOutClose(wave.device);
        wave.device = nullptr;
    }
    wave.open = false;
    wave.count = 0;
    wave.blockDone = nullptr;
    wave.user = nullptr;
}

}  // namespace bd
