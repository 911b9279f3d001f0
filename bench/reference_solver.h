// The level solver as it was before the packed search: breadth-first over whole copies of the
// game, four keys or a wait of three frames per step, a 64-bit hash of each copy in a set. Kept
// only so the benchmark can measure the packed search against it in the same run.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "session/script.h"
#include "session/step.h"

namespace bd::bench {

// Folds the map, the water grid, the drains and the timing into one value in a fixed order; the
// order matters, because mix feeds each result into the next. referenceSolve remembers only this
// value and not the game, so a field left out here makes games that differ in it count as one
// state.
inline uint64_t referenceStateHash(const Game& g) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    };
    const World& w = g.world;
    for (int x = 0; x < w.mapWidth; ++x)
        for (int y = 0; y < w.mapHeight; ++y)
            for (int k = 0; k < kLayers; ++k) {
                const int i = mapIndex(x, y, k);
                const int id = w.map[i];
                if (id == Empty) continue;
                const CellState& s = w.cells[i];
                // The cell index sits from bit 40 up, with id, counter and flags in a byte each
                // below it. Going through uint8_t keeps a negative value from spreading its sign
                // bits over the other fields. Index 5, id 3, counter 2 and no flags give
                // 0x050302000000.
                uint64_t v = static_cast<uint64_t>(i) << 40 | static_cast<uint64_t>(static_cast<uint8_t>(id)) << 32 |
                             static_cast<uint64_t>(static_cast<uint8_t>(s.counter)) << 24 |
                             static_cast<uint64_t>(static_cast<uint8_t>(s.flags)) << 16;
                // Only one-shot animations add their frame and tick; other cells that differ just
                // in those two hash alike, which merges such states.
                if (ObjectTypeTable[id].animFlags == kAnimOneShot)
                    v |= static_cast<uint64_t>(static_cast<uint8_t>(s.frame)) << 8 | static_cast<uint8_t>(s.tick);
                mix(v);
            }
    bool wet = g.water.sourceCount > 0;
    const uint8_t* f = g.water.grid.subcellFlags;
    const int cols = 3 * w.mapWidth, rows = 3 * w.mapHeight;
    for (int r = 0; r < rows; ++r) {
        uint64_t acc = 0;
        for (int c = 0; c < cols; ++c) {
            const uint8_t b = f[r * kSubCols + c];
            if ((b & (kWaterFull | kWaterOpen)) == (kWaterFull | kWaterOpen)) wet = true;
            // Order-dependent, so the same bytes in other columns give another row value.
            acc = acc * 1099511628211ull + b;
        }
        mix(acc);
    }
    for (int i = 0; i < g.water.drainCount; ++i) mix(static_cast<uint64_t>(g.water.drains[i].x * 64 + g.water.drains[i].y));
    mix(static_cast<uint64_t>(g.water.drainCount));
    // Without a source or an open, full subcell the parity of the step counter is left out, so dry
    // states that differ only in it merge.
    if (wet) mix(static_cast<uint64_t>(g.water.stepCounter & 1) + 7);
    mix(static_cast<uint64_t>(g.tick.tickCounter) | static_cast<uint64_t>(g.tick.switchOn) << 8 |
        static_cast<uint64_t>(g.hero.directionRequest) << 16);
    return h;
}

// solved stays false both when the states run out and when the budget stops the search; states
// includes the start.
struct ReferenceResult {
    bool solved = false;
    uint64_t states = 0;
    uint64_t bytes = 0;  // the copies and the set at their largest
};

// Searches until solved or maxStates states are stored.
inline ReferenceResult referenceSolve(const Game& start, uint64_t maxStates, int waitFrames = 3) {
    struct Node {
        int32_t parent;
        ScriptMove key;
    };
    auto heroOnMap = [](const Game& g) {
        for (int x = 0; x < g.world.mapWidth; ++x)
            for (int y = 0; y < g.world.mapHeight; ++y)
                if (isAnyHero(g.world.map[mapIndex(x, y, kMiddle)])) return true;
        return false;
    };
    ReferenceResult r;
    std::vector<Node> nodes{{-1, 0}};
    std::unordered_set<uint64_t> seen{referenceStateHash(start)};
    std::vector<Game> frontier{start}, next;
    static const ScriptMove kKeys[5] = {1, 2, 3, 4, 0};
    while (!frontier.empty()) {
        next.clear();
        for (size_t f = 0; f < frontier.size(); ++f)
            for (int m = 0; m < 5; ++m) {
                // stepFrame changes the game in place, so each key needs its own copy of the
                // frontier entry.
                Game g = frontier[f];
                if (kKeys[m] > 0)
                    stepFrame(g, kKeys[m]);
                else
                    for (int i = 0; i < waitFrames && !levelFinished(g); ++i) stepFrame(g, 0);
                // Tested before the set, so the finishing game is not counted in states.
                if (levelFinished(g)) {
                    r.solved = true;
                    r.states = nodes.size();
                    return r;
                }
                // The hero test comes first, so a game without a hero is neither hashed nor
                // stored.
                if (!heroOnMap(g) || !seen.insert(referenceStateHash(g)).second) continue;
                nodes.push_back({static_cast<int32_t>(f), kKeys[m]});
                next.push_back(g);
                // Capacities count reserved memory too; 32 bytes per set entry is an estimate.
                const uint64_t bytes = (frontier.capacity() + next.capacity()) * sizeof(Game) +
                                       nodes.capacity() * sizeof(Node) + seen.size() * 32;
                if (bytes > r.bytes) r.bytes = bytes;
                if (nodes.size() >= maxStates) {
                    r.states = nodes.size();
                    return r;
                }
            }
        frontier.swap(next);
    }
    r.states = nodes.size();
    return r;
}

}  // namespace bd::bench
