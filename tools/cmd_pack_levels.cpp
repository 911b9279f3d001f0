// pack-levels: the level sources of a folder into the level file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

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
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Written beside the target and renamed over it, so a failed build never leaves half a file.
    const std::string temp = std::string(outPath) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return bd::tool::fail("pack-levels: cannot write %s", temp.c_str());
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int closed = std::fclose(f);
    if (written != bytes.size() || closed != 0 || std::rename(temp.c_str(), outPath) != 0) {
        std::remove(temp.c_str());
        return bd::tool::fail("pack-levels: cannot write %s", outPath);
    }
    return 0;
}

bd::tool::ToolCommand packLevels{"pack-levels", "pack-levels --dir DIR --out FILE   level sources into MapData.dat",
                                 runPackLevels};

}  // namespace
