// The player's files as one file: any bytes are read or refused, and an archive that reads
// writes back to the same bytes.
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
    const std::string again = bd::writePlayerArchive(files);
    if (again.size() != size || again.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
    return 0;
}
