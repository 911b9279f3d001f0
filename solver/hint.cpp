#include "solver/hint.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#if BD_HINT_THREADS
#include <thread>
#endif

#include "session/history.h"
#include "session/step.h"
#include "solver/digest_set.h"
#include "solver/workers.h"

namespace bd::solver {

int hintThreads() {
#if BD_HINT_THREADS
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
#else
    return 1;
#endif
}

bool findHero(const Game& g, int32_t& x, int32_t& y) {
    for (int cx = 0; cx < g.world.mapWidth; ++cx)
        for (int cy = 0; cy < g.world.mapHeight; ++cy)
            if (isAnyHero(g.world.map[mapIndex(cx, cy, kMiddle)])) {
                x = cx;
                y = cy;
                return true;
            }
    x = y = -1;
    return false;
}

namespace {

constexpr Move kMoves[5] = {0, 1, 2, 3, 4};
constexpr uint32_t kNoParent = 0xffffffffu;
// A known state whose way on does not play through from the state in play (something the packed
// form leaves out differs) is passed over; after this many the known ways are not asked again.
constexpr int kMaxMisleads = 8;

// Sets to zero what the records hold only for the picture (the animation of an object whose rule
// never waits for it, anything of an empty layer), which the game's frame steps and the search's
// does not: a state played in the game and the same state met by a search are then one.
void clearShown(Game& g) {
    if (g.world.mapWidth <= 0 || g.world.mapHeight <= 0) return;
    const int end = mapIndex(g.world.mapWidth - 1, g.world.mapHeight - 1, kTop) + 1;
    for (int i = 0; i < end; ++i) {
        const int id = static_cast<uint8_t>(g.world.map[i]);
        CellState& c = g.world.cells[i];
        if (id != 0 && ruleWaitsForAnimation(id)) continue;
        c.tick = c.frame = c.flags = 0;
        if (id == 0) c.counter = 0;
    }
}

std::unique_ptr<Game> cleared(const Game& g) {
    auto c = std::make_unique<Game>(g);
    clearShown(*c);
    return c;
}

// The digest of a state as the known ways tell states apart.
Digest digestWith(const StatePacker& packer, Game& g, ByteBuffer& scratch, bool* heroPresent) {
    clearShown(g);
    scratch.clear();
    const size_t n = packer.pack(g, scratch, heroPresent);
    Digest d = digestOf(scratch.data(), n);
    d.lo |= 1;  // never the free-slot mark
    return d;
}

// Frames of `moves` from `from` until the level is finished, or 0 when it is not.
size_t framesToFinish(const Game& from, const std::vector<Move>& moves) {
    auto g = std::make_unique<Game>(from);
    g->progress.advanceRequest = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        searchFrame(*g, moves[i]);
        if (levelFinished(*g)) return i + 1;
    }
    return 0;
}


}  // namespace

KnownWays::KnownWays(const Game& levelStart) : packer_(*cleared(levelStart)), slots_(1024, Entry{{0, 0}, 0, 0}) {}

Digest KnownWays::digest(Game& g, ByteBuffer& scratch, bool* heroPresent) const {
    return digestWith(packer_, g, scratch, heroPresent);
}

const KnownWays::Entry* KnownWays::find(const Digest& d) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = d.lo & mask;; i = (i + 1) & mask) {
        const Entry& e = slots_[i];
        if (e.digest == d) return &e;
        if (e.digest.lo == 0 && e.digest.hi == 0) return nullptr;
    }
}

void KnownWays::insert(const Digest& d, uint32_t way, uint32_t at) {
    if ((used_ + 1) * 10 > slots_.size() * 7) {
        std::vector<Entry> old(slots_.size() * 2, Entry{{0, 0}, 0, 0});
        old.swap(slots_);
        used_ = 0;
        for (const Entry& e : old)
            if (e.digest.lo != 0 || e.digest.hi != 0) insert(e.digest, e.way, e.at);
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = d.lo & mask;; i = (i + 1) & mask) {
        Entry& e = slots_[i];
        if (e.digest == d) return;  // known already, by a way of its own
        if (e.digest.lo == 0 && e.digest.hi == 0) {
            e = Entry{d, way, at};
            ++used_;
            return;
        }
    }
}

bool KnownWays::wayOn(const Digest& d, std::vector<Move>& out) const {
    const Entry* e = find(d);
    if (e == nullptr) return false;
    const std::vector<Move>& way = ways_[e->way];
    out.assign(way.begin() + e->at, way.end());
    return true;
}

