#include "solver/state_pack.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace bd::solver {

namespace {

constexpr size_t kTailBytes = 5 + kMaxDrains;

// Which bytes of a layer's record the packed state keeps, by the code in that layer: none of an
// empty layer, the whole record of an object whose rule waits for its animation, else only the
// rule counter.
struct RecordMasks {
    uint32_t mask[256];
    bool hero[256];
};
constexpr RecordMasks recordMasks() {
    RecordMasks m{};
    static_assert(sizeof(CellState) == 4 && offsetof(CellState, counter) == 3);
    for (int id = 1; id < kObjectTypeCount; ++id) {
        m.mask[id] = ruleWaitsForAnimation(id) ? 0xffffffffu : 0xff000000u;
        m.hero[id] = id == HeroLeft || id == HeroRight || id == BurntHeroLeft || id == BurntHeroRight;
    }
    return m;
}
constexpr RecordMasks kRecordMask = recordMasks();
static_assert(std::endian::native == std::endian::little, "the record masks read a record as a little-endian word");
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint64_t mix64(uint64_t a, uint64_t b) {
    const __uint128_t m = static_cast<__uint128_t>(a) * b;
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

inline uint64_t finish64(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

inline uint8_t* putCount(uint8_t* out, size_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<uint8_t>(v);
    return out;
}

size_t getCount(const uint8_t*& p) {
    size_t v = 0;
    int shift = 0;
    for (;;) {
        const uint8_t b = *p++;
        v |= static_cast<size_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) return v;
        shift += 7;
    }
}

}  // namespace

Digest digestOf(const uint8_t* bytes, size_t n) {
    uint64_t a = 0x243f6a8885a308d3ull ^ n, b = 0x13198a2e03707344ull ^ (n * 0x9e3779b97f4a7c15ull);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const uint64_t x = load64(bytes + i), y = load64(bytes + i + 8);
        const uint64_t ta = mix64(x ^ 0xa4093822299f31d0ull ^ a, y ^ 0x082efa98ec4e6c89ull);
        const uint64_t tb = mix64(y ^ 0x452821e638d01377ull ^ b, x ^ 0xbe5466cf34e90c6cull);
        a = ta + b;
        b = tb ^ a;
    }
    uint8_t last[16] = {};
    std::memcpy(last, bytes + i, n - i);
    const uint64_t x = load64(last), y = load64(last + 8);
    a = mix64(x ^ 0xc0ac29b7c97c50ddull ^ a, y ^ 0x3f84d5b5b5470917ull);
    b = mix64(y ^ 0x9216d5d98979fb1bull ^ b, x ^ 0xd1310ba698dfb5acull);
    Digest d{finish64(a ^ (b >> 1)), finish64(b + a)};
    return d;
}

StatePacker::StatePacker(const Game& root) {
    w_ = root.world.mapWidth;
    h_ = root.world.mapHeight;
    if (w_ > 0 && h_ > 0) {
        mapEnd_ = static_cast<size_t>(mapIndex(w_ - 1, h_ - 1, kTop)) + 1;
        waterEnd_ = static_cast<size_t>((3 * h_ - 1) * kSubCols + 3 * w_);
    }
    // Water comes only from the sources of the level's start and from springs; without either,
    // and with none standing, the step parity can never matter.
    waterMatters_ = root.water.sourceCount > 0;
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y)
            if (root.world.map[mapIndex(x, y, kTop)] == Spring) waterMatters_ = true;
    for (size_t i = 0; i < waterEnd_; ++i) {
        const uint8_t f = root.water.grid.subcellFlags[i];
        if ((f & (kWaterFull | kWaterOpen)) == (kWaterFull | kWaterOpen)) waterMatters_ = true;
    }
    rootMap_.assign(reinterpret_cast<const uint8_t*>(root.world.map), reinterpret_cast<const uint8_t*>(root.world.map) + mapEnd_);
    rootRecords_.assign(reinterpret_cast<const uint8_t*>(root.world.cells),
                        reinterpret_cast<const uint8_t*>(root.world.cells) + mapEnd_ * 4);
    rootWater_.assign(root.water.grid.subcellFlags, root.water.grid.subcellFlags + waterEnd_);
    rootTail_.assign(kTailBytes, 0);
    tail(root, rootTail_.data());
    tail_.assign(kTailBytes, 0);
}

