#include "solver/state_pack.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <iterator>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

using Span = StatePacker::Span;

// Adds a stretch of bytes, joined to the last one when it follows on from it.
void addSpan(std::vector<Span>& spans, uint32_t offset, uint32_t length) {
    if (!spans.empty() && spans.back().offset + spans.back().length == offset)
        spans.back().length += length;
    else
        spans.push_back(Span{offset, length});
}

// Numbers the 16-byte pieces of the spans after those already in `pieces`.
void numberPieces(const std::vector<Span>& spans, std::vector<uint32_t>& pieces, uint32_t base) {
    for (const Span& s : spans)
        for (uint32_t at = 0; at < s.length; at += 16) pieces.push_back(base + s.offset + at);
}

// The 16 bytes at p and q: a bit set for every byte in which they differ.
inline uint32_t differing16(const uint8_t* p, const uint8_t* q) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) ^ 0xffffu;
#else
    uint32_t m = 0;
    for (int i = 0; i < 16; ++i) m |= static_cast<uint32_t>(p[i] != q[i]) << i;
    return m;
#endif
}

// Whether the 64 bytes at p and q are all the same.
inline bool same64(const uint8_t* p, const uint8_t* q) {
#if defined(__SSE2__)
    const auto at = [](const uint8_t* x, int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16 * i)); };
    const __m128i d = _mm_or_si128(_mm_or_si128(_mm_xor_si128(at(p, 0), at(q, 0)), _mm_xor_si128(at(p, 1), at(q, 1))),
                                   _mm_or_si128(_mm_xor_si128(at(p, 2), at(q, 2)), _mm_xor_si128(at(p, 3), at(q, 3))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xffff;
#else
    uint64_t d = 0;
    for (int i = 0; i < 64; i += 8) d |= load64(p + i) ^ load64(q + i);
    return d == 0;
#endif
}

// One piece that differs: how many pieces were passed since the last one told, which of its
// bytes differ (two bytes), and those bytes as their difference from the first state's.
inline uint8_t* putPiece(uint8_t* o, size_t passed, uint32_t differ, const uint8_t* cur, const uint8_t* ref) {
    o = putCount(o, passed);
    *o++ = static_cast<uint8_t>(differ);
    *o++ = static_cast<uint8_t>(differ >> 8);
    for (uint32_t m = differ; m != 0; m &= m - 1) {
        const int b = std::countr_zero(m);
        *o++ = static_cast<uint8_t>(cur[b] ^ ref[b]);
    }
    return o;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BD_WIDE_COMPARE 1
// The same with the 32-byte compares of processors that have them (most do): the pass over
// what is as it was takes half the instructions.
__attribute__((target("avx2"))) inline bool same64Wide(const uint8_t* p, const uint8_t* q) {
    const __m256i* a = reinterpret_cast<const __m256i*>(p);
    const __m256i* b = reinterpret_cast<const __m256i*>(q);
    const __m256i d = _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(a), _mm256_loadu_si256(b)),
                                      _mm256_xor_si256(_mm256_loadu_si256(a + 1), _mm256_loadu_si256(b + 1)));
    return _mm256_testz_si256(d, d) != 0;
}
const bool kWide = __builtin_cpu_supports("avx2");
#endif

// Of the four records at a piece, keeps the differences in the bytes the rules read.
// (The record masks as a bit for each byte kept.)
constexpr struct KeptBytes {
    uint8_t of[256];
    constexpr KeptBytes() : of{} {
        for (int c = 0; c < 256; ++c)
            for (int b = 0; b < 4; ++b)
                if ((kRecordMask.mask[c] >> (8 * b)) & 0xff) of[c] = static_cast<uint8_t>(of[c] | (1 << b));
    }
} kKeptBytes;
inline uint32_t maskRecords(const int8_t* codes, uint32_t differ) {
    const auto kept = [codes](int j) { return static_cast<uint32_t>(kKeptBytes.of[static_cast<uint8_t>(codes[j])]) << (4 * j); };
    return differ & (kept(0) | kept(1) | kept(2) | kept(3));
}

