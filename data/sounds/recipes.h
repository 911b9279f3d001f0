// The game's fourteen sound effects, synthesised from fixed recipes: 11025 samples a second,
// mono, 16-bit, each peak at most kSoundPeak so that three sounds mixed together (the first
// at half strength) always stay inside the 16-bit range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bd::sounds {

inline constexpr int kSoundRate = 11025;
inline constexpr int kSoundPeak = 13000;

struct SoundRecipe {
    const char* name;  // the file's name without ".wav"
    std::vector<int16_t> (*make)();
};

// The recipes in sound-id order (ids 1 to 14).
const SoundRecipe* soundRecipes(size_t& count);

// A canonical WAVE file: 44-byte header ("data" at offset 36) followed by the samples.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples);

}  // namespace bd::sounds
