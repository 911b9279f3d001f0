#include "audio/sound_bank.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/data_file.h"
#include "world/datafolder.h"

namespace bd {

namespace {

// The file names of the sounds, by id.
constexpr const char* kSoundNames[kSoundSlots] = {
    "Silence", "EXPLOSE", "DOOREND", "ENFLAM",  "BALLBOX", "INFIRE", "SERRURE", "SWITCH",
    "WATER",   "GRILLE",  "GRILLEC", "VITRAIL", "BIPKBD",  "TELEP",  "SWORD",
};

constexpr long kTagOffset = 36;  // "data", then the byte length, then the samples at 44

void emptySlot(SoundSlot& slot) {
    std::free(slot.samples);
    slot.samples = nullptr;
    slot.sampleCount = 0;
}

int32_t readInt32LE(const unsigned char* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Reads the sample data of an open file of `fileBytes` bytes. The count is the length field's,
// bounded by what the file holds (a last odd byte is a sample of its own) and by kMaxSoundSeconds:
// a small file claiming gigabytes would otherwise take the memory and hold a mixer channel for
// a day.
int readSamples(SoundSlot& slot, std::FILE* file, long fileBytes) {
    unsigned char head[8];
    if (std::fseek(file, kTagOffset, SEEK_SET) != 0) return 0;
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return 0;
    if (std::memcmp(head, "data", 4) != 0) return 0;
    int32_t length = readInt32LE(head + 4);
    if (length <= 0 || length % 2 != 0) return 0;

    const long present = fileBytes - (kTagOffset + 8);
    int32_t count = length / 2;
    if (present < 2L * count) count = static_cast<int32_t>((present + 1) / 2);
    if (count > kMaxSoundSamples) count = kMaxSoundSamples;
    if (count <= 0) return 0;  // the file holds none of the samples it claims
    // Zeroed memory: the high byte of a last odd byte plays as 0.
    auto* samples = static_cast<int16_t*>(std::calloc(static_cast<size_t>(count), sizeof(int16_t)));
    if (samples == nullptr) return 0;
    size_t got = std::fread(samples, 1, static_cast<size_t>(count) * 2, file);
    (void)got;
    if constexpr (std::endian::native == std::endian::big) {
        for (int32_t i = 0; i < count; ++i) {
            auto u = static_cast<uint16_t>(samples[i]);
            samples[i] = static_cast<int16_t>(static_cast<uint16_t>(u << 8 | u >> 8));
        }
    }
    slot.samples = samples;
    slot.sampleCount = count;
    return 1;
}

}  // namespace

SoundBank globalSoundBank = makeSoundBank();

SoundBank makeSoundBank() {
    SoundBank bank{};
    for (int id = 0; id < kSoundSlots; ++id) bank.slots[id] = SoundSlot{0, nullptr, kSoundNames[id]};
    return bank;
}

int loadWavFile(SoundSlot& slot, const char* path) {
    emptySlot(slot);
    std::FILE* file = openDataFile(path);
    if (file == nullptr) return 0;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    int ok = size >= 0 && readSamples(slot, file, size);
    std::fclose(file);
    return ok;
}

int loadWavFrom(SoundSlot& slot, const char* folder) {
    char path[kPathMax];
    if (slot.name == nullptr ||
        std::snprintf(path, sizeof path, "%s%s.wav", folder, slot.name) >= static_cast<int>(sizeof path)) {
        emptySlot(slot);
        return 0;
    }
    return loadWavFile(slot, path);
}

int loadWav(SoundSlot& slot) {
    char folder[kPathMax];
    char fileName[kPathMax];
    char path[kPathMax];
    getDataFolder(folder);  // empty (and a quit request) when there is no data folder
    if (folder[0] == '\0' || slot.name == nullptr ||
        std::snprintf(fileName, sizeof fileName, "%s.wav", slot.name) >= static_cast<int>(sizeof fileName) ||
        !dataFilePath(path, fileName)) {
        emptySlot(slot);
        return 0;
    }
    return loadWavFile(slot, path);
}

int loadSoundBankFrom(SoundBank& bank, const char* folder) {
    for (int id = 1; id < kSoundSlots; ++id)
        if (!loadWavFrom(bank.slots[id], folder)) return 0;
    return 1;
}

int loadSoundBank(SoundBank& bank) {
    for (int id = 1; id < kSoundSlots; ++id)
        if (!loadWav(bank.slots[id])) return 0;
    return 1;
}

int loadSoundBank() { return loadSoundBank(globalSoundBank); }

void releaseSoundBank(SoundBank& bank) {
    for (SoundSlot& slot : bank.slots) emptySlot(slot);
}

}  // namespace bd
