#include "game/progress.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "game/language.h"
#include "world/data_file.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/safe_file.h"

namespace bd {

namespace {

// A 32-bit linear congruential generator; the high bits are the better ones.
uint32_t randomState = 1;

constexpr char kProgressName[] = "LevelInfo.dat";

uint32_t wordAt(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

void putWord(uint8_t* b, uint32_t w) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(w >> (8 * i));
}

// path + suffix into out (kPathMax bytes); 0 when it does not fit.
int withSuffix(char* out, const char* path, const char* suffix) {
    size_t lp = std::strlen(path), ls = std::strlen(suffix);
    if (lp + ls + 1 > static_cast<size_t>(kPathMax)) return 0;
    std::memcpy(out, path, lp);
    std::memcpy(out + lp, suffix, ls + 1);
    return 1;
}

int failWith(char* why, size_t room, const char* path, int error) {
    if (why != nullptr && room > 0)
        std::snprintf(why, room, "%s", utf8Format(tr("cannot save the progress to %s: %s"), path, writeErrorText(error)).c_str());
    return 0;
}

// Writes the bytes to `path` through the safe writer. 1, or 0 with the reason in why.
int writeWhole(const char* path, const uint8_t* bytes, size_t size, char* why, size_t room) {
    WriteFailure failure;
    if (writeFileSafely(path, bytes, size, &failure)) return 1;
    if (why != nullptr && room > 0)
        std::snprintf(why, room, "%s",
                      utf8Format(tr("cannot save the progress to %s: %s"), path, writeFailureText(failure).c_str()).c_str());
    return 0;
}

// Damaged: a regular file that does not add up. Other: something we cannot read or that is no
// file (a folder, a FIFO): left alone.
enum class Stored { Absent, Good, Damaged, Other };

// What stands at `path` now; the bytes of a good file in `bytes`.
Stored readStored(const char* path, uint8_t bytes[kProgressBytes]) {
    FileProblem problem = FileProblem::None;
    std::FILE* f = openDataFile(path, &problem);
    if (f == nullptr) return problem == FileProblem::Missing ? Stored::Absent : Stored::Other;
    size_t got = std::fread(bytes, 1, kProgressBytes, f);
    std::fclose(f);
    int32_t level = 0;
    return progressAcceptable(bytes, static_cast<int32_t>(got), level) ? Stored::Good : Stored::Damaged;
}

}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int32_t nextRandom() {
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}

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

int progressAcceptable(const uint8_t* bytes, int32_t size, int32_t& level) {
    level = 0;
    if (size < kProgressBytes) return 0;
    uint32_t bits = 0;
    uint32_t sum = 0;
    uint32_t any = 0;
    for (int i = 0; i < kProgressWords - 1; ++i) {
        uint32_t word = wordAt(bytes + 4 * i);
        // Every word the game writes is a value 0..32767 of the random source, and only words
        // 0..15 carry the level: anything else (the zeros a power cut can leave) is no record.
        if ((word & ~kProgressRandomMask) != 0 || (i >= 16 && (word & kProgressCarrierBit) != 0)) return 0;
        if (i < 16 && (word & kProgressCarrierBit) != 0) bits |= 1u << i;
        any |= word;
        sum += word;
    }
    if (any == 0) return 0;
    if (wordAt(bytes + 4 * (kProgressWords - 1)) != sum * kProgressMultiplier || bits >= 52) return 0;
    level = static_cast<int32_t>(bits);
    return 1;
}

int32_t decodeProgress(const uint8_t* bytes, int32_t size) {
    int32_t level = 0;
    return progressAcceptable(bytes, size, level) ? level : 0;
}

int saveProgressTo(const char* path, int32_t level, char* why, size_t room) {
    if (why != nullptr && room > 0) why[0] = '\0';
    char backup[kPathMax], damaged[kPathMax];
    if (!withSuffix(backup, path, kProgressBackupSuffix) || !withSuffix(damaged, path, kProgressDamagedSuffix))
        return failWith(why, room, path, ENAMETOOLONG);

    // What the save replaces is kept: good progress as the backup, a damaged file beside it.
    uint8_t old[kProgressBytes];
    switch (readStored(path, old)) {
        case Stored::Absent:
        case Stored::Other:  // the write below says what is in the way
            break;
        case Stored::Good:
            // A backup that cannot be written does not stop the save itself.
            writeWhole(backup, old, sizeof old, nullptr, 0);
            break;
        case Stored::Damaged:
            replaceFile(path, damaged);
            break;
    }
    uint8_t bytes[kProgressBytes];
    encodeProgress(level, bytes);
    return writeWhole(path, bytes, sizeof bytes, why, room);
}

int32_t loadProgressFrom(const char* path) {
    // A save that was killed midway left its temporary files; the real ones are untouched.
    removeStaleTemporaries(path);
    char backup[kPathMax];
    if (!withSuffix(backup, path, kProgressBackupSuffix)) backup[0] = '\0';
    if (backup[0] != '\0') removeStaleTemporaries(backup);

    uint8_t bytes[kProgressBytes];
    int32_t level = 0;
    if (readStored(path, bytes) == Stored::Good && progressAcceptable(bytes, kProgressBytes, level)) return level;
    // The file is gone or damaged: the progress before the last save is still there.
    if (backup[0] != '\0' && readStored(backup, bytes) == Stored::Good && progressAcceptable(bytes, kProgressBytes, level))
        return level;
    return 0;
}

int saveProgress(int32_t level, char* why, size_t room) {
    char path[kPathMax];
    if (!userFilePath(path, kProgressName)) {
        if (why != nullptr && room > 0) std::snprintf(why, room, "%s", utf8Of(tr("cannot save the progress: no folder of the player's own")).c_str());
        return 0;
    }
    return saveProgressTo(path, level, why, room);
}

int32_t loadProgress() {
    char path[kPathMax];
    // A set of the player's own starts from nothing: never from the main set's progress.
    const bool ownSet = playerFilesSubfolder()[0] != '\0';
    if (!userFilePath(path, kProgressName)) return !ownSet && dataFilePath(path, kProgressName) ? loadProgressFrom(path) : 0;
    if (!ownSet) carryOverProgress(path);
    return loadProgressFrom(path);
}

}  // namespace bd
