#include "solver/state_pack.h"

#include <cstring>

namespace bd::solver {

namespace {

constexpr size_t kCellBytes = 15;
constexpr size_t kTailBytes = 5 + kMaxDrains;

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

void putCount(std::vector<uint8_t>& out, size_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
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

// Length of the run of zero bytes in d[i, n).
inline size_t zeroRun(const uint8_t* d, size_t i, size_t n) {
    const size_t start = i;
    while (i + 8 <= n && load64(d + i) == 0) i += 8;
    while (i < n && d[i] == 0) ++i;
    return i - start;
}

// Length of the run in d[i, n) that holds no two zero bytes in a row (a single zero costs less
// as a literal than as a new run).
inline size_t literalRun(const uint8_t* d, size_t i, size_t n) {
    const size_t start = i;
    while (i < n) {
        if (d[i] != 0) {
            ++i;
        } else if (i + 1 < n && d[i + 1] != 0) {
            i += 2;
        } else {
            break;
        }
    }
    return i - start;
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

bool animationMatters(int id) {
    switch (id) {
        case ThrownSwitch:   // springs back when done
        case LitKeg:         // explodes when the fuse is out
        case LitBomb:
        case Explosion:      // spreads at its third frame, vanishes when done
        case KeyTurning:     // leaves the lock open when done
        case OpeningDoor:    // shows the exit when done
        case BallDropping:   // becomes a filled box when done
        case BurningCrate:   // burns away when done
            return true;
        default:
            return false;
    }
}

StatePacker::StatePacker(const Game& root) {
    w_ = root.world.mapWidth;
    h_ = root.world.mapHeight;
    const size_t cells = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    cellsAt_ = 0;
    waterAt_ = cells * kCellBytes;
    tailAt_ = waterAt_ + cells * 9;
    full_ = tailAt_ + kTailBytes;
    // Water comes only from the sources of the level's start and from springs; without either,
    // and with none standing, the step parity can never matter.
    waterMatters_ = root.water.sourceCount > 0;
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y)
            if (root.world.map[mapIndex(x, y, kTop)] == Spring) waterMatters_ = true;
    for (int r = 0; r < 3 * h_; ++r)
        for (int c = 0; c < 3 * w_; ++c) {
            const uint8_t f = root.water.grid.subcellFlags[r * kSubCols + c];
            if ((f & (kWaterFull | kWaterOpen)) == (kWaterFull | kWaterOpen)) waterMatters_ = true;
        }
    root_.assign(full_, 0);
    gather(root, root_.data());
    scratch_.assign(full_, 0);
}

void StatePacker::gather(const Game& g, uint8_t* full) const {
    const World& world = g.world;
    uint8_t* p = full + cellsAt_;
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y, p += kCellBytes) {
            for (int k = 0; k < kLayers; ++k) {
                const int i = mapIndex(x, y, k);
                const int id = world.map[i];
                const CellState& s = world.cells[i];
                p[k] = static_cast<uint8_t>(id);
                if (id == Empty) {
                    p[3 + k] = p[6 + k] = p[9 + k] = p[12 + k] = 0;
                    continue;
                }
                p[3 + k] = static_cast<uint8_t>(s.counter);
                if (animationMatters(id)) {
                    p[6 + k] = static_cast<uint8_t>(s.flags);
                    p[9 + k] = static_cast<uint8_t>(s.tick);
                    p[12 + k] = static_cast<uint8_t>(s.frame);
                } else {
                    p[6 + k] = p[9 + k] = p[12 + k] = 0;
                }
            }
        }
    const size_t cols = static_cast<size_t>(3 * w_);
    for (int r = 0; r < 3 * h_; ++r)
        std::memcpy(full + waterAt_ + r * cols, g.water.grid.subcellFlags + r * kSubCols, cols);
    uint8_t* t = full + tailAt_;
    t[0] = static_cast<uint8_t>(g.tick.tickCounter);
    t[1] = static_cast<uint8_t>(g.tick.switchOn);
    t[2] = static_cast<uint8_t>(g.hero.directionRequest);
    t[3] = waterMatters_ ? static_cast<uint8_t>(g.water.stepCounter & 1) : 0;
    t[4] = static_cast<uint8_t>(g.water.drainCount);
    for (int i = 0; i < kMaxDrains; ++i)
        t[5 + i] = i < g.water.drainCount ? static_cast<uint8_t>(g.water.drains[i].x * h_ + g.water.drains[i].y + 1) : 0;
}

size_t StatePacker::pack(const Game& g, std::vector<uint8_t>& out) const {
    uint8_t* d = scratch_.data();
    gather(g, d);
    const uint8_t* r = root_.data();
    size_t i = 0;
    for (; i + 8 <= full_; i += 8) {
        const uint64_t v = load64(d + i) ^ load64(r + i);
        std::memcpy(d + i, &v, 8);
    }
    for (; i < full_; ++i) d[i] ^= r[i];
    const size_t before = out.size();
    size_t pos = 0;
    while (pos < full_) {
        const size_t zeros = zeroRun(d, pos, full_);
        pos += zeros;
        const size_t lits = literalRun(d, pos, full_);
        putCount(out, zeros);
        putCount(out, lits);
        if (lits == 0) break;
        out.insert(out.end(), d + pos, d + pos + lits);
        pos += lits;
    }
    return out.size() - before;
}

void StatePacker::unpack(const uint8_t* bytes, size_t n, Game& g) const {
    uint8_t* d = scratch_.data();
    std::memcpy(d, root_.data(), full_);
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + n;
    size_t pos = 0;
    while (p < end) {
        pos += getCount(p);
        const size_t lits = getCount(p);
        if (lits == 0) break;
        for (size_t j = 0; j < lits; ++j) d[pos + j] ^= p[j];
        p += lits;
        pos += lits;
    }
    World& world = g.world;
    const uint8_t* c = d + cellsAt_;
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y, c += kCellBytes)
            for (int k = 0; k < kLayers; ++k) {
                const int i = mapIndex(x, y, k);
                world.map[i] = static_cast<int8_t>(c[k]);
                CellState& s = world.cells[i];
                s.counter = static_cast<int8_t>(c[3 + k]);
                s.flags = static_cast<int8_t>(c[6 + k]);
                s.tick = static_cast<int8_t>(c[9 + k]);
                s.frame = static_cast<int8_t>(c[12 + k]);
            }
    const size_t cols = static_cast<size_t>(3 * w_);
    for (int r = 0; r < 3 * h_; ++r)
        std::memcpy(g.water.grid.subcellFlags + r * kSubCols, d + waterAt_ + r * cols, cols);
    const uint8_t* t = d + tailAt_;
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
    if (w_ > 0 && h_ > 0) {
        const size_t mapEnd = static_cast<size_t>(mapIndex(w_ - 1, h_ - 1, kTop)) + 1;
        std::memcpy(dst.world.map, src.world.map, mapEnd);
        std::memcpy(dst.world.cells, src.world.cells, mapEnd * sizeof(CellState));
        std::memcpy(dst.water.grid.subcellFlags, src.water.grid.subcellFlags, static_cast<size_t>(3 * h_) * kSubCols);
    }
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
