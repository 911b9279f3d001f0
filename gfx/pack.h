// The packer of our data pipeline: the inverse of unpackGraphics (gfx/unpack.h). Tools only;
// the game never packs anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bd {

// The largest input the stream's 24-bit length can announce.
inline constexpr size_t kPackMaxInput = 0xFFFFFF;

// Packs data into a stream that unpackGraphics turns back into exactly those bytes. It parses
// for size: for every split value it finds the cheapest parse of the whole input (literals and
// back-references, with the control words' cost), then walks the input group by group and gives
// each group of 30 items the split value whose parse, with the best cost of the rest, is
// smallest. An empty result means the input cannot be packed (empty, or over kPackMaxInput).
std::vector<uint8_t> packGraphics(const uint8_t* data, size_t size);

// The plain greedy packer: the longest back-reference at every position, one split value for
// the whole stream (the best of the four). A yardstick for packGraphics; same contract.
std::vector<uint8_t> packGraphicsGreedy(const uint8_t* data, size_t size);

}  // namespace bd
