// The unpacker of the graphics file's packed stream.
//
// The stream starts with the unpacked length L (24 bits, little-endian) and one byte that is
// not read. Then come groups: a big-endian 32-bit control word and up to 30 items. Bits 31..2
// of the word flag the items in order (0 a literal byte, 1 a two-byte back-reference); bits
// 1..0 are the split value s of the group. A back-reference v (big-endian) copies
// (v >> (14 - s)) + 3 bytes from (v & (0x3FFF >> s)) + 1 bytes back. L alone ends the stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// Unpacks the stream src[0..srcSize) into dst. Returns 1 when exactly L bytes were produced
// from a well-formed stream; 0 when the stream is malformed: L is 0 or larger than dstSize,
// the input ends early, or a back-reference reaches before the output's start or past L.
// Never reads or writes outside the two buffers; allocates nothing.
int unpackGraphics(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize);

// The unpacked length L that a stream announces, or -1 when it is too short to say.
int64_t packedStreamLength(const uint8_t* src, size_t srcSize);

}  // namespace bd
