// The game's fourteen sound effects, read from the data folder once at start-up and kept in
// memory as they are in the files, so that the mixer only copies and adds samples.
#pragma once

#include <cstdint>

#include "world/sounds.h"

namespace bd {

struct SoundSlot {
    int32_t sampleCount;  // 16-bit mono samples held; 0 while the slot is empty
    int16_t* samples;     // owned by the slot; nullptr while empty
    const char* name;     // the file's name without folder and ".wav"
};

struct SoundBank {
    SoundSlot slots[kSoundSlots];
};

// A bank with the fixed names and every slot empty.
SoundBank makeSoundBank();

// The one bank the game plays from; read-only once the wave output is open.
extern SoundBank globalSoundBank;

// The longest sound the bank takes: our sounds last well under two seconds.
inline constexpr int32_t kMaxSoundSeconds = 10;
inline constexpr int32_t kMaxSoundSamples = kMaxSoundSeconds * 11025;

// Reads the WAV file at `path` into the slot. The file must have the canonical 44-byte header:
// "data" at offset 36, then a little-endian int32 byte length that is above 0 and even. The
// format chunk is not examined: the bytes are played as mono 16-bit samples whatever the file
// says. The samples are as many as the length says, but no more than the file holds (a last odd
// byte makes a sample with high byte 0) nor than kMaxSoundSamples; a file holding none is
// refused. Returns 1 when the slot was filled, else 0 with the slot empty (also when the memory
// cannot be had).
int loadWavFile(SoundSlot& slot, const char* path);

// loadWavFile on `folder` + the slot's name + ".wav"; `folder` ends in '/'.
int loadWavFrom(SoundSlot& slot, const char* folder);

// loadWavFile on the game's data folder + the slot's name + ".wav".
int loadWav(SoundSlot& slot);

// Loads slots 1 to 14 in order from `folder` (ending in '/'); the first failure stops it and
// returns 0 (slots loaded before stay loaded). Slot 0 is never touched.
int loadSoundBankFrom(SoundBank& bank, const char* folder);

// The same from the game's data folder, into `bank` or into the global bank.
int loadSoundBank(SoundBank& bank);
int loadSoundBank();

// Gives back the memory of every slot and leaves them empty (for tests and tools; the game
// keeps its sounds for the whole run).
void releaseSoundBank(SoundBank& bank);

}  // namespace bd
