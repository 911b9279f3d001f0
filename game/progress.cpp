#include "game/progress.h"

#include <cstdio>
#include <cstring>

#include "world/datafolder.h"
#include "world/file_io.h"

namespace bd {

namespace {

// A 32-bit linear congruential generator; the high bits are the better ones.
uint32_t randomState = 1;

int32_t writeLimit = -1;

constexpr char kProgressName[] = "LevelInfo.dat";
constexpr char kNewSuffix[] = ".new";

uint32_t wordAt(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

void putWord(uint8_t* b, uint32_t w) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(w >> (8 * i));
}

}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int32_t nextRandom() {
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}

void setProgressWriteLimitForTests(int32_t bytes) { writeLimit = bytes; }

void encodeProgress(int32_t level, uint8_t out[kProgressBytes]) {
    uint32_t sum = 0;
    for (int i = 0; i < kProgressWords - 1; ++i) {
        uint32_t word = static_cast<uint32_t>(nextRandom()) & ~kProgressCarrierBit;
        if (i < 16 && (static_cast<uint32_t>(level) >> i & 1u) != 0) word |= kProgressCarrierBit;
        sum += word;
        putWord(out + 4 * i, word);
    }
    putWord(out + 4 * (kProgressWords - 1), sum * kProgressMultiplier);
}

int32_t decodeProgress(const uint8_t* bytes, int32_t size) {
    if (size < kProgressBytes) return 0;
    uint32_t level = 0;
    uint32_t sum = 0;
    for (int i = 0; i < kProgressWords - 1; ++i) {
        uint32_t word = wordAt(bytes + 4 * i);
        if (i < 16 && (word & kProgressCarrierBit) != 0) level |= 1u << i;
        sum += word;
    }
    if (wordAt(bytes + 4 * (kProgressWords - 1)) != sum * kProgressMultiplier) return 0;
    return level < 52 ? static_cast<int32_t>(level) : 0;
}

void saveProgressTo(const char* path, int32_t level) {
    uint8_t bytes[kProgressBytes];
    encodeProgress(level, bytes);
    char newPath[kPathMax];
    size_t len = std::strlen(path);
    if (len + sizeof kNewSuffix > sizeof newPath) return;
    std::memcpy(newPath, path, len);
    std::memcpy(newPath + len, kNewSuffix, sizeof kNewSuffix);

    FILE* f = openFile(newPath, "wb");
    if (f == nullptr) return;
    size_t want = sizeof bytes;
    if (writeLimit >= 0 && static_cast<size_t>(writeLimit) < want) {
        // The program "dies" here: part of the new file is written, the old one is untouched.
        std::fwrite(bytes, 1, static_cast<size_t>(writeLimit), f);
        std::fclose(f);
        return;
    }
    size_t put = std::fwrite(bytes, 1, want, f);
    int flushed = std::fflush(f);
    int closed = std::fclose(f);
    if (put != want || flushed != 0 || closed != 0) {
        removeFile(newPath);
        return;
    }
    // Only a complete new file replaces the old one.
    if (!replaceFile(newPath, path)) removeFile(newPath);
}

int32_t loadProgressFrom(const char* path) {
    FILE* f = openFile(path, "rb");
    if (f == nullptr) return 0;
    uint8_t bytes[kProgressBytes];
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    return decodeProgress(bytes, static_cast<int32_t>(got));
}

void saveProgress(int32_t level) {
    char path[kPathMax];
    if (!userFilePath(path, kProgressName)) return;
    saveProgressTo(path, level);
}

int32_t loadProgress() {
    char path[kPathMax];
    if (!userFilePath(path, kProgressName)) return dataFilePath(path, kProgressName) ? loadProgressFrom(path) : 0;
    carryOverProgress(path);
    return loadProgressFrom(path);
}

}  // namespace bd
