// The shortest way to finish a level, in frames: a breadth-first search over the frames of play
// that stores every state it meets once (packed, told apart by a 128-bit digest), one frame
// deeper at a time. The states of one depth are shared out among threads in fixed-size pieces
// and merged back in their order, so the answer is the same script on any number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/state.h"

namespace bd::solver {

// The moves of one frame: a direction key (1 right, 2 left, 3 up, 4 down) or 0, no key.
using Move = int8_t;

// One frame of play as the search plays it: every rule as in the game's own frame, without what
// only the picture reads (the water's display tiles, the animations no rule waits for).
void searchFrame(Game& game, Move key);

enum class Outcome {
    Solved,       // moves finish the level (or reach the cell asked for), and none shorter does
    NoSolution,   // every state reachable from the start was searched: it cannot be finished
    StateLimit,   // stopped at the state budget: not exhaustive
    MemoryLimit,  // stopped at the memory budget (or the machine had no more): not exhaustive
    FrameLimit,   // stopped at the frame budget: not exhaustive
    TimeLimit,    // stopped at the time budget: not exhaustive
    Cancelled,    // asked to stop
};

struct SearchProgress {
    int32_t depth;       // frames searched so far
    uint64_t states;     // distinct states stored
    uint64_t frontier;   // states at the current depth
    uint64_t memoryBytes;
    double seconds;
};

struct SearchOptions {
    int threads = 1;
    uint64_t memoryLimit = 2048ull << 20;
    uint64_t maxStates = 0;   // 0: no limit
    int32_t maxFrames = 0;    // 0: no limit
    double maxSeconds = 0;    // 0: no limit
    int32_t reachX = -1;      // with reachY: stop when the hero stands on this cell
    int32_t reachY = -1;
    void (*progress)(const SearchProgress&, void* user) = nullptr;  // about twice a second
    void* progressUser = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    void (*frame)(Game&, Move) = searchFrame;
};

struct SearchResult {
    Outcome outcome = Outcome::NoSolution;
    std::vector<Move> moves;   // the solution, one entry per frame
    int32_t framesSearched = 0;  // no solution has this many frames or fewer (unless Solved)
    uint64_t states = 0;       // distinct states stored
    uint64_t generated = 0;    // frames played
    uint64_t peakBytes = 0;    // the most memory the search held at once
    double seconds = 0;
};

// Searches from `start` (a state of a level in play).
SearchResult search(const Game& start, const SearchOptions& options);

// Whether the outcome is a search that saw everything it needed to (a proven answer).
inline bool exhaustive(Outcome o) { return o == Outcome::Solved || o == Outcome::NoSolution; }

const char* outcomeText(Outcome o);

}  // namespace bd::solver
