// Carrying a player's progress over into the per-user folder.
//
// Earlier versions kept LevelInfo.dat in the data folder itself. Once the game is installed for
// everybody that folder is read-only and shared, so progress now lives in the per-user folder;
// whatever a player had reached in a data folder they could write to must come along.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#define BD_ACCESS_WRITE(path) (_access(path, 2) == 0)
#else
#include <unistd.h>
#define BD_ACCESS_WRITE(path) (access(path, W_OK) == 0)
#endif

#include "game/progress.h"
#include "world/datafolder.h"
#include "world/data_file.h"
#include "world/safe_file.h"

namespace bd {

namespace {

constexpr char kProgressName[] = "LevelInfo.dat";

bool exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

bool sameFolder(const char* a, const char* b) {
    struct stat sa {}, sb {};
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return std::strcmp(a, b) == 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The level a progress file in `folder` holds, its bytes in `bytes`; 0 when there is none
// worth carrying (no file, damaged, or level 0).
int32_t progressIn(const char* folder, uint8_t bytes[kProgressBytes]) {
    char path[kPathMax];
    if (std::snprintf(path, sizeof path, "%s%s", folder, kProgressName) >= static_cast<int>(sizeof path)) return 0;
    FILE* f = openDataFile(path);  // a FIFO there cannot hang the start
    if (f == nullptr) return 0;
    size_t got = std::fread(bytes, 1, kProgressBytes, f);
    std::fclose(f);
    return decodeProgress(bytes, static_cast<int32_t>(got));
}

}  // namespace

int carryOverProgress(const char* userPath) {
    // Once the per-user file exists it is the player's progress, even when it says less.
    if (exists(userPath)) return 0;
    char userFolder[kPathMax];
    getUserFolder(userFolder);

    char sources[2][kPathMax];
    getDataFolder(sources[0]);
    getEarlierDataFolder(sources[1]);
    uint8_t best[kProgressBytes];
    int32_t bestLevel = 0;
    for (const char* folder : sources) {
        // A read-only data folder was never written by the game: it holds nobody's progress.
        if (folder[0] == '\0' || !BD_ACCESS_WRITE(folder) || sameFolder(folder, userFolder)) continue;
        uint8_t bytes[kProgressBytes];
        int32_t level = progressIn(folder, bytes);
        if (level > bestLevel) {
            bestLevel = level;
            std::memcpy(best, bytes, sizeof best);
        }
    }
    // The file as it was, byte for byte; the old one stays where it is.
    return bestLevel > 0 && writeFileSafely(userPath, best, sizeof best);
}

}  // namespace bd