int KnownWays::add(const Game& from, const std::vector<Move>& moves) {
    const size_t frames = framesToFinish(from, moves);
    if (frames == 0) return 0;
    if (used_ + frames > kMaxStates || moveBytes_ + frames > kMaxStates * 4) return 1;  // finishes; no room to keep it
    ways_.emplace_back(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(frames));
    moveBytes_ += frames;
    const uint32_t way = static_cast<uint32_t>(ways_.size() - 1);
    auto g = std::make_unique<Game>(from);
    g->progress.advanceRequest = 0;
    ByteBuffer scratch;
    for (size_t i = 0; i < frames; ++i) {  // digest() clears what only shows: no rule reads it
        bool hero = false;
        const Digest d = digest(*g, scratch, &hero);
        if (hero) insert(d, way, static_cast<uint32_t>(i));
        searchFrame(*g, ways_[way][i]);
    }
    return 1;
}

namespace {

// What one piece of a depth's states gives, in their order: each new state met (its digest,
// parent, move, and packed bytes one after another), and where a move finished the level.
struct HintPiece {
    struct Met {
        Digest digest;
        uint32_t parent;
        uint16_t length;
        Move move;
        uint8_t finished;  // the move finished the level (nothing packed)
    };
    std::vector<Met> met;
    ByteBuffer bytes;
    uint64_t generated = 0;
};

// A worker's own: a packer (one serves one thread) and the states it plays.
struct HintCrew {
    StatePacker packer;
    std::unique_ptr<Game> watered, child;
    ByteBuffer water;  // the packed water of `watered`
    RuleScan scan;     // what the rule step finds on its map
    HintCrew(const StatePacker& p, const Game& root)
        : packer(p), watered(std::make_unique<Game>(root)), child(std::make_unique<Game>(root)) {}
};

constexpr size_t kHintPiece = 256;

}  // namespace

