// The three-channel mixer: game rules start sounds on free channels, and the wave output's
// thread mixes the playing channels into blocks of 2048 mono 16-bit samples at 11025 Hz.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/sound_bank.h"

namespace bd {

struct SoundRequests;

inline constexpr int kMixerChannels = 3;
inline constexpr int kBlockSamples = 2048;  // one block lasts 2048 / 11025 s, about 186 ms
inline constexpr int kSampleRate = 11025;

// A channel is handed between the threads whole: playSound writes `position` and `repeats`
// before it publishes `sound` (release), and mixBlock reads `sound` (acquire) before it looks
// at anything else, so it never sees a new sound with the position of the one before. Only the
// side that finds a channel busy touches its position; freeing it (release) hands it back.
struct MixerChannel {
    std::atomic<int32_t> sound;  // sound id being played; 0 when the channel is free
    int32_t position;            // index of the next sample of that sound to be mixed
    int32_t repeats;             // how many more times the sound starts again; always 0
};

struct Mixer {
    MixerChannel channels[kMixerChannels];
};

// The mixer the game plays through.
extern Mixer globalMixer;

// Every channel free, at position 0.
void resetMixer(Mixer& mixer);

// Starts sound `id` (1..14) on the first free channel of 0, 1, 2. With all three busy the
// request is dropped: a playing sound is never interrupted. Ids outside 1..14 are ignored.
// Called from one thread only (the game's main thread).
void playSound(Mixer& mixer, int32_t id);

// Fills `out` (2048 samples) from the playing channels. Channel 0 is written at half amplitude
// over the whole block (which clears it), channels 1 and 2 are added at full amplitude; a sum
// beyond the 16-bit range is held at its limit. A sound ends, and frees its channel, in the
// first block in which fewer than 2048 of its samples remain.
void mixBlock(Mixer& mixer, const SoundBank& bank, int16_t* out);

// mixBlock on the global mixer and sound bank: the wave output's fill operation, at the
// player's volume.
void mixGlobalBlock(int16_t* out);

// The player's volume for mixGlobalBlock: 0 (silent) to 256 (as mixed, the start). Safe from
// any thread; the next block mixed takes it.
void setOutputVolume(int32_t volume256);

// Hands a frame's sound requests to the global mixer, in the order they were made.
void playRequestedSounds(const SoundRequests& requests);

}  // namespace bd
