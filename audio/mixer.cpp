#include "audio/mixer.h"

#include <cstring>

#include "world/state.h"

namespace bd {

Mixer globalMixer;

namespace {

// The sound a channel plays, or nullptr when the channel is free (or names no loaded sound).
const SoundSlot* channelSound(const MixerChannel& channel, const SoundBank& bank) {
    int32_t id = channel.sound.load(std::memory_order_acquire);
    if (id <= 0 || id >= kSoundSlots) return nullptr;
    return &bank.slots[id];
}

int16_t saturate(int32_t sum) {
    if (sum > INT16_MAX) return INT16_MAX;
    if (sum < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(sum);
}

// How many samples of the channel's sound go into this block (0..2048), advancing or freeing
// the channel as the block uses them.
int32_t takeSamples(MixerChannel& channel, const SoundSlot& slot, const int16_t*& source) {
    int32_t remaining = slot.sampleCount - channel.position;
    source = slot.samples != nullptr && remaining > 0 ? slot.samples + channel.position : nullptr;
    if (source != nullptr && remaining >= kBlockSamples) {
        channel.position += kBlockSamples;
        return kBlockSamples;
    }
    channel.sound.store(0, std::memory_order_release);
    return source != nullptr ? remaining : 0;
}

}  // namespace

void resetMixer(Mixer& mixer) {
    for (MixerChannel& channel : mixer.channels) {
        channel.position = 0;
        channel.repeats = 0;
        channel.sound.store(0, std::memory_order_release);
    }
}

void playSound(Mixer& mixer, int32_t id) {
    if (id <= 0 || id >= kSoundSlots) return;
    for (MixerChannel& channel : mixer.channels) {
        if (channel.sound.load(std::memory_order_acquire) != 0) continue;
        channel.position = 0;
        channel.repeats = 0;
        channel.sound.store(id, std::memory_order_release);
        return;
    }
}

void mixBlock(Mixer& mixer, const SoundBank& bank, int16_t* out) {
    // Channel 0 at half amplitude (an arithmetic shift rounds towards minus infinity) writes
    // the whole block; silence where it has nothing.
    MixerChannel& first = mixer.channels[0];
    int32_t used = 0;
    if (const SoundSlot* slot = channelSound(first, bank)) {
        const int16_t* source = nullptr;
        used = takeSamples(first, *slot, source);
        for (int32_t i = 0; i < used; ++i) out[i] = static_cast<int16_t>(source[i] >> 1);
    }
    std::memset(out + used, 0, static_cast<size_t>(kBlockSamples - used) * sizeof(int16_t));

    // Channels 1 and 2 at full amplitude on top.
    for (int c = 1; c < kMixerChannels; ++c) {
        MixerChannel& channel = mixer.channels[c];
        const SoundSlot* slot = channelSound(channel, bank);
        if (slot == nullptr) continue;
        const int16_t* source = nullptr;
        int32_t count = takeSamples(channel, *slot, source);
        for (int32_t i = 0; i < count; ++i) out[i] = saturate(int32_t{out[i]} + int32_t{source[i]});
    }
}

namespace {
std::atomic<int32_t> outputVolume{256};
}  // namespace

void setOutputVolume(int32_t volume256) {
    outputVolume.store(volume256 < 0 ? 0 : volume256 > 256 ? 256 : volume256, std::memory_order_relaxed);
}

void mixGlobalBlock(int16_t* out) {
    mixBlock(globalMixer, globalSoundBank, out);
    const int32_t v = outputVolume.load(std::memory_order_relaxed);
    if (v >= 256) return;
    for (int i = 0; i < kBlockSamples; ++i) out[i] = static_cast<int16_t>(out[i] * v / 256);
}

void playRequestedSounds(const SoundRequests& requests) {
    int32_t count = requests.count;
    if (count > kMaxSoundRequests) count = kMaxSoundRequests;
    for (int32_t i = 0; i < count; ++i) playSound(globalMixer, requests.ids[i]);
}

}  // namespace bd
