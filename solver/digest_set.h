// A set of state digests: open addressing, the all-zero digest marking a free slot (no stored
// digest is ever all zero). The search keeps one per shard of the states seen, reserving room
// before a depth's intake; a hint keeps one that grows as it goes.
#pragma once

#include <cstddef>
#include <vector>

#include "solver/state_pack.h"

namespace bd::solver {

struct DigestSet {
    std::vector<Digest> slots;
    size_t used = 0;

    bool contains(const Digest& d) const {
        if (slots.empty()) return false;
        const size_t mask = slots.size() - 1;
        for (size_t i = d.lo & mask;; i = (i + 1) & mask) {
            const Digest& s = slots[i];
            if (s == d) return true;
            if (s.lo == 0 && s.hi == 0) return false;
        }
    }
    void prefetch(const Digest& d) const {
        if (!slots.empty()) __builtin_prefetch(&slots[d.lo & (slots.size() - 1)]);
    }
    // 1 when d was new. There must be room (reserve).
    int insert(const Digest& d) {
        const size_t mask = slots.size() - 1;
        for (size_t i = d.lo & mask;; i = (i + 1) & mask) {
            Digest& s = slots[i];
            if (s == d) return 0;
            if (s.lo == 0 && s.hi == 0) {
                s = d;
                ++used;
                return 1;
            }
        }
    }
    // insert, making room first when the table would pass 70% full.
    int insertGrowing(const Digest& d) {
        reserve(used + 1);
        return insert(d);
    }
    static size_t capacityFor(size_t n) {
        size_t c = 64;
        while (c * 7 < n * 10) c *= 2;  // at most 70% full
        return c;
    }
    // Room for n digests in all.
    void reserve(size_t n) {
        const size_t want = capacityFor(n);
        if (want <= slots.size()) return;
        std::vector<Digest> old;
        old.swap(slots);
        slots.assign(want, Digest{0, 0});
        used = 0;
        for (const Digest& d : old)
            if (d.lo != 0 || d.hi != 0) insert(d);
    }
    size_t bytes() const { return slots.capacity() * sizeof(Digest); }
};

}  // namespace bd::solver
