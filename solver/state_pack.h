// A game state of one level as the search stores it: the map, the records of its layers, the
// water, the tick and the hero's pending request, cropped to the level's size, as the difference
// from the level's first state with its runs of sameness squeezed out (a few dozen bytes where
// a whole `Game` is nearly nine thousand).
//
// Left out because no rule ever reads them: the display (water tiles, camera, banner, effort
// sprite, sounds), the level-wide conditions the rule step works out afresh each time, and the
// water's step parity in a level that can never hold water. The animations that only show are
// never stepped by the search (solver/search.h), so they stay as the first state had them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "session/step.h"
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

// A growing byte store that leaves new room unset (packing writes every byte it keeps).
class ByteBuffer {
public:
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    const uint8_t* data() const { return data_.get(); }
    uint8_t* data() { return data_.get(); }
    void clear() { size_ = 0; }
    void resize(size_t n) {
        reserve(n);
        size_ = n;
    }
    void reserve(size_t n) {
        if (n <= capacity_) return;
        // Exactly what is asked for a buffer filled once, else a half more each time.
        size_t c = size_ == 0 ? n : capacity_;
        while (c < n) c += c / 2 + 1;  // + 1: a buffer of one byte grows too
        std::unique_ptr<uint8_t[]> grown(new uint8_t[c]);
        if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = c;
    }
    // n more bytes at the end, unset; returns where they start.
    uint8_t* extend(size_t n) {
        reserve(size_ + n);
        uint8_t* at = data_.get() + size_;
        size_ += n;
        return at;
    }
    void shrinkBy(size_t n) { size_ -= n; }
    void release() {
        data_.reset();
        size_ = capacity_ = 0;
    }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class StatePacker {
public:
    // The level of `root` (its size, sources and whether it can ever hold water) and the state
    // every packed state is told against.
    explicit StatePacker(const Game& root);

    // Bytes of the full (unsqueezed) form.
    size_t fullSize() const;

    // Appends the packed form of `g` (a state of this level) to out; returns its length. Tells
    // whether the hero (in any form) is on the map. With `water` (what packWater gave for a
    // state whose water is the same as g's) the water is not packed again.
    size_t pack(const Game& g, ByteBuffer& out, bool* heroPresent = nullptr, const ByteBuffer* water = nullptr) const;

    // The water's part of the packed form alone, into out (emptied first).
    void packWater(const Game& g, ByteBuffer& out) const;
    // Whether a and b, states of this level, hold the same water.
    bool sameWater(const Game& a, const Game& b) const;

    // Writes a packed state into `g`, which must hold a state of this level (the root or any
    // state unpacked before): everything the packed form leaves out stays as it was.
    void unpack(const uint8_t* bytes, size_t n, Game& g) const;

    // What of `g` the rules read, whole (not told against the first state): the map, the rule
    // counters, the animations that rules wait for, the water, the tick and the request. Two
    // states with the same view play on alike, and pack alike.
    std::vector<uint8_t> ruleView(const Game& g) const;

    // Copies from src into dst just what one frame of play reads and writes in this level
    // (without the water's sub-cells when dst holds src's already).
    void copyPlayState(Game& dst, const Game& src, bool withWater = true) const;

    // The states one frame on from one state, packed from what their frame changed (the same
    // bytes as pack gives). First beginParent, with that state as the keys find it (its water
    // stepped) and its packed form (of it before the water's step: both must stay put until its
    // last successor is packed); then, for each successor, packChild with `child` holding the
    // state after the frame and `parent` the state beginParent was given (child was a copy of
    // it before the frame, as copyPlayState makes). packChild appends the packed form of child
    // to out and returns its length, tells whether the hero is on the map and whether the
    // frame left the water as it was (then `parentWater`, what packWater gave for parent, is
    // its water's part), and puts child back as parent is, copying only what the frame changed.
    // With `scan` (what scanRuleStep found on parent's map) and `frame`, only the pieces the
    // rules may have changed are looked at (the map and records where an object was placed or
    // came in, the records of cells with a rule or a timed animation); else all of them.
    void beginParent(const Game& parent, const uint8_t* bytes, size_t n, const RuleScan* scan = nullptr) const;
    size_t packChild(Game& child, const Game& parent, const ByteBuffer& parentWater, ByteBuffer& out, bool* heroPresent,
                     bool* sameWaterAsParent, const FrameChanges* frame = nullptr) const;

    int width() const { return w_; }
    int height() const { return h_; }
    bool waterMatters() const { return waterMatters_; }

    // A stretch of the bytes of a Game (from its first byte) that the packed form keeps.
    struct Span {
        uint32_t offset;
        uint32_t length;
    };

    // A bit for each 16-byte piece of a part of the packed form (at most 256 of them).
    struct PieceSet {
        uint64_t bits[4];
    };

private:
    // A piece the parent's packed form tells: its number and where its told bytes (which of
    // its bytes differ, and those bytes) lie.
    struct ToldPiece {
        uint32_t piece;
        uint32_t length;
        const uint8_t* bytes;
    };
    bool heroOnMap(const Game& g) const;
    // The map byte of a hero (in any form), or SIZE_MAX.
    size_t heroIndex(const Game& g) const;
    // What copyPlayState copies besides the map, the records and the water's sub-cells.
    static void copyPlayFields(Game& dst, const Game& src);
    void tail(const Game& g, uint8_t* out) const;
    uint8_t* packRest(const Game& g, uint8_t* o) const;

    int w_ = 0;
    int h_ = 0;
    bool waterMatters_ = false;
    size_t mapEnd_ = 0;    // bytes of the map (and records) up to the level's last cell
    size_t waterEnd_ = 0;  // sub-cell bytes up to the level's last one
    // The level's cells: the map, the records, the water sub-cells, each cropped to the level
    // (runs of bytes next to each other in a Game joined into one).
    std::vector<Span> map_, records_, water_;
    // Where each 16-byte piece the packed form numbers lies: water first, then the rest (map,
    // records, then the tail, whose pieces are told by an offset past the end of a Game).
    std::vector<uint32_t> waterPieces_, restPieces_;
    std::shared_ptr<const Game> root_;  // the first state, shared by the copies of a packer
    alignas(16) uint8_t rootTail_[32] = {};
    // Room for one state's tail: a packer serves one thread.
    alignas(16) mutable uint8_t tail_[32] = {};
    mutable size_t lastHero_ = kMiddle;  // where the hero was last found on the map
    // The parent of the successors being packed (beginParent): the pieces its packed form
    // tells of the map and records, and where its hero stands.
    mutable std::vector<ToldPiece> parentTold_;
    mutable size_t parentHero_ = 0;
    // The pieces of records that the parent's rule cells and timed animations lie in, and
    // whether there are so many that looking at everything costs less.
    mutable PieceSet watched_{};
    mutable bool watchAll_ = true;
    // Room of one thread's own: a copy of a packer starts without it.
    struct Scratch : ByteBuffer {
        Scratch() = default;
        Scratch(const Scratch&) {}
        Scratch& operator=(const Scratch&) { return *this; }
    };
    mutable Scratch childWater_;
    size_t mapPieces_ = 0, recordPieces_ = 0;
};

}  // namespace bd::solver
