// The progress file: any bytes give a level 0..51, and an acceptable record comes back the same
// after it is saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t n = size > 1024 ? 1024 : static_cast<int32_t>(size);
    int32_t level = -1;
    const int ok = bd::progressAcceptable(data, n, level);
    if (level < 0 || level > 51 || (!ok && level != 0)) std::abort();
    if (bd::decodeProgress(data, n) != level) std::abort();
    if (ok) {
        uint8_t again[bd::kProgressBytes];
        bd::encodeProgress(level, again);
        if (bd::decodeProgress(again, bd::kProgressBytes) != level) std::abort();
    }
    return 0;
}