// Tells the pieces of a stretch (cur's bytes against ref's) that differ, numbered on from
// `piece`; `codes` (for the records) makes a record's bytes that no rule reads count as the
// first state's.
struct Teller {
    uint8_t* o;
    size_t piece = 0;
    size_t told = 0;  // one past the piece told last

    template <bool Wide>
    __attribute__((always_inline)) inline void spanWith(const uint8_t* cur, const uint8_t* ref, uint32_t length,
                                                         const int8_t* codes) {
        uint32_t at = 0;
        while (at < length) {
            if (at + 64 <= length) {
#if defined(BD_WIDE_COMPARE)
                const bool same = Wide ? same64Wide(cur + at, ref + at) : same64(cur + at, ref + at);
#else
                const bool same = same64(cur + at, ref + at);
#endif
                if (same) {
                    at += 64;
                    piece += 4;
                    continue;
                }
            }
            uint32_t differ = differing16(cur + at, ref + at);
            if (length - at < 16) differ &= (1u << (length - at)) - 1;
            if (differ != 0 && codes != nullptr) differ = maskRecords(codes + at / 4, differ);
            if (differ != 0) {
                o = putPiece(o, piece - told, differ, cur + at, ref + at);
                told = piece + 1;
            }
            at += 16;
            ++piece;
        }
    }
    void span(const uint8_t* cur, const uint8_t* ref, uint32_t length, const int8_t* codes = nullptr);
};

#if defined(BD_WIDE_COMPARE)
__attribute__((target("avx2"))) void spanWide(Teller& t, const uint8_t* cur, const uint8_t* ref, uint32_t length,
                                              const int8_t* codes) {
    t.spanWith<true>(cur, ref, length, codes);
}
#endif

void Teller::span(const uint8_t* cur, const uint8_t* ref, uint32_t length, const int8_t* codes) {
#if defined(BD_WIDE_COMPARE)
    if (kWide) return spanWide(*this, cur, ref, length, codes);
#endif
    spanWith<false>(cur, ref, length, codes);
}

constexpr struct BitCounts {
    uint8_t n[256];
    constexpr BitCounts() : n{} {
        for (int i = 0; i < 256; ++i) n[i] = static_cast<uint8_t>((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) + (i >> 4 & 1) + (i >> 5 & 1) + (i >> 6 & 1) + (i >> 7 & 1));
    }
    constexpr uint32_t operator[](uint32_t i) const { return n[i]; }
} kBitsIn;

using PieceSet = StatePacker::PieceSet;
inline void addPiece(PieceSet& s, size_t i) { s.bits[i >> 6] |= uint64_t{1} << (i & 63); }
inline bool holdsPiece(const PieceSet& s, size_t i) { return ((s.bits[i >> 6] >> (i & 63)) & 1) != 0; }

// Adds to `changed` (numbered on from `first`) the 16-byte pieces of a stretch in which cur and
// ref differ; whether there were any.
template <bool Wide>
__attribute__((always_inline)) inline bool changedPiecesWith(const uint8_t* cur, const uint8_t* ref, uint32_t length,
                                                             size_t first, PieceSet& changed) {
    bool any = false;
    for (uint32_t at = 0; at < length; at += 64) {
        if (at + 64 <= length) {
#if defined(BD_WIDE_COMPARE)
            const bool same = Wide ? same64Wide(cur + at, ref + at) : same64(cur + at, ref + at);
#else
            const bool same = same64(cur + at, ref + at);
#endif
            if (same) continue;
        }
        for (uint32_t a = at; a < at + 64 && a < length; a += 16) {
            uint32_t differ = differing16(cur + a, ref + a);
            if (length - a < 16) differ &= (1u << (length - a)) - 1;
            if (differ == 0) continue;
            addPiece(changed, first + a / 16);
            any = true;
        }
    }
    return any;
}

#if defined(BD_WIDE_COMPARE)
__attribute__((target("avx2"))) bool changedPiecesWide(const uint8_t* cur, const uint8_t* ref, uint32_t length,
                                                       size_t first, PieceSet& changed) {
    return changedPiecesWith<true>(cur, ref, length, first, changed);
}
#endif

bool changedPieces(const uint8_t* cur, const uint8_t* ref, uint32_t length, size_t first, PieceSet& changed) {
#if defined(BD_WIDE_COMPARE)
    if (kWide) return changedPiecesWide(cur, ref, length, first, changed);
#endif
    return changedPiecesWith<false>(cur, ref, length, first, changed);
}

