// The graphics stream: the unpacker on hand-made streams, good and damaged, and the packer's
// round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/pack.h"
#include "gfx/unpack.h"

using namespace bd;

namespace {

using Bytes = std::vector<uint8_t>;

// Unpacks into a buffer of exactly dstSize bytes, so that the sanitizer sees any stray write.
int unpack(const Bytes& stream, size_t dstSize, Bytes& out) {
    out.assign(dstSize, 0xEE);
    return unpackGraphics(stream.data(), stream.size(), out.data(), out.size());
}

Bytes unpacked(const Bytes& stream, size_t dstSize = 4096) {
    Bytes out;
    EXPECT_EQ(unpack(stream, dstSize, out), 1);
    int64_t n = packedStreamLength(stream.data(), stream.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A stream header for length L.
Bytes header(uint32_t length, uint8_t ignored = 0) {
    return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
            ignored};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(Unpack, WorkedExample) {
    Bytes stream = {0x09, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0xC0, 0x02};
    EXPECT_EQ(unpacked(stream), text("abcabcabc"));
}

TEST(Unpack, BackReferencesAndGroups) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    // s = 3: length field 31 (n = 34), distance field 0 (d = 1): 0xF800.
    Bytes run(35, 'x');
    Bytes thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back(static_cast<uint8_t>('A' + i));
    const Case cases[] = {
        {"distance 1, length 34 repeats the last byte", cat({header(35), {0x40, 0, 0, 3, 'x', 0xF8, 0x00}}), run},
        {"distance below length repeats a pattern",  // s = 0: n 6 -> field 3, d 2 -> field 1
         cat({header(8), {0x20, 0, 0, 0, 0x41, 0x42, 0xC0, 0x01}}),
         {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41, 0x42}},
        {"flags after the end are ignored, as is input beyond it",
         cat({header(2), {0x3F, 0xFF, 0xFF, 0xFC, 'a', 'b', 0xFF, 0xFF, 0xFF}}), text("ab")},
        {"thirty literals take 34 bytes", cat({header(30), {0, 0, 0, 0}, thirty}), thirty},
        {"each group has its own split value",
         // group 1 (s = 3): 'a' then n 10, d 1 (field 7 << 11 = 0x3800), 28 literals;
         // group 2 (s = 0): n 6 d 1 -> 0xC000, which under s = 3 would mean n 27.
         cat({header(45), {0x40, 0, 0, 3, 'a', 0x38, 0x00}, Bytes(28, 'b'), {0x80, 0, 0, 0, 0xC0, 0x00}}),
         cat({Bytes(11, 'a'), Bytes(28, 'b'), Bytes(6, 'b')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unpacked(c.stream), c.expected);
    }
}

TEST(Unpack, HeaderByteThreeHasNoEffect) {
    for (int v : {0, 1, 0x7F, 0xFF}) {
        Bytes stream = cat({header(9, static_cast<uint8_t>(v)), {0x10, 0, 0, 0, 'a', 'b', 'c', 0xC0, 0x02}});
        EXPECT_EQ(unpacked(stream), text("abcabcabc")) << v;
    }
}

TEST(Unpack, RefusesMalformedStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        size_t dstSize;
    };
    const Case cases[] = {
        {"empty input", {}, 64},
        {"header cut short", {9, 0, 0}, 64},
        {"length 0", cat({header(0), {0, 0, 0, 0, 'a'}}), 64},
        {"no control word", header(3), 64},
        {"control word cut short", cat({header(3), {0, 0}}), 64},
        {"literals run out", cat({header(3), {0, 0, 0, 0, 'a', 'b'}}), 64},
        {"back-reference cut in half", cat({header(4), {0x40, 0, 0, 0, 'a', 0xC0}}), 64},
        {"reference before the output's start", cat({header(8), {0x40, 0, 0, 0, 'a', 0xC0, 0x01}}), 64},
        {"reference as the first item", cat({header(3), {0x80, 0, 0, 0, 0x00, 0x00}}), 64},
        {"reference running past the length", cat({header(5), {0x40, 0, 0, 0, 'a', 0xC0, 0x00}}), 64},
        {"length larger than the destination", cat({header(9), {0x10, 0, 0, 0, 'a', 'b', 'c', 0xC0, 0x02}}), 8},
        {"groups run out before the length", cat({header(31), {0, 0, 0, 0}, Bytes(30, 'z')}), 64},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(unpack(c.stream, c.dstSize, out), 0) << c.what;
    }
    uint8_t dst[4];
    EXPECT_EQ(unpackGraphics(nullptr, 0, dst, sizeof dst), 0);
}

TEST(Unpack, DamagedStreamsNeverReachOutsideTheBuffers) {
    // Flip bytes of a good stream at random: every result is 0 or 1, and the sanitizer build
    // sees any read or write outside the two exactly-sized buffers.
    std::mt19937 rng(7);
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i / 7) % 5 * 40 + rng() % 3);
    Bytes good = packGraphics(data.data(), data.size());
    ASSERT_FALSE(good.empty());
    for (int round = 0; round < 2000; ++round) {
        Bytes bad = good;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        bad.resize(bad.size() - rng() % 8);
        Bytes input(bad);  // exactly sized copy
        Bytes out;
        int r = unpack(input, data.size() + rng() % 16, out);
        EXPECT_TRUE(r == 0 || r == 1);
    }
}

namespace {

// Bytes that look like our art: rows of RGBA pixels with transparent margins, flat areas and
// a few repeated shapes, with some noise.
Bytes spriteLikeData(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        int w = 21, h = 21;
        uint8_t base[3] = {static_cast<uint8_t>(rng() % 32 * 8), static_cast<uint8_t>(rng() % 64 * 4),
                           static_cast<uint8_t>(rng())};
        for (int y = 0; y < h && out.size() < size; ++y)
            for (int x = 0; x < w; ++x) {
                bool inside = (x - 10) * (x - 10) + (y - 10) * (y - 10) < 81;
                uint8_t shade = static_cast<uint8_t>((x + y) % 4 == 0 ? 8 : 0);
                uint8_t px[4] = {inside ? static_cast<uint8_t>(base[0] ^ shade) : uint8_t{0},
                                 inside ? base[1] : uint8_t{0}, inside ? base[2] : uint8_t{0},
                                 inside ? uint8_t{255} : uint8_t{0}};
                if (rng() % 50 == 0) px[2] = static_cast<uint8_t>(rng());
                out.insert(out.end(), px, px + 4);
            }
    }
    out.resize(size);
    return out;
}

Bytes randomData(size_t size, uint32_t seed, int alphabet) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
    return out;
}

