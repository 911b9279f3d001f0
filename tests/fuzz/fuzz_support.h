// What the fuzz targets share: the game's own pictures (when the data build is there) and a
// private scratch file for readers that take a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/sprites.h"

namespace bd::fuzz {

// The sprite bank of the built GrDataC.dat ($BD_FUZZ_GRAPHICS, else the default build's), or
// nullptr when there is none: drawing is then left out.
struct FreeBank {
    void operator()(SpriteBank* b) const {
        freeSpriteBank(*b);
        delete b;
    }
};

inline const SpriteBank* gameSprites() {
    static std::unique_ptr<SpriteBank, FreeBank> bank = [] {
        std::unique_ptr<SpriteBank, FreeBank> b(new SpriteBank{});
        const char* env = std::getenv("BD_FUZZ_GRAPHICS");
        std::string path = env != nullptr ? env : std::string(BD_BINARY_DIR) + "/../default/data/Barrowdeep/GrDataC.dat";
        if (!loadSpriteBankFrom(*b, path.c_str())) b.reset();
        return b;
    }();
    return bank.get();
}

// The bytes written to a file of this process's own (removed when the process ends); its path.
inline const char* asFile(const uint8_t* data, size_t size) {
    static std::string path = [] {
        char pattern[] = "/tmp/bd-fuzz-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        std::string p = pattern;
        static std::string forExit;
        forExit = p;
        std::atexit([] { unlink(forExit.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path.c_str();
}

}  // namespace bd::fuzz