// Calls f with each piece of the set, in order, and empties it.
template <typename F>
inline void eachPiece(PieceSet& s, F&& f) {
    for (size_t w = 0; w < 4; ++w)
        for (; s.bits[w] != 0; s.bits[w] &= s.bits[w] - 1) f(64 * w + static_cast<size_t>(std::countr_zero(s.bits[w])));
}

// Applies told pieces to out (which holds the first state's bytes where nothing was told).
const uint8_t* applyPieces(const uint8_t* p, const uint8_t* end, const std::vector<uint32_t>& pieces, uint8_t* game,
                           uint8_t* tail) {
    size_t piece = 0;
    while (p < end) {
        piece += getCount(p);
        const uint32_t differ = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        p += 2;
        const uint32_t at = pieces[piece];
        uint8_t* dst = at >= sizeof(Game) ? tail + (at - sizeof(Game)) : game + at;
        for (uint32_t m = differ; m != 0; m &= m - 1) dst[std::countr_zero(m)] ^= *p++;
        ++piece;
    }
    return p;
}

inline const uint8_t* bytesOf(const Game& g) { return reinterpret_cast<const uint8_t*>(&g); }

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

StatePacker::StatePacker(const Game& root) : root_(std::make_shared<const Game>(root)) {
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
    const uint32_t mapAt = offsetof(Game, world) + offsetof(World, map);
    const uint32_t cellsAt = offsetof(Game, world) + offsetof(World, cells);
    const uint32_t waterAt = offsetof(Game, water) + offsetof(Water, grid) + offsetof(WaterGrid, subcellFlags);
    // Whole, from the first cell to the last: what lies between the level's columns (or rows of
    // water) is never anything, so it costs no bytes, and passing it in one go is quicker than
    // a stretch of its own for every column.
    if (mapEnd_ > 0) {
        addSpan(map_, mapAt, static_cast<uint32_t>(mapEnd_));
        addSpan(records_, cellsAt, static_cast<uint32_t>(4 * mapEnd_));
        addSpan(water_, waterAt, static_cast<uint32_t>(waterEnd_));
    }
    numberPieces(water_, waterPieces_, 0);
    numberPieces(map_, restPieces_, 0);
    mapPieces_ = restPieces_.size();
    numberPieces(records_, restPieces_, 0);
    recordPieces_ = restPieces_.size() - mapPieces_;
    numberPieces({Span{0, kTailBytes}}, restPieces_, sizeof(Game));
    tail(root, rootTail_);
}

size_t StatePacker::fullSize() const { return mapEnd_ * 5 + waterEnd_ + kTailBytes; }

void StatePacker::packWater(const Game& g, ByteBuffer& out) const {
    out.clear();
    uint8_t* const begin = out.extend(waterPieces_.size() * 19 + 8);
    Teller t{begin};
    for (const Span& s : water_) t.span(bytesOf(g) + s.offset, bytesOf(*root_) + s.offset, s.length);
    out.shrinkBy(out.size() - static_cast<size_t>(t.o - begin));
}

bool StatePacker::sameWater(const Game& a, const Game& b) const {
    for (const Span& s : water_)
        if (std::memcmp(bytesOf(a) + s.offset, bytesOf(b) + s.offset, s.length) != 0) return false;
    return true;
}

uint8_t* StatePacker::packRest(const Game& g, uint8_t* o) const {
    tail(g, tail_);
    Teller t{o};
    for (const Span& s : map_) t.span(bytesOf(g) + s.offset, bytesOf(*root_) + s.offset, s.length);
    const uint32_t cellsAt = offsetof(Game, world) + offsetof(World, cells);
    for (const Span& s : records_)
        t.span(bytesOf(g) + s.offset, bytesOf(*root_) + s.offset, s.length, g.world.map + (s.offset - cellsAt) / 4);
    t.span(tail_, rootTail_, kTailBytes);
    return t.o;
}

