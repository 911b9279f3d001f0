// The level evolver: from a designer's seed map (an idea and the objects it must need) it tries
// small edits within the map's size — a wall put up or taken down, an object moved, copied or
// taken away, the hero moved — and keeps the candidates that score best on the design measures
// (level_measures.h). Every candidate kept is proven: the exploration saw every state it can
// reach and found the shortest solution, the level can be finished on both water parities, and
// each object it must need is proven needed. Candidates solved by the same script count as one
// (the best scoring stands for them). It proposes; a designer chooses and polishes.
//
// The same seed map, options and seed give the same candidates on any number of threads, unless
// the time budget ends the run early (the result says so). Memory: each thread holds one
// exploration of at most EvolveOptions::memoryLimit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/script.h"
#include "world/text_map.h"

namespace bd::design {

struct EvolveOptions {
    uint64_t seed = 1;
    int rounds = 300;             // candidates tried at most
    double maxSeconds = 60;       // the time budget (0: none)
    long maxStates = 300000;      // per exploration and per needs proof
    uint64_t memoryLimit = 256ull << 20;  // per exploration
    int keep = 5;                 // the best candidates kept
    int maxEdits = 3;             // edits made to a parent for one candidate, 1..maxEdits
    int jobs = 4;                 // threads measuring candidates (the answer is the same on any number)
    std::string needs;            // legend characters the candidates must need; empty: the map's needs line
};

struct Candidate {
    std::shared_ptr<TextMap> map;
    double score = 0;
    int actions = 0, traps = 0, firstActions = 0;
    double nearDeadShare = 0;
    int frames = 0, keys = 0, longestWait = 0;
    long states = 0;
    std::vector<ScriptMove> solution;  // the fewest keys among the shortest
    int round = 0;                     // the round that found it (0: the seed map)
    std::string edits;                 // what was done to its parent, in short
};

struct EvolveResult {
    std::vector<Candidate> best;  // best first
    int tried = 0;       // candidates made
    int proven = 0;      // of them, proven solvable and scored
    int rejected = 0;    // a repeat, not a valid level, or not proven within the budgets
    int needsFailed = 0;  // proven and good enough to keep, but not needing what it must
    bool stoppedByTime = false;
    std::string seedProblem;  // why the seed map itself was not kept, if it was not
};

// The score a candidate is ranked by: the difficulty of its decisions, less a little for every
// frame of its longest wait beyond the rule's 15.
double candidateScore(int actions, double trapShare, double nearDeadShare, long states, int longestWait);

EvolveResult evolve(const TextMap& seedMap, const EvolveOptions& options);

}  // namespace bd::design
