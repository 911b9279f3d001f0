// The graphics manifest: parsed or refused with "line N: reason"; what parses names every type,
// glyph and picture once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/graphics_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<bd::ManifestEntry> entries;
    std::string error;
    const int ok = bd::parseGraphicsManifest(std::string(reinterpret_cast<const char*>(data), size), entries, error);
    if (!ok && error.empty()) std::abort();  // every refusal says why
    if (ok && entries.size() != static_cast<size_t>(bd::kObjectTypeCount + bd::kGlyphCount + bd::kPictureCount))
        std::abort();
    return 0;
}