SearchResult searchToKnown(const Game& now, KnownWays& known, const HintBudget& budget, const std::atomic<bool>* cancel) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    SearchResult r;
    auto root = std::make_unique<Game>(now);
    root->progress.advanceRequest = 0;
    ByteBuffer scratch;
    std::vector<Move> way;
    int misleads = 0;

    std::vector<uint32_t> parents{kNoParent};
    std::vector<Move> moves{0};
    auto pathTo = [&](uint32_t node, Move last) {
        std::vector<Move> path{last};
        for (uint32_t n = node; parents[n] != kNoParent; n = parents[n]) path.push_back(moves[n]);
        std::reverse(path.begin(), path.end());
        return path;
    };
    auto done = [&](Outcome o) {
        r.outcome = o;
        r.states = parents.size();
        r.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        return r;
    };
    // The state of this digest lies on a known way: the way from `now` through it, if it plays
    // through to the exit (it joins the known ways).
    auto joins = [&](const Digest& d, std::vector<Move> path) {
        if (misleads >= kMaxMisleads || !known.wayOn(d, way)) return false;
        path.insert(path.end(), way.begin(), way.end());
        if (known.add(now, path) == 0) {
            ++misleads;
            return false;
        }
        path.resize(framesToFinish(now, path));
        r.moves = std::move(path);
        return true;
    };

    if (levelFinished(now)) return done(Outcome::Solved);
    DigestSet seen;
    ByteBuffer frontier, next;
    std::vector<size_t> offsets, nextOffsets;
    {
        bool hero = false;
        const Digest d = known.digest(*root, scratch, &hero);
        if (!hero) return done(Outcome::NoSolution);
        if (joins(d, {})) return done(Outcome::Solved);
        seen.insertGrowing(d);
        frontier.resize(scratch.size());
        std::memcpy(frontier.data(), scratch.data(), scratch.size());
        offsets = {0, scratch.size()};
    }
    Workers workers(std::max(1, budget.threads));
    std::vector<std::unique_ptr<HintCrew>> crews;
    for (int w = 0; w < workers.count(); ++w) crews.push_back(std::make_unique<HintCrew>(known.packer(), *root));
    std::vector<HintPiece> pieces;
    Pace pace;  // what a state's expansion costs: a small depth stays on this thread
    uint32_t firstId = 0;
    for (;;) {
        const size_t count = offsets.size() - 1;
        if (count == 0) return done(Outcome::NoSolution);
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return done(Outcome::Cancelled);
        // Every state of this depth, every move, piece by piece on the workers.
        const size_t pieceCount = (count + kHintPiece - 1) / kHintPiece;
        if (pieces.size() < pieceCount) pieces.resize(pieceCount);
        const bool ran = workers.run(pieceCount, [&](size_t p, int w) {
            HintPiece& piece = pieces[p];
            HintCrew& crew = *crews[static_cast<size_t>(w)];
            piece.met.clear();
            piece.bytes.clear();
            piece.generated = 0;
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return;
            for (size_t j = p * kHintPiece; j < std::min(count, (p + 1) * kHintPiece); ++j) {
                const uint32_t node = firstId + static_cast<uint32_t>(j);
                // As the search does: the water steps once for all the moves, and each move's
                // state is packed from what its frame changed (the same bytes as whole, which
                // leave out what only shows) and put back for the next.
                const uint8_t* const packed = frontier.data() + offsets[j];
                const size_t packedLength = offsets[j + 1] - offsets[j];
                Game& watered = *crew.watered;
                crew.packer.unpack(packed, packedLength, watered);
                stepRulesWater(watered);
                crew.packer.packWater(watered, crew.water);
                scanRuleStep(watered, crew.scan);
                crew.packer.beginParent(watered, packed, packedLength, &crew.scan);
                crew.packer.copyPlayState(*crew.child, watered);
                for (Move m : kMoves) {
                    Game& child = *crew.child;
                    FrameChanges changes;
                    stepRulesAfterWater(child, m, changes, &crew.scan);
                    ++piece.generated;
                    if (levelFinished(child)) {
                        piece.met.push_back(HintPiece::Met{{0, 0}, node, 0, m, 1});
                        return;  // nothing later in the piece is needed
                    }
                    bool hero = false;
                    const size_t at = piece.bytes.size();
                    const size_t n = crew.packer.packChild(child, watered, crew.water, piece.bytes, &hero, nullptr, &changes);
                    if (!hero) {  // taken away: this state can never finish
                        piece.bytes.resize(at);
                        continue;
                    }
                    Digest d = digestOf(piece.bytes.data() + at, n);
                    d.lo |= 1;  // never the free-slot mark
                    piece.met.push_back(HintPiece::Met{d, node, static_cast<uint16_t>(n), m, 0});
                }
            }
        }, count, pace);
        if (!ran) return done(Outcome::MemoryLimit);
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return done(Outcome::Cancelled);
        // In order: the first state that finishes or is known to lead on ends the search; the
        // others new here make the next depth.
        next.clear();
        nextOffsets.assign(1, 0);
        const uint32_t nextId = static_cast<uint32_t>(parents.size());
        for (size_t p = 0; p < pieceCount; ++p) {
            const HintPiece& piece = pieces[p];
            r.generated += piece.generated;
            size_t from = 0;
            for (const HintPiece::Met& met : piece.met) {
                if (met.finished) {
                    r.moves = pathTo(met.parent, met.move);
                    known.add(now, r.moves);
                    return done(Outcome::Solved);
                }
                const uint8_t* bytes = piece.bytes.data() + from;
                from += met.length;
                if (!seen.insertGrowing(met.digest)) continue;
                if (joins(met.digest, pathTo(met.parent, met.move))) return done(Outcome::Solved);
                std::memcpy(next.extend(met.length), bytes, met.length);
                nextOffsets.push_back(next.size());
                parents.push_back(met.parent);
                moves.push_back(met.move);
            }
        }
        r.framesSearched += 1;
        if (budget.maxStates > 0 && parents.size() >= budget.maxStates) return done(Outcome::StateLimit);
        uint64_t bytes = seen.bytes() + parents.capacity() * 5 + frontier.capacity() + next.capacity() +
                         (offsets.capacity() + nextOffsets.capacity()) * sizeof(size_t);
        for (const HintPiece& piece : pieces) bytes += piece.bytes.capacity() + piece.met.capacity() * sizeof(HintPiece::Met);
        r.peakBytes = std::max<uint64_t>(r.peakBytes, bytes);
        if (bytes > budget.memoryLimit) return done(Outcome::MemoryLimit);
        std::swap(frontier, next);
        std::swap(offsets, nextOffsets);
        firstId = nextId;
    }
}