size_t StatePacker::fullSize() const { return mapEnd_ * 5 + waterEnd_ + kTailBytes; }

bool StatePacker::heroOnMap(const Game& g) const {
    for (size_t i = kMiddle; i < mapEnd_; i += 3)
        if (kRecordMask.hero[static_cast<uint8_t>(g.world.map[i])]) return true;
    return false;
}

std::vector<uint8_t> StatePacker::ruleView(const Game& g) const {
    std::vector<uint8_t> v(reinterpret_cast<const uint8_t*>(g.world.map), reinterpret_cast<const uint8_t*>(g.world.map) + mapEnd_);
    for (size_t i = 0; i < mapEnd_; ++i) {
        uint32_t record;
        std::memcpy(&record, &g.world.cells[i], 4);
        record &= kRecordMask.mask[static_cast<uint8_t>(g.world.map[i])];
        for (int b = 0; b < 4; ++b) v.push_back(static_cast<uint8_t>(record >> (8 * b)));
    }
    v.insert(v.end(), g.water.grid.subcellFlags, g.water.grid.subcellFlags + waterEnd_);
    uint8_t t[kTailBytes];
    tail(g, t);
    v.insert(v.end(), t, t + kTailBytes);
    return v;
}

void StatePacker::tail(const Game& g, uint8_t* t) const {
    t[0] = static_cast<uint8_t>(g.tick.tickCounter);
    t[1] = static_cast<uint8_t>(g.tick.switchOn);
    t[2] = static_cast<uint8_t>(g.hero.directionRequest);
    t[3] = waterMatters_ ? static_cast<uint8_t>(g.water.stepCounter & 1) : 0;
    t[4] = static_cast<uint8_t>(g.water.drainCount);
    for (int i = 0; i < kMaxDrains; ++i)
        t[5 + i] = i < g.water.drainCount ? static_cast<uint8_t>(g.water.drains[i].x * h_ + g.water.drains[i].y + 1) : 0;
}

namespace {

// The differences of cur from ref (n bytes each) as runs: the length of a run of equal bytes,
// the length of a run of differences, then those differences (cur ^ ref); the last run of
// differences may be empty. Both runs are found eight bytes at a time.
uint8_t* squeeze(uint8_t* o, const uint8_t* cur, const uint8_t* ref, size_t n) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    size_t pos = 0;
    while (pos < n) {
        const size_t same = pos;
        // Most of a state is as it was: pass it 32 bytes at a time.
        while (pos + 32 <= n && ((load64(cur + pos) ^ load64(ref + pos)) | (load64(cur + pos + 8) ^ load64(ref + pos + 8)) |
                                 (load64(cur + pos + 16) ^ load64(ref + pos + 16)) |
                                 (load64(cur + pos + 24) ^ load64(ref + pos + 24))) == 0)
            pos += 32;
        for (;;) {
            if (pos + 8 > n) {
                while (pos < n && cur[pos] == ref[pos]) ++pos;
                break;
            }
            const uint64_t x = load64(cur + pos) ^ load64(ref + pos);
            if (x != 0) {
                pos += static_cast<size_t>(std::countr_zero(x) >> 3);  // the first byte that differs
                break;
            }
            pos += 8;
        }
        const size_t diff = pos;
        for (;;) {
            if (pos + 8 > n) {
                while (pos < n && cur[pos] != ref[pos]) ++pos;
                break;
            }
            const uint64_t x = load64(cur + pos) ^ load64(ref + pos);
            const uint64_t equal = (x - ones) & ~x & high;  // its lowest mark is the first equal byte
            if (equal != 0) {
                pos += static_cast<size_t>(std::countr_zero(equal) >> 3);
                break;
            }
            pos += 8;
        }
        o = putCount(o, diff - same);
        o = putCount(o, pos - diff);
        for (size_t j = diff; j < pos; ++j) *o++ = static_cast<uint8_t>(cur[j] ^ ref[j]);
    }
    return o;
}

