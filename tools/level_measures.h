// What a level asks of the player, measured, for the tools: the solver's measures
// (solver/level_measures.h: actions, honest idle, the exploration with its traps and dead ends,
// difficulty), and here
//   object cost  what taking each kind of object out (or walling a fixed piece's cells up) does
//                to the shortest solution;
//   rank correlation, for the curve of the set.
// levels-report, the levels test and the evolver all use these.
#pragma once

#include <string>
#include <vector>

#include "session/script.h"
#include "solver/level_measures.h"
#include "world/text_map.h"

namespace bd::design {

// What taking a kind of object out does to the shortest solution.
struct ObjectCost {
    char object = 0;
    bool walled = false;  // its cells walled up rather than emptied
    enum Effect { Unsolvable, Longer, Shorter, OtherWay, Unchanged, Unknown } effect = Unknown;
    int frames = -1;      // the shortest without it (Longer, Shorter, OtherWay, Unchanged)
    long states = 0;
    bool matters() const { return effect != Unchanged; }
};
const char* effectWord(ObjectCost::Effect e);
// The pieces that stay where they are, whose cells are also walled up.
bool isFixedPiece(char object);
// The map's objects (the exit and the hero left out) whose cost is measured.
std::string costedObjects(const TextMap& map);
// Every costed object of the map, emptied, and each fixed piece also walled up, against the
// shortest solution (`shortest` frames; `shipped` is the level's script, which tells an object
// the solution never touches from one it only goes another way round), on the even water parity.
std::vector<ObjectCost> objectCosts(const TextMap& map, int shortest, const std::vector<ScriptMove>& shipped,
                                    long maxStates);
// A copy of the map with every cell of `object` walled up (all three layers: a wall).
void wallUp(TextMap& map, char object);

// Spearman's rank correlation of two series (ties share their mean rank); 0 for fewer than two.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace bd::design
