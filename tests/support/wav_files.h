// WAV files for the audio tests, written into a folder of the build tree (header only: the
// tests that use it define BD_BINARY_DIR).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "tests/support/temp_dir.h"

namespace bd::testing {

inline void putInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The bytes of a WAV file with the canonical 44-byte header (a 16-byte format chunk, "data" at
// 36), mono 16-bit 11025 Hz, holding `samples`.
inline std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b(44);
    auto tag = [&](size_t at, const char* t) { std::copy(t, t + 4, b.begin() + static_cast<long>(at)); };
    auto put16 = [&](size_t at, int v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    int32_t dataBytes = static_cast<int32_t>(samples.size() * 2);
    tag(0, "RIFF");
    putInt32(b, 4, 36 + dataBytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    putInt32(b, 16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    putInt32(b, 24, 11025);
    putInt32(b, 28, 22050);
    put16(32, 2);   // block alignment
    put16(34, 16);  // bits per sample
    tag(36, "data");
    putInt32(b, 40, dataBytes);
    for (int16_t s : samples) {
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s)));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return b;
}

// A fresh empty folder (ending in '/') in a temporary folder of this test program's own, which
// goes when the program ends.
inline std::string freshFolder(const std::string& name) {
    static const bd::test::TempDir program("audio");
    std::filesystem::path dir = program.path / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The test sounds: id k holds soundLength(k) samples, sample i being soundSample(k, i).
inline int32_t soundLength(int id) { return 1000 * id + 3; }
inline int16_t soundSample(int id, int32_t i) { return static_cast<int16_t>(id * 1000 + i % 997 - 498); }

inline std::vector<int16_t> soundSamples(int id) {
    std::vector<int16_t> samples(static_cast<size_t>(soundLength(id)));
    for (int32_t i = 0; i < soundLength(id); ++i) samples[static_cast<size_t>(i)] = soundSample(id, i);
    return samples;
}

// Writes the fourteen sound files into `folder`, leaving out the ids in `skip`.
inline void writeSoundFiles(const std::string& folder, const std::vector<int>& skip = {}) {
    SoundBank names = makeSoundBank();
    for (int id = 1; id < kSoundSlots; ++id) {
        if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
        writeFile(folder + names.slots[id].name + ".wav", wavBytes(soundSamples(id)));
    }
}

// A data root whose "Barrowdeep/" folder holds the fourteen sounds; returns the root.
inline std::string soundDataRoot(const std::string& name, const std::vector<int>& skip = {}) {
    std::string root = freshFolder(name);
    std::filesystem::create_directories(root + "Barrowdeep");
    writeSoundFiles(root + "Barrowdeep/", skip);
    return root;
}

}  // namespace bd::testing
