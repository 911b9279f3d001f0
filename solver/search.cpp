#include "solver/search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "solver/digest_set.h"
#include "solver/state_pack.h"
#include "solver/workers.h"
#include "rules/rules.h"
#include "session/step.h"

namespace bd::solver {

void searchFrame(Game& game, Move key) { stepRulesFrame(game, key); }

const char* outcomeText(Outcome o) {
    switch (o) {
        case Outcome::Solved: return "solved";
        case Outcome::NoSolution: return "no solution";
        case Outcome::StateLimit: return "state budget reached";
        case Outcome::MemoryLimit: return "memory budget reached";
        case Outcome::FrameLimit: return "frame budget reached";
        case Outcome::TimeLimit: return "time budget reached";
        case Outcome::Cancelled: return "cancelled";
    }
    return "?";
}

namespace {

using Clock = std::chrono::steady_clock;

// The moves tried from every state, in this order: the first shortest script found is the one
// given, so between equally short ones the script that waits wins over one that presses keys.
constexpr Move kMoves[5] = {0, 1, 2, 3, 4};
constexpr int kMoveCount = 5;

constexpr int kShardBits = 8;
constexpr size_t kShards = size_t{1} << kShardBits;
constexpr uint32_t kNoParent = 0xffffffffu;
// The pieces of a depth: each this share of the states left to give out, and no smaller than
// this many states (a piece costs a little of its own: its table of digests met, its sort by
// shard, its part in the merge).
constexpr size_t kPieceShare = 64;
constexpr size_t kLeastPiece = 16;

inline size_t shardOf(const Digest& d) { return static_cast<size_t>(d.hi >> (64 - kShardBits)); }

// One shard of the set of states seen.
using SeenShard = DigestSet;

// A state met while expanding one depth, not seen at an earlier one. Its packed bytes follow
// those of the candidate before it in the piece's buffer.
struct Candidate {
    Digest digest;
    uint32_t parent;  // index in the frontier
    uint16_t length;  // of its packed bytes
    uint8_t move;
    uint8_t fresh;    // first of its kind at this depth: it is kept
};
static_assert(sizeof(Candidate) == 24);

// The digests a piece has met already, so that one state reached twice within the piece is
// stored once (most repeats come from the same or nearby states: a key against a wall does
// what a wait does).
struct PieceSeen {
    std::vector<Digest> slots;
    size_t used = 0;
    // Empty, with room for about n digests (at most 2^16: a fuller table takes nothing more).
    void clear(size_t n) {
        size_t want = 1 << 8;
        while (want < 2 * n && want < (size_t{1} << 16)) want *= 2;
        if (slots.size() != want) slots.resize(want);
        std::fill(slots.begin(), slots.end(), Digest{0, 0});
        used = 0;
    }
    void prefetch(const Digest& d) const { __builtin_prefetch(&slots[(d.lo >> 20) & (slots.size() - 1)]); }
    // 1 when d was new here; a full table takes nothing more (the merge still sorts it out).
    int insert(const Digest& d) {
        const size_t mask = slots.size() - 1;
        if (used * 4 >= slots.size() * 3) return 1;
        for (size_t i = (d.lo >> 20) & mask;; i = (i + 1) & mask) {
            Digest& s = slots[i];
            if (s == d) return 0;
            if (s.lo == 0 && s.hi == 0) {
                s = d;
                ++used;
                return 1;
            }
        }
    }
};

// What one piece of a frontier gives: its candidates in order, their packed bytes, and the
// candidates sorted by shard (stable, so the order within a shard stays the frontier's). Pieces
// next to each other are worked on at once by different threads: each has cache lines of its
// own, or every count one thread keeps would throw the line out of the other's cache.
struct alignas(64) Piece {
    std::vector<Candidate> candidates;
    ByteBuffer bytes;
    std::vector<uint32_t> byShard;
    uint32_t shardStart[kShards + 1];
    uint64_t generated = 0;
    int goalFound = 0;
    uint32_t goalParent = 0;
    Move goalMove = 0;
    size_t keptCount = 0;
    size_t keptBytes = 0;

