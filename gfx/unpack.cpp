/*
 * Rebuilds the original bytes from the packed stream, one control word and its items at a time.
 * Output already written serves as the source of later copies, so dst must hold the whole result.
 * Input and output room is checked before each item is copied, and a failure can leave dst partly
 * filled.
 */
#include "gfx/unpack.h"

namespace bd {

int64_t packedStreamLength(const uint8_t* src, size_t srcSize) {
    if (src == nullptr || srcSize < 4) return -1;
    return static_cast<int64_t>(src[0]) | static_cast<int64_t>(src[1]) << 8 |
           static_cast<int64_t>(src[2]) << 16;
}

int unpackGraphics(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize) {
    int64_t announced = packedStreamLength(src, srcSize);
    if (announced <= 0 || dst == nullptr) return 0;
    const size_t length = static_cast<size_t>(announced);
    if (length > dstSize) return 0;

    size_t in = 4;
    size_t out = 0;
    for (;;) {
        if (srcSize - in < 4) return 0;
        uint32_t control = static_cast<uint32_t>(src[in]) << 24 | static_cast<uint32_t>(src[in + 1]) << 16 |
                           static_cast<uint32_t>(src[in + 2]) << 8 | static_cast<uint32_t>(src[in + 3]);
        in += 4;
        const unsigned split = control & 3u;
        // With split 2, v = 0x3004 means 3 + 3 = 6 bytes from 4 + 1 = 5 back.
        const unsigned lengthShift = 14u - split;
        const unsigned distanceMask = 0x3FFFu >> split;
        for (int item = 0; item < 30; ++item) {
            if (control & 0x80000000u) {
                if (srcSize - in < 2) return 0;
                unsigned v = static_cast<unsigned>(src[in]) << 8 | src[in + 1];
                in += 2;
                size_t n = (v >> lengthShift) + 3u;
                size_t d = (v & distanceMask) + 1u;
                // Here out is below length, so the subtraction cannot wrap.
                if (d > out || n > length - out) return 0;
                // Byte by byte and strictly forward: a distance below the length repeats a pattern.
                uint8_t* at = dst + out;
                const uint8_t* from = at - d;
                for (size_t k = 0; k < n; ++k) at[k] = from[k];
                out += n;
            } else {
                if (in >= srcSize) return 0;
                dst[out++] = src[in++];
            }
            // Tested after each item, so the last group may stop short of 30.
            if (out == length) return 1;
            control <<= 1;
        }
    }
}

}  // namespace bd
