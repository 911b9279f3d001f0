#include "audio/wave_output.h"

namespace bd {

WaveOutput globalWaveOutput;

namespace {
int deviceFailed = 0;
}  // namespace

int openWaveOut(WaveOutput& output, WaveFill fill) {
    output.fill.store(fill, std::memory_order_release);
    output.blockBytes = kBlockSamples * static_cast<int32_t>(sizeof(int16_t));
    output.isOpen = 0;
    output.nextBlock = 0;
    if (!platformWaveOpen(waveBlockDone, &output)) return 0;
    for (int i = 0; i < kWaveBlocks; ++i) {
        output.blocks[i] = output.blockData[i];
        output.headers[i] = WaveBlock{nullptr, 0};
    }
    output.nextBlock = 0;
    // Both blocks are queued before the device starts, so no notice can overtake the second.
    queueBlock(output);
    queueBlock(output);
    output.isOpen = 1;
    platformWaveStart();
    return 1;
}

void queueBlock(WaveOutput& output) {
    int32_t n = output.nextBlock;
    if (WaveFill fill = output.fill.load(std::memory_order_acquire)) fill(output.blocks[n]);
    output.headers[n] = WaveBlock{output.blocks[n], output.blockBytes / static_cast<int32_t>(sizeof(int16_t))};
    platformWaveWrite(output.headers[n]);
    output.nextBlock = 1 - n;
}

void waveBlockDone(void* user) {
    if (user == nullptr) return;
    auto& output = *static_cast<WaveOutput*>(user);
    // Once closing has begun (the fill operation is gone) a returned block is neither mixed
    // nor queued again.
    if (output.fill.load(std::memory_order_acquire) == nullptr) return;
    queueBlock(output);
}

void closeWaveOut(WaveOutput& output) {
    if (!output.isOpen) return;
    output.fill.store(nullptr, std::memory_order_release);
    platformWaveReset();  // waits out a notice in progress; every later one sees no fill
    platformWaveClose();
    output.isOpen = 0;
}

int initAudio() {
    deviceFailed = 0;
    if (!loadSoundBank()) return 0;
    resetMixer(globalMixer);
    if (openWaveOut(globalWaveOutput, mixGlobalBlock)) return 1;
    deviceFailed = 1;
    return 0;
}

int audioDeviceFailed() { return deviceFailed; }

void shutdownAudio() { closeWaveOut(globalWaveOutput); }

}  // namespace bd
