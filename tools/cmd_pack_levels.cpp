// pack-levels: the level sources of a folder into the level file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

// Packs the level sources of the --dir folder in memory and writes the result to --out only once
// packing has succeeded, so a bad source leaves an existing output file untouched. The two options
// may come in either order, and a repeated one takes its last value.
int runPackLevels(int argc, char** argv) {
    const char* dir = nullptr;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else
            return bd::tool::fail("pack-levels: unexpected argument '%s' (pack-levels --dir DIR --out FILE)", argv[i]);
    }
    if (dir == nullptr || outPath == nullptr) return bd::tool::fail("pack-levels: needs --dir DIR and --out FILE");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!bd::packLevelFolder(dir, bytes, error)) {
        // The packer's message goes out as it is, without the command's prefix.
        bd::tool::sayError(error);
        return 1;
    }
    return bd::tool::writeWholeFile("pack-levels", outPath, bytes.data(), bytes.size());
}

bd::tool::ToolCommand packLevels{"pack-levels", "pack-levels --dir DIR --out FILE   level sources into MapData.dat",
                                 runPackLevels};

}  // namespace