// The inverse: out (n bytes) becomes ref with the differences applied.
const uint8_t* unsqueeze(const uint8_t* p, const uint8_t* ref, uint8_t* out, size_t n) {
    std::memcpy(out, ref, n);
    size_t pos = 0;
    while (pos < n) {
        pos += getCount(p);
        const size_t diff = getCount(p);
        for (size_t j = 0; j < diff; ++j) out[pos + j] ^= p[j];
        p += diff;
        pos += diff;
    }
    return p;
}

}  // namespace

size_t StatePacker::pack(const Game& g, ByteBuffer& out, bool* heroPresent) const {
    if (heroPresent != nullptr) *heroPresent = heroOnMap(g);
    tail(g, tail_.data());
    // At worst every other byte starts a run of its own: room for that.
    const size_t room = 2 * fullSize() + 64;
    uint8_t* const begin = out.extend(room);
    uint8_t* o = begin;
    o = squeeze(o, reinterpret_cast<const uint8_t*>(g.world.map), rootMap_.data(), mapEnd_);
    o = squeeze(o, reinterpret_cast<const uint8_t*>(g.world.cells), rootRecords_.data(), mapEnd_ * 4);
    o = squeeze(o, g.water.grid.subcellFlags, rootWater_.data(), waterEnd_);
    o = squeeze(o, tail_.data(), rootTail_.data(), kTailBytes);
    const size_t length = static_cast<size_t>(o - begin);
    out.shrinkBy(room - length);
    return length;
}

void StatePacker::unpack(const uint8_t* bytes, size_t n, Game& g) const {
    (void)n;
    const uint8_t* p = bytes;
    p = unsqueeze(p, rootMap_.data(), reinterpret_cast<uint8_t*>(g.world.map), mapEnd_);
    p = unsqueeze(p, rootRecords_.data(), reinterpret_cast<uint8_t*>(g.world.cells), mapEnd_ * 4);
    p = unsqueeze(p, rootWater_.data(), g.water.grid.subcellFlags, waterEnd_);
    unsqueeze(p, rootTail_.data(), tail_.data(), kTailBytes);
    const uint8_t* t = tail_.data();
    g.tick.tickCounter = t[0];
    g.tick.switchOn = t[1];
    g.hero.directionRequest = t[2];
    if (waterMatters_) g.water.stepCounter = (g.water.stepCounter & ~1) | t[3];
    g.water.drainCount = t[4];
    for (int i = 0; i < kMaxDrains; ++i) {
        const int v = t[5 + i];
        g.water.drains[i] = v == 0 ? CellPos{0, 0} : CellPos{(v - 1) / h_, (v - 1) % h_};
    }
    g.progress.advanceRequest = 0;
}

void StatePacker::copyPlayState(Game& dst, const Game& src) const {
    std::memcpy(dst.world.map, src.world.map, mapEnd_);
    std::memcpy(dst.world.cells, src.world.cells, mapEnd_ * sizeof(CellState));
    std::memcpy(dst.water.grid.subcellFlags, src.water.grid.subcellFlags, waterEnd_);
    dst.world.mapWidth = src.world.mapWidth;
    dst.world.mapHeight = src.world.mapHeight;
    dst.water.drainCount = src.water.drainCount;
    std::memcpy(dst.water.drains, src.water.drains, sizeof dst.water.drains);
    dst.water.stepCounter = src.water.stepCounter;
    dst.tick = src.tick;
    dst.hero = src.hero;
    dst.progress = src.progress;
}

}  // namespace bd::solver