    size_t memory() const {
        return candidates.capacity() * sizeof(Candidate) + bytes.capacity() + byShard.capacity() * 4 + sizeof *this;
    }
};

// The states of one depth, packed one after another.
struct Frontier {
    ByteBuffer bytes;
    std::vector<uint64_t> offsets;  // one more than there are states
    uint64_t firstId = 0;           // node id of the first state

    size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    size_t memory() const { return bytes.capacity() + offsets.capacity() * 8; }
};

// A worker's own equipment (on cache lines of its own, like a piece).
struct alignas(64) Crew {
    StatePacker packer;
    std::unique_ptr<Game> parent;
    std::unique_ptr<Game> child;
    std::unique_ptr<Game> watered;  // the parent after the water's step, which no key changes
    ByteBuffer water;               // the packed water of `watered`
    PieceSeen pieceSeen;
    RuleScan scan;                  // what the rule step finds on the parent's map
    explicit Crew(const StatePacker& p, const Game& root)
        : packer(p),
          parent(std::make_unique<Game>(root)),
          child(std::make_unique<Game>(root)),
          watered(std::make_unique<Game>(root)) {}
};

class Search {
public:
    Search(const Game& start, const SearchOptions& o)
        : options_(o), root_(std::make_unique<Game>(start)), packer_(*root_), workers_(o.threads) {
        // Nothing left over from before the start may pass for this level's first state.
        root_->progress.advanceRequest = 0;
        dryStart_ = root_->water.sourceCount == 0 &&
                    std::none_of(std::begin(root_->water.grid.subcellFlags), std::end(root_->water.grid.subcellFlags),
                                 [](uint8_t f) { return (f & kWaterFull) != 0; });
        for (int i = 0; i < workers_.count(); ++i) crews_.emplace_back(std::make_unique<Crew>(packer_, *root_));
        began_ = Clock::now();
        lastReport_ = began_;
    }

    SearchResult run();

private:
    bool goalReached(const Game& g) const {
        if (levelFinished(g)) return true;
        if (options_.reachX < 0) return false;
        return insideLevel(g.world, options_.reachX, options_.reachY) &&
               isAnyHero(g.world.map[mapIndex(options_.reachX, options_.reachY, kMiddle)]);
    }
    void expandPiece(size_t piece, int worker, size_t begin, size_t end);
    uint64_t memoryNow() const;
    void report(bool force);
    bool cancelled() const { return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed); }
    bool outOfTime() const {
        return options_.maxSeconds > 0 &&
               std::chrono::duration<double>(Clock::now() - began_).count() > options_.maxSeconds;
    }
    // Checked between pieces: a stop asked for, or the time is up.
    void checkStop() {
        if (cancelled()) stopNow_ = 1;
        if (outOfTime()) stopNow_ = 2;
    }
    std::vector<Move> pathTo(uint32_t node) const;
    SearchResult finish(Outcome o);

