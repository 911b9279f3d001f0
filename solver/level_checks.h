// The level designer's checks that the game's editor shows as well as the tools: a fresh game
// at a level's start, the solver's shortest search in the designer's terms, the idle frames of a
// solution, whether every key of it may come late, and whether an object the level's idea
// rests on is needed.
// barrowdeep-tool's checks (tools/level_design.h) build on these.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "session/script.h"
#include "world/state.h"
#include "world/text_map.h"

namespace bd::design {

// A fresh game at the start of a level map, with every object written as one of the legend
// characters of `remove` taken out, on the given water parity (the water's step count is never
// reset between levels, so a player may meet a level on either).
void startGame(const TextMap& map, const std::string& remove, bool oddSteps, Game& game);

// Every input a player can give is tried, frame by frame: the first script found is the
// shortest in frames, and a search that ends without one proves that the level cannot be
// finished.
struct SearchOptions {
    long maxStates = 1000000;
    // A stage of a long level: stop once the hero stands here (-1: only the exit counts).
    int reachX = -1, reachY = -1;
    const std::atomic<bool>* cancel = nullptr;  // set: the search stops (as one out of states)
    int threads = 1;
};

struct SearchResult {
    bool found = false;
    bool exhaustive = false;  // every reachable state was seen (no solution: proven)
    long states = 0;          // states explored
    int depth = 0;            // steps of the search reached
    std::vector<ScriptMove> script;  // the frames to the goal, when found
};

// The solver's search (solver/search.h), on `threads` threads (the same answer on any number).
SearchResult search(const Game& start, const SearchOptions& options);

// Water can flow in this level (a source or a spring): its water parity may change the timing.
bool canHoldWater(const Game& g);

// Plays moves from a copy of start; the frames it took to finish, or -1.
int framesToFinish(const Game& start, const std::vector<ScriptMove>& moves);

// Frames of the script in which the hero neither moved nor pushed anything: waits, and keys
// that changed nothing on the map beyond the way he faces.
int idleFrames(const Game& start, const std::vector<ScriptMove>& moves);
// Whether the key, pressed in state `now`, changes nothing on the map beyond the hero's facing.
bool keyChangesNothing(const Game& now, ScriptMove m);

// Every key of the script, 1 to `slack` frames late: can the level still be finished from
// there? Tries the rest of the script as it stands, then with the lateness taken out of the
// waits that follow, then a search.
struct SlackResult {
    bool ok = true;
    int frame = -1;    // 0-based frame of the key that cannot be late
    int late = 0;      // by how many frames
    bool proven = true;  // false: the search ran out of states rather than proving it
};
SlackResult checkSlack(const Game& start, const std::vector<ScriptMove>& moves, int slack, long maxStates,
                       const std::atomic<bool>* cancel = nullptr);

// The needs proof for one object: with it taken out the level cannot be finished on either
// water parity. `states` receives the states seen.
struct NeedResult {
    char object = 0;
    bool needed = false;
    bool proven = false;  // false: the search hit its state limit
    long states = 0;
    int solvedIn = 0;     // frames of a solution found without it
};
NeedResult checkNeed(const TextMap& map, char object, long maxStates, const std::atomic<bool>* cancel = nullptr);

// The legend characters of the needs: line.
std::string needsOf(const TextMap& map);

}  // namespace bd::design