// The packed form: the length of the water's part, that part, then the rest.
size_t StatePacker::pack(const Game& g, ByteBuffer& out, bool* heroPresent, const ByteBuffer* water) const {
    if (heroPresent != nullptr) *heroPresent = heroOnMap(g);
    ByteBuffer own;
    if (water == nullptr) {
        packWater(g, own);
        water = &own;
    }
    const size_t room = 8 + water->size() + restPieces_.size() * 19;
    uint8_t* const begin = out.extend(room);
    uint8_t* o = putCount(begin, water->size());
    if (water->size() > 0) std::memcpy(o, water->data(), water->size());
    o = packRest(g, o + water->size());
    const size_t length = static_cast<size_t>(o - begin);
    out.shrinkBy(room - length);
    return length;
}

void StatePacker::unpack(const uint8_t* bytes, size_t n, Game& g) const {
    uint8_t* const game = reinterpret_cast<uint8_t*>(&g);
    for (const std::vector<Span>* spans : {&map_, &records_, &water_})
        for (const Span& s : *spans) std::memcpy(game + s.offset, bytesOf(*root_) + s.offset, s.length);
    std::memcpy(tail_, rootTail_, sizeof tail_);
    const uint8_t* p = bytes;
    const size_t waterLength = getCount(p);
    p = applyPieces(p, p + waterLength, waterPieces_, game, tail_);
    applyPieces(p, bytes + n, restPieces_, game, tail_);
    const uint8_t* t = tail_;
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

bool StatePacker::heroOnMap(const Game& g) const { return heroIndex(g) < mapEnd_; }

size_t StatePacker::heroIndex(const Game& g) const {
    const auto heroAt = [&g](size_t i) { return kRecordMask.hero[static_cast<uint8_t>(g.world.map[i])]; };
    // Mostly where he was found last, or a step from there.
    const size_t last = lastHero_;
    for (const int step : {0, 3, -3, 39, -39}) {
        const size_t i = last + static_cast<size_t>(step);
        if (i < mapEnd_ && heroAt(i)) return i;
    }
    for (size_t i = kMiddle; i < mapEnd_; i += 3)
        if (heroAt(i)) {
            lastHero_ = i;
            return i;
        }
    return SIZE_MAX;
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

void StatePacker::copyPlayState(Game& dst, const Game& src, bool withWater) const {
    std::memcpy(dst.world.map, src.world.map, mapEnd_);
    std::memcpy(dst.world.cells, src.world.cells, mapEnd_ * sizeof(CellState));
    if (withWater) std::memcpy(dst.water.grid.subcellFlags, src.water.grid.subcellFlags, waterEnd_);
    copyPlayFields(dst, src);
}

void StatePacker::copyPlayFields(Game& dst, const Game& src) {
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

namespace bd::solver {

void StatePacker::beginParent(const Game& parent, const uint8_t* bytes, size_t n, const RuleScan* scan) const {
    watchAll_ = scan == nullptr;
    if (scan != nullptr) {
        watched_ = PieceSet{};
        size_t count = 0;
        for (size_t w = 0; w < std::size(scan->cells); ++w)
            for (uint64_t bits = scan->cells[w]; bits != 0; bits &= bits - 1) {
                const int cell = static_cast<int>(64 * w) + std::countr_zero(bits);
                const size_t b = static_cast<size_t>(mapIndex(cell % kMapMaxWidth, cell / kMapMaxWidth, kGround));
                for (size_t k = b; k < b + kLayers && k < mapEnd_; ++k) addPiece(watched_, mapPieces_ + k / 4);
                ++count;
            }
        for (size_t w = 0; w < std::size(scan->timed); ++w)
            for (uint64_t bits = scan->timed[w]; bits != 0; bits &= bits - 1) {
                const size_t k = 64 * w + static_cast<size_t>(std::countr_zero(bits));
                if (k < mapEnd_) addPiece(watched_, mapPieces_ + k / 4);
                ++count;
            }
        // Looking at a piece alone costs about what passing 64 bytes does.
        watchAll_ = count > 40;
    }
    parentTold_.clear();
    const uint8_t* p = bytes;
    const size_t waterLength = getCount(p);
    p += waterLength;
    const uint8_t* const end = bytes + n;
    size_t piece = 0;
    while (p < end) {
        piece += getCount(p);
        const uint32_t differ = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        const uint32_t length = 2 + kBitsIn[differ & 0xff] + kBitsIn[differ >> 8];
        // The tail is told afresh for every successor.
        if (piece < mapPieces_ + recordPieces_) parentTold_.push_back(ToldPiece{static_cast<uint32_t>(piece), length, p});
        p += length;
        ++piece;
    }
    parentHero_ = heroIndex(parent);
    if (parentHero_ < mapEnd_) lastHero_ = parentHero_;
}

size_t StatePacker::packChild(Game& child, const Game& parent, const ByteBuffer& parentWater, ByteBuffer& out,
                              bool* heroPresent, bool* sameWaterAsParent, const FrameChanges* frame) const {
    constexpr uint32_t mapAt = offsetof(Game, world) + offsetof(World, map);
    constexpr uint32_t cellsAt = offsetof(Game, world) + offsetof(World, cells);
    constexpr uint32_t waterAt = offsetof(Game, water) + offsetof(Water, grid) + offsetof(WaterGrid, subcellFlags);
    uint8_t* const c = reinterpret_cast<uint8_t*>(&child);
    const uint8_t* const p = bytesOf(parent);
    const uint8_t* const root = bytesOf(*root_);
    const uint32_t recordBytes = static_cast<uint32_t>(4 * mapEnd_);
    // What the frame changed, piece by piece.
    PieceSet changed{}, water{};
    // The map and the records whole (a pass of 64 bytes at a time costs less than working out
    // which of them the rules touched), the water only if the rules say they changed it.
    bool mapChanged = false;
    if (frame == nullptr || watchAll_) {
        mapChanged = changedPieces(c + mapAt, p + mapAt, static_cast<uint32_t>(mapEnd_), 0, changed);
        changedPieces(c + cellsAt, p + cellsAt, recordBytes, mapPieces_, changed);
    } else {
        PieceSet look = watched_;
        for (size_t w = 0; w < std::size(frame->placed); ++w)
            for (uint64_t bits = frame->placed[w]; bits != 0; bits &= bits - 1) {
                const int cell = static_cast<int>(64 * w) + std::countr_zero(bits);
                // Its three map bytes and their records (a cell of the level lies before mapEnd_).
                const size_t b = static_cast<size_t>(mapIndex(cell % kMapMaxWidth, cell / kMapMaxWidth, kGround));
                addPiece(look, b / 16);
                addPiece(look, (b + 2) / 16);
                addPiece(look, mapPieces_ + b / 4);
                addPiece(look, mapPieces_ + (b + 2) / 4);
            }
        eachPiece(look, [&](size_t q) {
            const bool isMap = q < mapPieces_;
            const size_t at = isMap ? 16 * q : 16 * (q - mapPieces_);
            const size_t left = (isMap ? mapEnd_ : recordBytes) - at;
            const size_t from = (isMap ? mapAt : cellsAt) + at;
            uint32_t differ = differing16(c + from, p + from);
            if (left < 16) differ &= (1u << left) - 1;
            if (differ == 0) return;
            addPiece(changed, q);
            mapChanged |= isMap;
        });
    }
    const bool waterChanged = (frame == nullptr || frame->water) &&
                              changedPieces(c + waterAt, p + waterAt, static_cast<uint32_t>(waterEnd_), 0, water);
    if (sameWaterAsParent != nullptr) *sameWaterAsParent = !waterChanged;

    // Told afresh: the pieces that changed, the records of a cell whose code changed (the code
    // decides which of a record's bytes count), and the tail.
    PieceSet fresh = changed;
    const auto eachChangedMapPiece = [&](auto&& f) {
        for (size_t w = 0; 64 * w < mapPieces_; ++w) {
            uint64_t bits = changed.bits[w];
            if (64 * w + 64 > mapPieces_) bits &= (uint64_t{1} << (mapPieces_ - 64 * w)) - 1;
            for (; bits != 0; bits &= bits - 1) f(64 * w + static_cast<size_t>(std::countr_zero(bits)));
        }
    };
    if (mapChanged)
        eachChangedMapPiece([&](size_t q) {
            // Its four pieces of records (fewer at the end).
            const size_t r = mapPieces_ + 4 * q, n = std::min<size_t>(4, recordPieces_ - 4 * q);
            const uint64_t four = (uint64_t{1} << n) - 1;
            fresh.bits[r >> 6] |= four << (r & 63);
            if ((r & 63) + n > 64) fresh.bits[(r >> 6) + 1] |= four >> (64 - (r & 63));
        });
    for (size_t t = mapPieces_ + recordPieces_; t < restPieces_.size(); ++t) addPiece(fresh, t);

    // Where the parent's hero stood, unless that changed; else a step from there, or anywhere.
    if (heroPresent != nullptr)
        *heroPresent = (parentHero_ < mapEnd_ && !holdsPiece(changed, parentHero_ / 16)) || heroOnMap(child);

    const ByteBuffer* waterPart = &parentWater;
    if (waterChanged) {
        packWater(child, childWater_);
        waterPart = &childWater_;
    }
    tail(child, tail_);
    const size_t room = 8 + waterPart->size() + restPieces_.size() * 19;
    uint8_t* const begin = out.extend(room);
    uint8_t* o = putCount(begin, waterPart->size());
    if (waterPart->size() > 0) std::memcpy(o, waterPart->data(), waterPart->size());
    o += waterPart->size();

    size_t told = 0;  // one past the piece told last
    const auto tellFresh = [&](size_t q) {
        const uint8_t* cur;
        const uint8_t* ref;
        const int8_t* codes = nullptr;
        size_t left;
        if (q < mapPieces_) {
            const size_t at = 16 * q;
            cur = c + mapAt + at;
            ref = root + mapAt + at;
            left = mapEnd_ - at;
        } else if (q < mapPieces_ + recordPieces_) {
            const size_t at = 16 * (q - mapPieces_);
            cur = c + cellsAt + at;
            ref = root + cellsAt + at;
            left = recordBytes - at;
            codes = child.world.map + at / 4;
        } else {
            const size_t at = 16 * (q - mapPieces_ - recordPieces_);
            cur = tail_ + at;
            ref = rootTail_ + at;
            left = kTailBytes - at;
        }
        uint32_t differ = differing16(cur, ref);
        if (left < 16) differ &= (1u << left) - 1;
        if (differ != 0 && codes != nullptr) differ = maskRecords(codes, differ);
        if (differ == 0) return;
        o = putPiece(o, q - told, differ, cur, ref);
        told = q + 1;
    };
    // The parent's pieces as it told them, in runs between those told afresh (within a run the
    // bytes are the parent's, but for how far the first lies from the piece told before it).
    const ToldPiece* t = parentTold_.data();
    const ToldPiece* const tEnd = t + parentTold_.size();
    for (size_t w = 0;; ) {
        while (w < 4 && fresh.bits[w] == 0) ++w;
        const size_t q = w < 4 ? 64 * w + static_cast<size_t>(std::countr_zero(fresh.bits[w])) : SIZE_MAX;
        const ToldPiece* run = t;
        while (t < tEnd && t->piece < q) ++t;
        if (t != run) {
            o = putCount(o, run->piece - told);
            const uint8_t* const from = run->bytes;
            const size_t n = static_cast<size_t>((t - 1)->bytes + (t - 1)->length - from);
            std::memcpy(o, from, n);
            o += n;
            told = (t - 1)->piece + 1;
        }
        if (q == SIZE_MAX) break;
        fresh.bits[w] &= fresh.bits[w] - 1;
        if (t < tEnd && t->piece == q) ++t;  // told afresh instead
        tellFresh(q);
    }
    const size_t length = static_cast<size_t>(o - begin);
    out.shrinkBy(room - length);

    // Back as the parent is: only what changed.
    eachPiece(changed, [&](size_t q) {
        const size_t at = q < mapPieces_ ? mapAt + 16 * q : cellsAt + 16 * (q - mapPieces_);
        const size_t end = q < mapPieces_ ? mapAt + mapEnd_ : cellsAt + recordBytes;
        std::memcpy(c + at, p + at, std::min<size_t>(16, end - at));
    });
    eachPiece(water, [&](size_t q) {
        const size_t at = 16 * q;
        std::memcpy(c + waterAt + at, p + waterAt + at, std::min<size_t>(16, waterEnd_ - at));
    });
    copyPlayFields(child, parent);
    return length;
}

}  // namespace bd::solver
