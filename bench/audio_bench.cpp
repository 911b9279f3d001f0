// The mixer runs on the wave output's thread once per block (every 186 ms); this measures one
// block with all three channels busy.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/mixer.h"
#include "audio/sound_bank.h"

namespace {

void mixThreeBusyChannels(benchmark::State& state) {
    using namespace bd;
    constexpr int32_t kLength = 64 * kBlockSamples;
    std::vector<int16_t> sound(kLength);
    for (int32_t i = 0; i < kLength; ++i) sound[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7919) % 50000 - 25000);
    SoundBank bank = makeSoundBank();
    for (int id = 1; id <= 3; ++id) bank.slots[id] = SoundSlot{kLength, sound.data(), bank.slots[id].name};
    Mixer mixer;
    resetMixer(mixer);
    std::vector<int16_t> out(kBlockSamples);
    for (auto _ : state) {
        if (mixer.channels[2].sound.load(std::memory_order_relaxed) == 0) {
            state.PauseTiming();
            resetMixer(mixer);
            for (int id = 1; id <= 3; ++id) playSound(mixer, id);
            state.ResumeTiming();
        }
        mixBlock(mixer, bank, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockSamples);
}
BENCHMARK(mixThreeBusyChannels);

}  // namespace
