// What a level asks of the player, measured: the decisions of its solution rather than its size.
//
//   actions      the pushes and throws of a solution: a run of pushes of one object in one
//                direction is one action, and so is each switch thrown;
//   honest idle  the frames of a solution in which the player does nothing: waits, keys that
//                change nothing but the way the hero faces, and steps straight back;
//   explore      every state of the level reachable from its start (within a budget), with the
//                solution of the fewest keys among the shortest, the states that can no longer
//                reach the exit (dead ends), and the natural first actions (each object's first
//                push, each switch) that lose the level or make it much longer (traps);
//   difficulty   one figure from the above, for the curve of the set.
// The editor's verdicts show these as the level is made; levels-report, the levels test and the
// evolver (tools/level_measures.h) build on them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "session/script.h"
#include "world/state.h"

namespace bd::design {

// One action of a solution.
struct Action {
    int frame = 0;     // 0-based frame of its first push or its throw
    char object = 0;   // legend character of what was pushed or thrown
    int x = 0, y = 0;  // where that object stood
    int move = 0;      // the direction key, 1..4
    int pushes = 0;    // keys of the run that moved it
};
std::vector<Action> actionsOf(const Game& start, const std::vector<ScriptMove>& moves);

// The idle frames of a solution, by kind; `longestWait` is the longest run of idle frames.
struct HonestIdle {
    int waits = 0;      // no key
    int deadKeys = 0;   // a key that changed nothing but the facing
    int backSteps = 0;  // frames of a step there and straight back (two per reversal)
    int longestWait = 0;
    int longestAt = -1;  // 0-based frame where that run starts
    int total() const { return waits + deadKeys + backSteps; }
};
HonestIdle honestIdle(const Game& start, const std::vector<ScriptMove>& moves);

// A natural first action from the start and what it leads to.
struct FirstAction {
    char object = 0;
    int x = 0, y = 0, move = 0;
    int at = 0;       // frames before it, at the earliest
    enum Verdict { Fine, Longer, Lost, Unknown } verdict = Fine;
    int best = 0;     // the shortest finish with it as the first action, in frames (Fine, Longer)
};

struct ExploreOptions {
    long maxStates = 1500000;
    uint64_t memoryLimit = 512ull << 20;
    // Only the fewest-keys shortest solution is wanted: stop once it is known (the dead ends,
    // first actions and states figures are then left out).
    bool stopAtShortest = false;
    const std::atomic<bool>* cancel = nullptr;  // set: the exploration stops (as one over budget)
};

struct Exploration {
    bool complete = false;  // every reachable state was expanded: every verdict is proven
    long states = 0;
    int shortest = -1;      // frames of the shortest solution, -1: none found
    std::vector<ScriptMove> fewestKeys;  // the shortest solution with the fewest keys
    int fewestKeyCount = 0;
    long expanded = 0, dead = 0;    // states expanded, and those proven never to reach the exit
    long nearStates = 0, nearDead = 0;  // the same within the first half of the shortest solution
    std::vector<FirstAction> firstActions;
    int traps() const;      // first actions that lose the level or make it much longer
    double trapShare() const;
    double deadShare() const { return expanded > 0 ? static_cast<double>(dead) / static_cast<double>(expanded) : 0; }
    double nearDeadShare() const {
        return nearStates > 0 ? static_cast<double>(nearDead) / static_cast<double>(nearStates) : 0;
    }
    uint64_t peakBytes = 0;
};
// "Much longer": a first action whose best finish takes at least this much more than the shortest.
bool muchLonger(int best, int shortest);
Exploration explore(const Game& start, const ExploreOptions& options);

// The difficulty of a level: its actions, weighted by the share of natural first moves that
// are traps and the share of dead ends near the start, plus a little for the size of the
// search (a big search is work, but not insight).
double difficultyOf(int actions, double trapShare, double nearDeadShare, long states);

}  // namespace bd::design
