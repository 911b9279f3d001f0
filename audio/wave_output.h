// The wave output: two blocks of 2048 samples always queued on the device; each time the
// device has played one, it is refilled by the fill operation (the mixer) and queued again.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/mixer.h"
#include "platform/api/platform.h"

namespace bd {

using WaveFill = void (*)(int16_t* out);  // fills 2048 samples

inline constexpr int kWaveBlocks = 2;

struct WaveOutput {
    WaveBlock headers[kWaveBlocks];  // what was last written to the device for each block
    int16_t* blocks[kWaveBlocks];    // the two output blocks (into blockData)
    int32_t isOpen;                  // 1 between a successful openWaveOut and closeWaveOut
    int32_t blockBytes;              // 4096
    int32_t nextBlock;               // the block to be refilled and queued next: 0, 1, 0, 1, ...
    std::atomic<WaveFill> fill;      // the mixer while the output runs; none once closing began
    int16_t blockData[kWaveBlocks][kBlockSamples];
};

// The game's output, playing the global mixer.
extern WaveOutput globalWaveOutput;

// Opens the device and queues two blocks filled by `fill` (on the calling thread), then starts
// playing. Returns 1, or 0 when the device cannot be opened.
int openWaveOut(WaveOutput& output, WaveFill fill);

// Refills block `nextBlock` (when a fill operation is set), writes it to the device and turns to
// the other block.
void queueBlock(WaveOutput& output);

// The device's notice that a block has been played (`user` is the WaveOutput): the block is
// refilled and queued again, unless closing has begun.
void waveBlockDone(void* user);

// Stops mixing and queueing, stops the device, and closes it. A second call does nothing.
void closeWaveOut(WaveOutput& output);

// Loads the sound bank, frees the channels and opens the output with the mixer as its fill
// operation. Returns 1 when the bank is loaded and the device is playing, else 0.
int initAudio();

// 1 when the last initAudio failed because no wave output could be opened (the sounds were
// fine): the desktop shell then suggests playing muted.
int audioDeviceFailed();

// closeWaveOut on the game's output; safe to call twice.
void shutdownAudio();

}  // namespace bd