namespace {

// The way on from `from`: up to the known ways where there are any (else to the exit, the way
// found joining the known ones).
SearchResult searchWayOn(const Game& from, const HintBudget& budget, const std::atomic<bool>* cancel, KnownWays* known) {
    if (known != nullptr && known->size() > 0) return searchToKnown(from, *known, budget, cancel);
    SearchOptions o;
    o.threads = budget.threads;
    o.memoryLimit = budget.memoryLimit;
    o.maxStates = budget.maxStates;
    o.cancel = cancel;
    SearchResult r = search(from, o);
    if (known != nullptr && r.outcome == Outcome::Solved) known->add(from, r.moves);
    return r;
}

// A way on that starts by waiting may only wait because the way found does: the wait is needed
// only when the key pressed now would do nothing, or would leave a level that can no longer be
// finished. Else the hint is the key now.
void waitOnlyIfNeeded(const Game& now, Hint& h, const HintBudget& budget, const std::atomic<bool>* cancel,
                      KnownWays* known) {
    auto after = std::make_unique<Game>(now);
    stepFrame(*after, h.key, false);
    if (!keyMovedSomething(takeSnapshot(now), *after)) return;
    const SearchResult r = searchWayOn(*after, budget, cancel, known);
    if (r.outcome != Outcome::Solved) return;
    h.waitFrames = 0;
    h.framesLeft = 1 + static_cast<int32_t>(r.moves.size());
}

}  // namespace

Hint HintService::answer(const Game& now, const HintBudget& budget, const std::atomic<bool>* cancel, KnownWays* known) {
    Hint h;
    findHero(now, h.heroX, h.heroY);
    const SearchResult r = searchWayOn(now, budget, cancel, known);
    switch (r.outcome) {
        case Outcome::Solved:
            h.status = HintStatus::Ready;
            h.framesLeft = static_cast<int32_t>(r.moves.size());
            for (Move m : r.moves) {
                if (m != 0) {
                    h.key = m;
                    break;
                }
                ++h.waitFrames;
            }
            if (h.key != 0 && h.waitFrames > 0) waitOnlyIfNeeded(now, h, budget, cancel, known);
            break;
        case Outcome::NoSolution: h.status = HintStatus::Stuck; break;
        case Outcome::Cancelled: h.status = HintStatus::None; break;
        default: h.status = HintStatus::TooFar; break;
    }
    return h;
}

struct HintService::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::unique_ptr<Game> asked;  // the state of the question waiting for the worker
    uint32_t questions = 0;
    Hint latest;
    std::atomic<bool> cancel{false};
    bool stop = false;
    // The level handed over by setLevel, for the worker to take up before its next answer.
    bool levelWaiting = false;
    std::vector<Game> starts;
    std::vector<KnownScript> scripts;
    std::unique_ptr<KnownWays> known;  // the worker's alone
    std::string notice;
#if BD_HINT_THREADS
    std::thread worker;
#endif
};

std::unique_ptr<KnownWays> knownWaysOf(const std::vector<Game>& starts, const std::vector<KnownScript>& scripts,
                                       std::string& notice) {
    if (starts.empty()) return nullptr;
    std::unique_ptr<KnownWays> known;
    try {
        known = std::make_unique<KnownWays>(starts[0]);
        for (const KnownScript& script : scripts) {
            int finishes = 0;
            for (const Game& start : starts) finishes += known->add(start, script.moves);
            if (finishes == 0) {
                if (!notice.empty()) notice += "; ";
                notice += script.name + " does not finish this level: the hints leave it aside";
            }
        }
    } catch (const std::bad_alloc&) {
        known.reset();
    }
    return known;
}

namespace {

const HintRemote* remoteNow = nullptr;
// The services alive, for the answers that come back from the remote.
std::mutex servicesMutex;
std::vector<HintService*> services;

}  // namespace

void setHintRemote(const HintRemote* remote) { remoteNow = remote; }

HintService* HintService::ofRemoteId(uintptr_t id) {
    std::lock_guard<std::mutex> lock(servicesMutex);
    for (HintService* s : services)
        if (s->remoteId() == id) return s;
    return nullptr;
}

// On the worker: the known ways of the level handed over, each checked from the level's start.
void HintService::takeLevel(Shared& s) {
    std::vector<Game> starts;
    std::vector<KnownScript> scripts;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.levelWaiting) return;
        s.levelWaiting = false;
        starts.swap(s.starts);
        scripts.swap(s.scripts);
    }
    s.known.reset();
    std::string notice;
    std::unique_ptr<KnownWays> known = knownWaysOf(starts, scripts, notice);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.known = std::move(known);
    if (!notice.empty()) s.notice = notice;
}

