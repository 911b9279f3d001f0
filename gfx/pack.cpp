/*
 * Turns raw bytes into a packed stream in which repeated runs become two-byte references to
 * earlier data. findMatches first records, for each position and split value, the longest copy it
 * found; a packer then turns those lengths into items, and putGroup writes up to thirty of them
 * and moves the read position past the bytes they cover. The length and distance limits must agree
 * with the bit fields unpackGraphics takes apart, or the stream decodes to different bytes.
 */
#include "gfx/pack.h"

#include <algorithm>
#include <array>

namespace bd {

namespace {

// The split value moves bits between the two fields of a 16-bit reference: 2 + s bits hold length
// - 3 and 14 - s bits hold distance - 1. For s = 1 that gives lengths up to 7 + 3 = 10 and
// distances up to 8192.
constexpr int kSplits = 4;
// The longest copy and the farthest distance each split value allows.
constexpr size_t kMaxLength[kSplits] = {6, 10, 18, 34};
constexpr size_t kMaxDistance[kSplits] = {16384, 8192, 4096, 2048};
constexpr size_t kMinLength = 3;
constexpr int kItemsPerGroup = 30;
// How many earlier places with the same three bytes the match finder looks at.
constexpr int kChainLimit = 384;

// Costs in thirtieths of a bit, so that a control word's 32 bits spread evenly over its 30 items.
constexpr uint32_t kLiteralCost = 8 * 30 + 32;
// A reference costs 512 and a literal 272, so even a three-byte copy beats three literals at 816.
constexpr uint32_t kReferenceCost = 16 * 30 + 32;

// For every position and split value: the longest usable copy and the distance it comes from.
struct Matches {
    std::vector<std::array<uint8_t, kSplits>> length;
    std::vector<std::array<uint16_t, kSplits>> distance;  // stored as distance - 1
};

Matches findMatches(const uint8_t* data, size_t n) {
    Matches m;
    m.length.assign(n, {0, 0, 0, 0});
    m.distance.assign(n, {0, 0, 0, 0});
    if (n < kMinLength) return m;
    constexpr uint32_t kHashBits = 16;
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    std::vector<int32_t> prev(n, -1);
    auto hashAt = [&](size_t i) {
        uint32_t v = static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8 |
                     static_cast<uint32_t>(data[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    for (size_t i = 0; i + kMinLength <= n; ++i) {
        uint32_t h = hashAt(i);
        const size_t room = n - i;
        std::array<size_t, kSplits> want{};
        for (int s = 0; s < kSplits; ++s) want[s] = std::min(kMaxLength[s], room);
        auto& len = m.length[i];
        auto& dist = m.distance[i];
        int visited = 0;
        // Candidates come newest first, so distances only grow along the chain: the first one out
        // of range ends the search, and a later one of equal length never replaces a nearer one.
        // Entries that merely share the hash fail the length test but still count towards the
        // limit.
        for (int32_t c = head[h]; c >= 0 && visited < kChainLimit; c = prev[c], ++visited) {
            size_t d = i - static_cast<size_t>(c);
            if (d > kMaxDistance[0]) break;
            // The source may run into the bytes being matched, as the unpacker copies forward: in
            // aaaaa, position 1 matches at distance 1 for the four bytes left.
            size_t l = 0;
            const size_t cap = want[kSplits - 1];
            while (l < cap && data[c + l] == data[i + l]) ++l;
            if (l < kMinLength) continue;
            bool done = true;
            for (int s = 0; s < kSplits; ++s) {
                if (d <= kMaxDistance[s]) {
                    size_t use = std::min(l, want[s]);
                    if (use > len[s]) {
                        len[s] = static_cast<uint8_t>(use);
                        dist[s] = static_cast<uint16_t>(d - 1);
                    }
                }
                if (len[s] < want[s]) done = false;
            }
            if (done) break;
        }
        // Adding the position after its own search keeps it from matching itself at distance 0.
        prev[i] = head[h];
        head[h] = static_cast<int32_t>(i);
    }
    return m;
}

struct Item {
    uint32_t length;    // 0 for a literal
    uint32_t distance;  // for a back-reference, 1..
};

void putHeader(std::vector<uint8_t>& out, size_t n) {
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(0);
}

// Writes one group of items with split value s.
void putGroup(std::vector<uint8_t>& out, const uint8_t* data, size_t& pos, const Item* items, int count,
              int s) {
    // The control word precedes its items but is known only after them, so four bytes are held
    // open and filled at the end.
    size_t at = out.size();
    out.resize(at + 4);
    uint32_t control = static_cast<uint32_t>(s);
    for (int k = 0; k < count; ++k) {
        const Item& it = items[k];
        if (it.length == 0) {
            out.push_back(data[pos]);
            pos += 1;
        } else {
            control |= 0x80000000u >> k;
            // With s = 1, length 5 and distance 10 give 2 << 13 | 9 = 0x4009, stored high byte
            // first.
            uint32_t v = (it.length - 3) << (14 - s) | (it.distance - 1);
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
            pos += it.length;
        }
    }
    out[at] = static_cast<uint8_t>(control >> 24);
    out[at + 1] = static_cast<uint8_t>(control >> 16);
    out[at + 2] = static_cast<uint8_t>(control >> 8);
    out[at + 3] = static_cast<uint8_t>(control);
}

bool packable(size_t size) { return size > 0 && size <= kPackMaxInput; }

}  // namespace

std::vector<uint8_t> packGraphics(const uint8_t* data, size_t n) {
    if (data == nullptr || !packable(n)) return {};
    Matches m = findMatches(data, n);

    // cost[s][i]: the cheapest parse of data[i..n) using split value s only; step[s][i] the
    // length of its first item (0 a literal).
    std::array<std::vector<uint32_t>, kSplits> cost;
    std::array<std::vector<uint8_t>, kSplits> step;
    for (int s = 0; s < kSplits; ++s) {
        auto& c = cost[s];
        auto& st = step[s];
        c.assign(n + 1, 0);
        st.assign(n, 0);
        // Going backwards, the cost of each shorter remainder is ready when needed. Shorter
        // lengths can use the same distance, since the start of a match is itself a match; on a
        // tie the longer copy wins.
        for (size_t i = n; i-- > 0;) {
            uint32_t best = kLiteralCost + c[i + 1];
            uint8_t choice = 0;
            for (size_t l = kMinLength; l <= m.length[i][s]; ++l) {
                uint32_t v = kReferenceCost + c[i + l];
                if (v <= best) {
                    best = v;
                    choice = static_cast<uint8_t>(l);
                }
            }
            c[i] = best;
            st[i] = choice;
        }
    }
    // Prices the rest as if one split value held to the end; this is an estimate, since later
    // groups choose again.
    auto bestRest = [&](size_t i) {
        uint32_t b = cost[0][i];
        for (int s = 1; s < kSplits; ++s) b = std::min(b, cost[s][i]);
        return b;
    };

    std::vector<uint8_t> out;
    out.reserve(n / 2 + 64);
    putHeader(out, n);
    size_t pos = 0;
    Item items[kSplits][kItemsPerGroup];
    while (pos < n) {
        int bestSplit = 0;
        int bestCount = 0;
        uint64_t bestScore = UINT64_MAX;
        for (int s = 0; s < kSplits; ++s) {
            size_t p = pos;
            uint64_t bytes = 0;
            int k = 0;
            for (; k < kItemsPerGroup && p < n; ++k) {
                uint32_t l = step[s][p];
                items[s][k] = Item{l, l ? static_cast<uint32_t>(m.distance[p][s]) + 1u : 0u};
                p += l ? l : 1;
                bytes += l ? 2 : 1;
            }
            // A byte is 8 * 30 = 240 cost units. The group's control word is left out because it
            // is the same 32 bits for each candidate.
            uint64_t score = bytes * 240 + bestRest(p);
            if (score < bestScore) {
                bestScore = score;
                bestSplit = s;
                bestCount = k;
            }
        }
        putGroup(out, data, pos, items[bestSplit], bestCount, bestSplit);
    }
    return out;
}

std::vector<uint8_t> packGraphicsGreedy(const uint8_t* data, size_t n) {
    if (data == nullptr || !packable(n)) return {};
    Matches m = findMatches(data, n);
    std::vector<uint8_t> best;
    for (int s = 0; s < kSplits; ++s) {
        std::vector<uint8_t> out;
        putHeader(out, n);
        size_t pos = 0;
        Item items[kItemsPerGroup];
        while (pos < n) {
            int k = 0;
            for (size_t p = pos; k < kItemsPerGroup && p < n; ++k) {
                uint32_t l = m.length[p][s];
                items[k] = Item{l, l ? static_cast<uint32_t>(m.distance[p][s]) + 1u : 0u};
                p += l ? l : 1;
            }
            putGroup(out, data, pos, items, k, s);
        }
        if (best.empty() || out.size() < best.size()) best.swap(out);
    }
    return best;
}

}  // namespace bd
