// The packed stream on its own: unpacking never writes past its buffer, and the length it
// reports agrees with a successful unpack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gfx/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small output buffer first (the bounds are hit often), then a roomy one.
    for (size_t room : {size_t{64}, size_t{1} << 20}) {
        std::vector<uint8_t> out(room);
        if (bd::unpackGraphics(data, size, out.data(), out.size())) {
            const int64_t length = bd::packedStreamLength(data, size);
            if (length < 0 || static_cast<size_t>(length) > room) std::abort();
        }
    }
    return 0;
}
