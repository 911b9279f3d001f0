// Hints for the player: a way on to the exit from where he stands, worked out by the solver away
// from the frame loop. The game asks with a snapshot of the state in play and looks at the answer
// once per frame; a new question drops the old one.
//
// A level usually comes with ways known to finish it (its shipped solution, the player's best
// replay): every state along them, told apart by the digest of its packed form, is known to lead
// on. A hint then searches breadth-first from the state in play only until it meets one of those
// states (or the exit), and the way it found joins the known ones, so following the hints is
// instant. A way that does not finish the level when played from its start is set aside with one
// notice. Each answer is played through from the state asked about before it is given: the key
// shown leads to the exit. Without a known way the search goes all the way to the exit.
//
// With threads (BD_HINT_THREADS 1, the default) the search runs on a worker thread of its own and
// the frame loop never waits. Without them (the web build sets it to 0) the questions go to a
// HintRemote when one is set (the web page's worker: a second instance of the game's module,
// with the budget of one thread), whose answers come back through deliver(); with none the
// search runs at once, inside request(), under a smaller budget, so a frame may take a moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "solver/search.h"
#include "solver/state_pack.h"
#include "world/state.h"

#ifndef BD_HINT_THREADS
#define BD_HINT_THREADS 1
#endif

namespace bd::solver {

enum class HintStatus : int32_t {
    None = 0,     // nothing asked, or the question was dropped
    Searching,    // the solver is at work
    Ready,        // `key` (after `waitFrames` frames without a key) leads on to the exit
    Stuck,        // proven: the level can no longer be finished from here
    TooFar,       // the search ran out of its budget: no answer
};

struct Hint {
    HintStatus status = HintStatus::None;
    uint32_t question = 0;    // which request this answers
    Move key = 0;             // the next direction key, 1..4 (0 when the way on is only waiting)
    int32_t waitFrames = 0;   // frames to wait first
    int32_t framesLeft = 0;   // the frames of the whole way on
    int32_t heroX = -1;       // where the hero stood when asked
    int32_t heroY = -1;
};

// The threads a hint may use on this machine: one core is left to the frame loop, and past four
// a hint gains little (most answers take a few depths of a few hundred states).
int hintThreads();

struct HintBudget {
    int threads = hintThreads();
    uint64_t memoryLimit = 512ull << 20;
    uint64_t maxStates = 6000000;
};

// The cell of the hero (in any form); false when he is not on the map.
bool findHero(const Game& g, int32_t& x, int32_t& y);

// A way said to finish a level: its moves from the level's start, and where it comes from (for
// the notice when it does not).
struct KnownScript {
    std::string name;
    std::vector<Move> moves;
};

// The states of one level known to lead on to its exit, each with the moves on from it. Bounded:
// past kMaxStates states no more are kept (the hints still work, only slower).
class KnownWays {
public:
    static constexpr size_t kMaxStates = size_t{1} << 17;

    // `levelStart`: a state of the level (its start), against which states are packed.
    explicit KnownWays(const Game& levelStart);

    // Plays `moves` from `from` (a state of this level). When they finish the level every state
    // along them becomes known; 1. Else nothing is kept; 0.
    int add(const Game& from, const std::vector<Move>& moves);

    // The digest by which a state is known, its packed form left in `scratch`. What of `g` only
    // the picture reads is cleared first (no rule reads it): a state the game played and the
    // same state met by a search share one digest. One thread at a time.
    Digest digest(Game& g, ByteBuffer& scratch, bool* heroPresent = nullptr) const;
    // Whether the state of this digest is known; if so `out` gets the moves on to the exit.
    bool wayOn(const Digest& d, std::vector<Move>& out) const;

    size_t size() const { return used_; }
    const StatePacker& packer() const { return packer_; }

private:
    struct Entry {
        Digest digest;  // all zero: a free slot
        uint32_t way;
        uint32_t at;    // the state before ways_[way][at]
    };
    const Entry* find(const Digest& d) const;
    void insert(const Digest& d, uint32_t way, uint32_t at);

    StatePacker packer_;
    std::vector<std::vector<Move>> ways_;
    std::vector<Entry> slots_;
    size_t used_ = 0;
    size_t moveBytes_ = 0;
};

// A search from `now` to the first state that finishes the level or is known to lead on; the
// moves all the way to the exit, played through from `now`. Stops at the budget's states.
SearchResult searchToKnown(const Game& now, KnownWays& known, const HintBudget& budget,
                           const std::atomic<bool>* cancel = nullptr);

// Where a build without threads sends its questions instead of answering them at once. `level`
// hands over a service's level (as HintService::setLevel has it), `ask` a question (a state of
// that level, and the budget); either returns 0 when it cannot take them (the service then
// answers at once after all). The answer comes back through HintService::deliver.
struct HintRemote {
    int (*level)(uintptr_t service, const std::vector<Game>& starts, const std::vector<KnownScript>& scripts);
    int (*ask)(uintptr_t service, uint32_t question, const Game& now, const HintBudget& budget);
};
void setHintRemote(const HintRemote* remote);

// The known ways of a level from its possible first states and the ways said to finish it; a
// way that finishes from none of the starts is left out and named in `notice`. nullptr when
// there are no starts (or no memory for them).
std::unique_ptr<KnownWays> knownWaysOf(const std::vector<Game>& starts, const std::vector<KnownScript>& scripts,
                                       std::string& notice);

class HintService {
public:
    explicit HintService(const HintBudget& budget = HintBudget{});
    ~HintService();
    HintService(const HintService&) = delete;
    HintService& operator=(const HintService&) = delete;

    // The level in play from now on: `starts` its possible first states (one per water parity),
    // `scripts` the ways said to finish it (checked on the worker before the next answer; any
    // that does not finish from any start is left out with a notice). Questions of the level
    // before are dropped.
    void setLevel(std::vector<Game> starts, std::vector<KnownScript> scripts);
    // A line for the player about a known way that was set aside, once; empty when none.
    std::string takeNotice();

    // Asks for the way on from `now`; returns the question's number. A search still running for
    // an earlier question is stopped.
    uint32_t request(const Game& now);
    // The same, but the answer before stays until the new one is in (the world has run on since
    // it was asked: the same way on, asked again where the hero now stands). Without threads it
    // asks nothing: the answer before stays.
    uint32_t refresh(const Game& now);
    // Drops the current question (the state it was asked for has gone).
    void drop();
    // The latest answer (or Searching while there is none yet).
    Hint current() const;
    // An answer worked out elsewhere (by the HintRemote) for question h.question: shown if that
    // is still the question.
    void deliver(const Hint& h);
    // Who this service is to the HintRemote.
    uintptr_t remoteId() const { return reinterpret_cast<uintptr_t>(shared_.get()); }
    // The service of that id, while it lives; nullptr when none.
    static HintService* ofRemoteId(uintptr_t id);

    // Works out the answer for one state, where the caller waits for it; with `known` the search
    // stops at the known ways and the way found joins them.
    static Hint answer(const Game& now, const HintBudget& budget, const std::atomic<bool>* cancel = nullptr,
                       KnownWays* known = nullptr);

private:
    struct Shared;
    static void takeLevel(Shared& s);
    uint32_t ask(const Game& now, bool keep);
    std::unique_ptr<Shared> shared_;
    HintBudget budget_;
    int remoteLevel_ = 0;  // the level was handed to the HintRemote
};

}  // namespace bd::solver
