// A sound file: loaded or refused; a loaded one holds no more samples than the file and the
// bound allow, and plays through the mixer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bd::SoundSlot slot{0, nullptr, "fuzz"};
    if (bd::loadWavFile(slot, bd::fuzz::asFile(data, size))) {
        if (slot.sampleCount <= 0 || slot.sampleCount > bd::kMaxSoundSamples ||
            static_cast<size_t>(slot.sampleCount) > size / 2 + 1)
            std::abort();
        int16_t block[bd::kBlockSamples];
        bd::globalSoundBank.slots[1] = slot;
        bd::resetMixer(bd::globalMixer);
        bd::playSound(bd::globalMixer, 1);
        for (int i = 0; i < 3; ++i) bd::mixGlobalBlock(block);
        bd::globalSoundBank.slots[1] = bd::SoundSlot{0, nullptr, "EXPLOSE"};
        bd::resetMixer(bd::globalMixer);
    }
    bd::SoundBank one{};
    one.slots[0] = slot;
    bd::releaseSoundBank(one);
    return 0;
}
