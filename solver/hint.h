// Hints for the player: the shortest way on from where he stands, worked out by the solver away
// from the frame loop. The game asks with a snapshot of the state in play and looks at the answer
// once per frame; a new question drops the old one.
//
// With threads (BD_HINT_THREADS 1, the default) the search runs on a worker thread of its own and
// the frame loop never waits. Without them (the web build without threads sets it to 0) the
// search runs at once, inside request(), under a smaller budget, so a frame may take a moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "solver/search.h"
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

struct HintBudget {
    int threads = 4;
    uint64_t memoryLimit = 512ull << 20;
    uint64_t maxStates = 6000000;
};

// The cell of the hero (in any form); false when he is not on the map.
bool findHero(const Game& g, int32_t& x, int32_t& y);

class HintService {
public:
    explicit HintService(const HintBudget& budget = HintBudget{});
    ~HintService();
    HintService(const HintService&) = delete;
    HintService& operator=(const HintService&) = delete;

    // Asks for the way on from `now`; returns the question's number. A search still running for
    // an earlier question is stopped.
    uint32_t request(const Game& now);
    // Drops the current question (the state it was asked for has gone).
    void drop();
    // The latest answer (or Searching while there is none yet).
    Hint current() const;

    // Works out the answer for one state, where the caller waits for it.
    static Hint answer(const Game& now, const HintBudget& budget, const std::atomic<bool>* cancel = nullptr);

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
    HintBudget budget_;
};

}  // namespace bd::solver