HintService::HintService(const HintBudget& budget) : shared_(std::make_unique<Shared>()), budget_(budget) {
    {
        std::lock_guard<std::mutex> lock(servicesMutex);
        services.push_back(this);
    }
#if BD_HINT_THREADS
    Shared* s = shared_.get();
    const HintBudget b = budget_;
    s->worker = std::thread([s, b] {
        std::unique_lock<std::mutex> lock(s->mutex);
        for (;;) {
            s->wake.wait(lock, [s] { return s->stop || s->asked != nullptr || s->levelWaiting; });
            if (s->stop) return;
            if (s->levelWaiting) {
                lock.unlock();
                takeLevel(*s);
                lock.lock();
                continue;
            }
            std::unique_ptr<Game> state = std::move(s->asked);
            const uint32_t question = s->questions;
            s->cancel = false;
            lock.unlock();
            Hint h;
            try {
                h = answer(*state, b, &s->cancel, s->known.get());
            } catch (const std::bad_alloc&) {
                h.status = HintStatus::TooFar;
            }
            h.question = question;
            lock.lock();
            // An answer to a question that has since been replaced or dropped is not shown.
            if (question == s->questions && s->latest.status != HintStatus::None) s->latest = h;
        }
    });
#endif
}

HintService::~HintService() {
    {
        std::lock_guard<std::mutex> lock(servicesMutex);
        services.erase(std::find(services.begin(), services.end(), this));
    }
#if BD_HINT_THREADS
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
    shared_->worker.join();
#endif
}

void HintService::setLevel(std::vector<Game> starts, std::vector<KnownScript> scripts) {
    Shared& s = *shared_;
    // With threads the worker thread answers; else the remote, if one takes the level.
    remoteLevel_ = !BD_HINT_THREADS && remoteNow != nullptr && !starts.empty() && remoteNow->level(remoteId(), starts, scripts);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.starts = std::move(starts);
        s.scripts = std::move(scripts);
        s.levelWaiting = true;
        ++s.questions;
        s.asked.reset();
        s.cancel = true;
        s.latest = Hint{};
    }
    s.wake.notify_all();
}

std::string HintService::takeNotice() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::string n;
    n.swap(shared_->notice);
    return n;
}

uint32_t HintService::request(const Game& now) { return ask(now, false); }
uint32_t HintService::refresh(const Game& now) {
#if BD_HINT_THREADS
    return ask(now, true);
#else
    // Worked out elsewhere, asking again holds nothing up.
    if (remoteNow != nullptr && remoteLevel_) return ask(now, true);
    // Without threads asking again would hold up the frames while the arrow shows: it stays.
    (void)now;
    return shared_->questions;
#endif
}

uint32_t HintService::ask(const Game& now, bool keep) {
    Shared& s = *shared_;
#if BD_HINT_THREADS
    auto state = std::make_unique<Game>(now);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.asked = std::move(state);
        ++s.questions;
        s.cancel = true;  // the running search, if any, gives up
        if (!keep || s.latest.status == HintStatus::None) {
            s.latest = Hint{};
            s.latest.status = HintStatus::Searching;
            s.latest.question = s.questions;
            findHero(now, s.latest.heroX, s.latest.heroY);
        }
    }
    s.wake.notify_all();
    return s.questions;
#else
    takeLevel(s);
    if (remoteNow != nullptr && remoteLevel_) {
        // Elsewhere, with the budget of one thread; the answer comes back through deliver().
        HintBudget one = budget_;
        one.threads = 1;
        if (remoteNow->ask(remoteId(), s.questions + 1, now, one)) {
            ++s.questions;
            if (!keep || s.latest.status == HintStatus::None) {
                s.latest = Hint{};
                s.latest.status = HintStatus::Searching;
                s.latest.question = s.questions;
                findHero(now, s.latest.heroX, s.latest.heroY);
            }
            return s.questions;
        }
    }
    HintBudget small = budget_;
    small.threads = 1;
    if (small.maxStates > 300000) small.maxStates = 300000;
    if (small.memoryLimit > (128ull << 20)) small.memoryLimit = 128ull << 20;
    ++s.questions;
    try {
        s.latest = answer(now, small, nullptr, s.known.get());
    } catch (const std::bad_alloc&) {
        s.latest = Hint{};
        s.latest.status = HintStatus::TooFar;
    }
    s.latest.question = s.questions;
    return s.questions;
#endif
}

void HintService::drop() {
    Shared& s = *shared_;
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.questions;
    s.asked.reset();
    s.cancel = true;
    s.latest = Hint{};
}

void HintService::deliver(const Hint& h) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (h.question == shared_->questions && shared_->latest.status != HintStatus::None) shared_->latest = h;
}

Hint HintService::current() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->latest;
}

}  // namespace bd::solver
