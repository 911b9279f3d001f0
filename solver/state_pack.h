// A game state of one level as the search stores it: only what can differ between two states of
// that level and can change what happens next, cropped to the level's size, as the difference
// from the level's first state with its runs of zeros squeezed out (a few dozen bytes where a
// whole `Game` is nearly nine thousand).
//
// Left out because no rule ever reads them: the display (water tiles, camera, banner, effort
// sprite, sounds), the frame of an animation that loops or that no rule waits for, the records
// of empty layers, the level-wide conditions the rule step works out afresh each time, and the
// water's step parity in a level that can never hold water.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/state.h"

namespace bd::solver {

// A 128-bit digest of a packed state; two different states share one with a chance of about
// n² / 2¹²⁹ among n states, far below anything a search here can reach.
struct Digest {
    uint64_t lo;
    uint64_t hi;
    bool operator==(const Digest& o) const { return lo == o.lo && hi == o.hi; }
};

Digest digestOf(const uint8_t* bytes, size_t n);

// True for the objects whose rules wait for their animation to end (or read its frame): their
// animation's progress is part of the state; every other object's is only shown.
bool animationMatters(int id);

class StatePacker {
public:
    // The level of `root` (its size, sources and whether it can ever hold water) and the state
    // every packed state is told against.
    explicit StatePacker(const Game& root);

    // Bytes of the full (unsqueezed) form.
    size_t fullSize() const { return full_; }

    // Appends the packed form of `g` (a state of this level) to out; returns its length.
    size_t pack(const Game& g, std::vector<uint8_t>& out) const;

    // Writes a packed state into `g`, which must hold a state of this level (the root or any
    // state unpacked before): everything the packed form leaves out stays as it was.
    void unpack(const uint8_t* bytes, size_t n, Game& g) const;

    // Copies from src into dst just what one frame of play reads and writes in this level.
    void copyPlayState(Game& dst, const Game& src) const;

    int width() const { return w_; }
    int height() const { return h_; }
    bool waterMatters() const { return waterMatters_; }

private:
    void gather(const Game& g, uint8_t* full) const;

    int w_ = 0;
    int h_ = 0;
    bool waterMatters_ = false;
    size_t cellsAt_ = 0;   // per cell: 3 codes, 3 counters, 3 flags, 3 ticks, 3 frames
    size_t waterAt_ = 0;   // 3w × 3h sub-cell flag bytes, row by row
    size_t tailAt_ = 0;    // tick counter, switch, direction request, parity, drains
    size_t full_ = 0;
    std::vector<uint8_t> root_;
    mutable std::vector<uint8_t> scratch_;  // one per packer: a packer serves one thread
};

}  // namespace bd::solver