    SearchOptions options_;
    std::unique_ptr<Game> root_;
    StatePacker packer_;
    Workers workers_;
    std::vector<std::unique_ptr<Crew>> crews_;
    std::vector<SeenShard> seen_ = std::vector<SeenShard>(kShards);
    std::vector<uint32_t> parents_;  // by node id
    std::vector<Move> moves_;
    Frontier frontier_;
    std::vector<Piece> pieces_;
    size_t shardIncoming_[kShards];
    std::vector<size_t> pieceStarts_;  // where each piece of the depth begins, and the end
    std::atomic<size_t> firstGoalPiece_{SIZE_MAX};
    std::atomic<int> stopNow_{0};  // 1 cancelled, 2 out of time: the depth is left unfinished
    // What a state's expansion, a candidate's merge, count and copy cost on this machine: a
    // depth is shared out among as many workers as its size is worth.
    Pace expandPace_, mergePace_, countPace_, copyPace_;
    int32_t depth_ = 0;
    bool dryStart_ = false;  // no water in the first state, and nowhere it could come from
    uint64_t generated_ = 0;
    uint64_t peak_ = 0;
    Clock::time_point began_, lastReport_;
    SearchResult result_;
};

uint64_t Search::memoryNow() const {
    uint64_t m = frontier_.memory() + parents_.capacity() * 4 + moves_.capacity();
    for (const SeenShard& s : seen_) m += s.slots.capacity() * sizeof(Digest);
    for (const Piece& p : pieces_) m += p.memory();
    m += crews_.size() * (3 * sizeof(Game) + 2 * packer_.fullSize());
    return m;
}

void Search::report(bool force) {
    if (options_.progress == nullptr) return;
    const Clock::time_point now = Clock::now();
    if (!force && now - lastReport_ < std::chrono::milliseconds(500)) return;
    lastReport_ = now;
    SearchProgress p{depth_, parents_.size(), frontier_.size(), memoryNow(),
                     std::chrono::duration<double>(now - began_).count()};
    options_.progress(p, options_.progressUser);
}

std::vector<Move> Search::pathTo(uint32_t node) const {
    std::vector<Move> path;
    for (uint32_t n = node; parents_[n] != kNoParent; n = parents_[n]) path.push_back(moves_[n]);
    std::reverse(path.begin(), path.end());
    return path;
}

SearchResult Search::finish(Outcome o) {
    result_.outcome = o;
    result_.framesSearched = depth_;
    result_.states = parents_.size();
    result_.generated = generated_;
    peak_ = std::max(peak_, memoryNow());
    result_.peakBytes = peak_;
    result_.seconds = std::chrono::duration<double>(Clock::now() - began_).count();
    report(true);
    return result_;
}

void Search::expandPiece(size_t index, int worker, size_t begin, size_t end) {
    Piece& piece = pieces_[index];
    piece.candidates.clear();
    piece.bytes.clear();
    piece.generated = 0;
    piece.goalFound = 0;
    Crew& crew = *crews_[static_cast<size_t>(worker)];
    Game& parent = *crew.parent;
    Game& spare = *crew.child;
    Game& watered = *crew.watered;
    // Our own frame steps the water once for all the moves from a state.
    const bool shareWater = options_.frame == searchFrame;
    crew.pieceSeen.clear(5 * (end - begin));
    struct Pending {
        Digest digest;
        size_t offset;
        size_t length;
        Move move;
    } pending[kMoveCount];
    for (size_t j = begin; j < end; ++j) {
        if (firstGoalPiece_.load(std::memory_order_relaxed) < index) return;  // an earlier piece finishes first
        if (stopNow_.load(std::memory_order_relaxed) != 0) return;
        const uint64_t at = frontier_.offsets[j];
        // With the water shared the state is unpacked straight into the one the water steps on
        // (the water's step counter put back after, so that it stays as the packed state had it).
        crew.packer.unpack(frontier_.bytes.data() + at, static_cast<size_t>(frontier_.offsets[j + 1] - at),
                           shareWater ? watered : parent);
        const int32_t waterSteps = watered.water.stepCounter;
        size_t pendingCount = 0;
        if (shareWater) {
            // The water steps once for all the moves; each move's state is packed from what its
            // frame changed, and put back as it was for the next.
            // A state whose water is the first state's, in a level that starts without any,
            // has none: its water's step only counts itself.
            if (dryStart_ && frontier_.bytes.data()[at] == 0) {
                ++watered.water.stepCounter;
                crew.water.clear();
            } else {
                stepRulesWater(watered);
                crew.packer.packWater(watered, crew.water);
            }
            scanRuleStep(watered, crew.scan);  // every move starts from this map
            crew.packer.beginParent(watered, frontier_.bytes.data() + at, static_cast<size_t>(frontier_.offsets[j + 1] - at),
                                    &crew.scan);
            crew.packer.copyPlayState(spare, watered);
        }
        FrameChanges changes;
        for (int m = 0; m < kMoveCount; ++m) {
            Game& child = spare;
            if (shareWater) {
                stepRulesAfterWater(child, kMoves[m], changes, &crew.scan);
            } else {
                crew.packer.copyPlayState(child, parent);
                options_.frame(child, kMoves[m]);
            }
            ++piece.generated;
            if (goalReached(child)) {
                piece.goalFound = 1;
                piece.goalParent = static_cast<uint32_t>(j);
                piece.goalMove = kMoves[m];
                watered.water.stepCounter = waterSteps;
                size_t seen = firstGoalPiece_.load();
                while (index < seen && !firstGoalPiece_.compare_exchange_weak(seen, index)) {
                }
                return;
            }
            const size_t offset = piece.bytes.size();
            bool hero = false;
            const size_t length = shareWater ? crew.packer.packChild(child, watered, crew.water, piece.bytes, &hero, nullptr, &changes)
                                             : crew.packer.pack(child, piece.bytes, &hero);
            if (!hero) {  // taken away: this state can never finish
                piece.bytes.resize(offset);
                continue;
            }
            Digest d = digestOf(piece.bytes.data() + offset, length);
            d.lo |= 1;  // never the free-slot mark
            seen_[shardOf(d)].prefetch(d);
            crew.pieceSeen.prefetch(d);
            pending[pendingCount++] = Pending{d, offset, length, kMoves[m]};
        }
        // The states seen before are looked up once all the moves are played, by when the
        // memory they sit in is on its way; the new ones' bytes close up behind each other.
        size_t to = pendingCount > 0 ? pending[0].offset : piece.bytes.size();
        for (size_t k = 0; k < pendingCount; ++k) {
            const Pending& c = pending[k];
            if (seen_[shardOf(c.digest)].contains(c.digest) || !crew.pieceSeen.insert(c.digest)) continue;
            if (to != c.offset) std::memmove(piece.bytes.data() + to, piece.bytes.data() + c.offset, c.length);
            to += c.length;
            piece.candidates.push_back(Candidate{c.digest, static_cast<uint32_t>(j), static_cast<uint16_t>(c.length),
                                                 static_cast<uint8_t>(c.move), 0});
        }
        piece.bytes.resize(to);
        watered.water.stepCounter = waterSteps;
    }
    // Sort by shard for the merge, keeping the order within each shard.
    uint32_t counts[kShards + 1] = {};
    for (const Candidate& c : piece.candidates) ++counts[shardOf(c.digest) + 1];
    for (size_t s = 0; s < kShards; ++s) counts[s + 1] += counts[s];
    std::memcpy(piece.shardStart, counts, sizeof counts);
    piece.byShard.resize(piece.candidates.size());
    for (uint32_t i = 0; i < piece.candidates.size(); ++i)
        piece.byShard[counts[shardOf(piece.candidates[i].digest)]++] = i;
}

SearchResult Search::run() {
    // The start state is node 0.
    {
        ByteBuffer bytes;
        packer_.pack(*root_, bytes);
        Digest d = digestOf(bytes.data(), bytes.size());
        d.lo |= 1;
        seen_[shardOf(d)].reserve(1);
        seen_[shardOf(d)].insert(d);
        parents_.push_back(kNoParent);
        moves_.push_back(0);
        frontier_.bytes.resize(bytes.size());
        std::memcpy(frontier_.bytes.data(), bytes.data(), bytes.size());
        frontier_.offsets = {0, bytes.size()};
        frontier_.firstId = 0;
    }
    if (goalReached(*root_)) return finish(Outcome::Solved);
    for (;;) {
        if (frontier_.size() == 0) return finish(Outcome::NoSolution);
        if (cancelled()) return finish(Outcome::Cancelled);
        if (options_.maxFrames > 0 && depth_ >= options_.maxFrames) return finish(Outcome::FrameLimit);
        if (options_.maxStates > 0 && parents_.size() >= options_.maxStates) return finish(Outcome::StateLimit);

        // Expand: every state of this depth, every move. The pieces' size does not depend on the
        // number of threads (nor would the answer if it did). They shrink as the depth goes on,
        // each a share of what is left, so that the threads run out of work at about the same
        // time: a depth lasts only a few milliseconds, and a thread left with a large piece at
        // its end keeps all the others waiting.
        const size_t n = frontier_.size();
        pieceStarts_.clear();
        for (size_t at = 0; at < n;) {
            pieceStarts_.push_back(at);
            at += std::min(n - at, std::max<size_t>(kLeastPiece, (n - at) / kPieceShare));
        }
        pieceStarts_.push_back(n);
        const size_t pieceCount = pieceStarts_.size() - 1;
        if (pieces_.size() < pieceCount) pieces_.resize(pieceCount);
        firstGoalPiece_ = SIZE_MAX;
        const bool ok = workers_.run(
            pieceCount,
            [&](size_t p, int worker) {
                expandPiece(p, worker, pieceStarts_[p], pieceStarts_[p + 1]);
                if (worker == 0) {
                    checkStop();
                    report(false);
                }
            },
            n, expandPace_);
        for (size_t p = 0; p < pieceCount; ++p) generated_ += pieces_[p].generated;
        peak_ = std::max(peak_, memoryNow());
        if (!ok) return finish(Outcome::MemoryLimit);
        checkStop();
        if (stopNow_ != 0) return finish(stopNow_ == 1 ? Outcome::Cancelled : Outcome::TimeLimit);
        const size_t goalPiece = firstGoalPiece_.load();
        if (goalPiece != SIZE_MAX) {
            const Piece& piece = pieces_[goalPiece];
            result_.moves = pathTo(static_cast<uint32_t>(frontier_.firstId + piece.goalParent));
            result_.moves.push_back(piece.goalMove);
            ++depth_;
            return finish(Outcome::Solved);
        }
        ++depth_;  // no solution has depth_ frames or fewer
        if (cancelled()) return finish(Outcome::Cancelled);

        // Merge, one shard per task: the first of each new state in frontier order is kept.
        // How many candidates each shard takes (piece by piece: each piece's counts lie together).
        uint64_t incoming = 0;
        uint64_t growth = 0, rehash = 0;
        std::fill(std::begin(shardIncoming_), std::end(shardIncoming_), 0);
        for (size_t p = 0; p < pieceCount; ++p) {
            const uint32_t* starts = pieces_[p].shardStart;
            for (size_t s = 0; s < kShards; ++s) shardIncoming_[s] += starts[s + 1] - starts[s];
        }
        for (size_t s = 0; s < kShards; ++s) {
            const size_t in = shardIncoming_[s];
            incoming += in;
            const size_t want = SeenShard::capacityFor(seen_[s].used + in);
            if (want > seen_[s].slots.size()) {
                growth += (want - seen_[s].slots.size()) * sizeof(Digest);
                rehash = std::max<uint64_t>(rehash, seen_[s].slots.size() * sizeof(Digest));
            }
        }
        // While a shard grows it holds its old slots too, one shard per worker at a time; the
        // next frontier and its nodes then take at most what the candidates hold now, less the
        // frontier that is let go first.
        const uint64_t expected = memoryNow() + growth + rehash * static_cast<uint64_t>(workers_.count()) + incoming * 13;
        peak_ = std::max(peak_, expected);
        if (expected > options_.memoryLimit) return finish(Outcome::MemoryLimit);
        const bool merged = workers_.run(kShards, [&](size_t s, int) {
            const size_t in = shardIncoming_[s];
            if (in == 0) return;
            SeenShard& shard = seen_[s];
            shard.reserve(shard.used + in);
            for (size_t p = 0; p < pieceCount; ++p) {
                Piece& piece = pieces_[p];
                for (uint32_t k = piece.shardStart[s]; k < piece.shardStart[s + 1]; ++k) {
                    Candidate& c = piece.candidates[piece.byShard[k]];
                    c.fresh = static_cast<uint8_t>(shard.insert(c.digest));
                }
            }
        }, static_cast<size_t>(incoming), mergePace_);
        if (!merged) return finish(Outcome::MemoryLimit);

        // The next frontier: the kept candidates, piece by piece, in order (counted by the
        // pieces themselves, at once).
        workers_.run(pieceCount, [&](size_t p, int) {
            Piece& piece = pieces_[p];
            size_t kept = 0, bytes = 0;
            for (const Candidate& c : piece.candidates)
                if (c.fresh) {
                    ++kept;
                    bytes += c.length;
                }
            piece.keptCount = kept;
            piece.keptBytes = bytes;
        }, static_cast<size_t>(incoming), countPace_);
        size_t keptTotal = 0, bytesTotal = 0;
        std::vector<size_t> keptBefore(pieceCount + 1), bytesBefore(pieceCount + 1);
        for (size_t p = 0; p < pieceCount; ++p) {
            const Piece& piece = pieces_[p];
            keptBefore[p] = keptTotal;
            bytesBefore[p] = bytesTotal;
            keptTotal += piece.keptCount;
            bytesTotal += piece.keptBytes;
        }
        const size_t firstId = parents_.size();
        if (firstId + keptTotal >= kNoParent) return finish(Outcome::StateLimit);
        const uint64_t parentsFirstId = frontier_.firstId;
        // Its states are all expanded: only their nodes are needed now, and its room takes the
        // next depth (kept from depth to depth, it is not asked of the system and set up afresh
        // each time; what is too small is let go first, so the two are never held at once).
        Frontier next = std::move(frontier_);
        frontier_ = Frontier();
        next.bytes.clear();
        if (next.bytes.capacity() < bytesTotal) next.bytes.release();
        next.offsets.clear();
        if (next.offsets.capacity() < keptTotal + 1) std::vector<uint64_t>().swap(next.offsets);
        bool built = true;
        try {
            next.bytes.resize(bytesTotal);
            next.offsets.resize(keptTotal + 1);
            parents_.resize(firstId + keptTotal);
            moves_.resize(firstId + keptTotal);
        } catch (const std::bad_alloc&) {
            built = false;
        }
        if (!built) return finish(Outcome::MemoryLimit);
        next.firstId = firstId;
        next.offsets[keptTotal] = bytesTotal;
        peak_ = std::max(peak_, memoryNow() + next.memory());
        workers_.run(pieceCount, [&](size_t p, int) {
            const Piece& piece = pieces_[p];
            size_t k = keptBefore[p], at = bytesBefore[p];
            size_t from = 0;
            for (const Candidate& c : piece.candidates) {
                const size_t offset = from;
                from += c.length;
                if (!c.fresh) continue;
                std::memcpy(next.bytes.data() + at, piece.bytes.data() + offset, c.length);
                next.offsets[k] = at;
                parents_[firstId + k] = static_cast<uint32_t>(parentsFirstId + c.parent);
                moves_[firstId + k] = static_cast<Move>(c.move);
                ++k;
                at += c.length;
            }
        }, static_cast<size_t>(incoming), copyPace_);
        frontier_ = std::move(next);
        report(false);
    }
}

}  // namespace

SearchResult search(const Game& start, const SearchOptions& options) {
    try {
        Search s(start, options);
        return s.run();
    } catch (const std::bad_alloc&) {
        SearchResult r;
        r.outcome = Outcome::MemoryLimit;
        return r;
    }
}

}  // namespace bd::solver