void expectRoundTrip(const Bytes& data, const char* what) {
    Bytes stream = packGraphics(data.data(), data.size());
    ASSERT_FALSE(stream.empty()) << what << " " << data.size();
    Bytes out;
    ASSERT_EQ(unpack(stream, data.size(), out), 1) << what << " " << data.size();
    EXPECT_TRUE(out == data) << what << " " << data.size();
}

}  // namespace

TEST(Pack, RoundTripsEverySizeAndKind) {
    const size_t sizes[] = {1, 2, 3, 4, 5, 29, 30, 31, 33, 34, 35, 61, 1000, 2049, 16385, 70000};
    for (size_t n : sizes) {
        expectRoundTrip(randomData(n, static_cast<uint32_t>(n), 256), "random");
        expectRoundTrip(randomData(n, static_cast<uint32_t>(n) + 1, 3), "three symbols");
        expectRoundTrip(Bytes(n, 0), "zeros");
        expectRoundTrip(spriteLikeData(n, static_cast<uint32_t>(n)), "sprites");
    }
}

TEST(Pack, RoundTripsTheLargestGraphicsData) {
    expectRoundTrip(spriteLikeData(1228800, 1), "sprites");
    expectRoundTrip(randomData(1228800, 2, 256), "random");
}

TEST(Pack, RefusesWhatTheStreamCannotCarry) {
    uint8_t one = 0;
    EXPECT_TRUE(packGraphics(&one, 0).empty());
    EXPECT_TRUE(packGraphics(nullptr, 10).empty());
    EXPECT_TRUE(packGraphics(&one, kPackMaxInput + 1).empty());  // refused before any read
}

TEST(Pack, BeatsTheGreedyParse) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Bytes data = spriteLikeData(200000, seed);
        Bytes best = packGraphics(data.data(), data.size());
        Bytes greedy = packGraphicsGreedy(data.data(), data.size());
        Bytes out;
        ASSERT_EQ(unpack(greedy, data.size(), out), 1);
        EXPECT_TRUE(out == data);
        EXPECT_LT(best.size(), greedy.size()) << seed;
        // Repetitive art packs far below its raw size.
        EXPECT_LT(best.size() * 4, data.size());
    }
}

TEST(Pack, NeverPacksLargerThanItAlreadyDoes) {
    // The packed sizes reached so far on fixed inputs: a change to the packer that makes the
    // graphics file larger fails here (a smaller one passes: then lower the figures).
    const struct {
        const char* what;
        Bytes data;
        size_t most;
    } cases[] = {
        {"sprite-like art", spriteLikeData(200000, 1), 16418},
        {"three symbols", randomData(50000, 7, 3), 13226},
        {"zeros", Bytes(100000, 0), 6285},
    };
    for (const auto& c : cases) {
        Bytes packed = packGraphics(c.data.data(), c.data.size());
        EXPECT_LE(packed.size(), c.most) << c.what;
    }
}
