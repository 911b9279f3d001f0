// The player's files as one file: any bytes are read or refused, and an archive that reads
// writes back to the same bytes; every name in it is one of the player's files or a level of his
// in levels/ (never a path out of the folder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/player_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<bd::ArchivedFile> files;
    std::string error;
    if (!bd::readPlayerArchive(data, size, files, error)) {
        if (error.empty() || !files.empty()) std::abort();
        return 0;
    }
    for (const bd::ArchivedFile& f : files)
        if (!bd::isArchivedName(f.name) && !(f.name.compare(0, 7, "levels/") == 0 && bd::isLevelFileName(f.name.substr(7))))
            std::abort();
    const std::string again = bd::writePlayerArchive(files);
    if (again.size() != size || again.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
    return 0;
}
