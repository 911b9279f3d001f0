// The cells a rule step has still to visit (the rules' own bookkeeping, not part of any state):
// those holding a code with a rule when the step began, and every cell an object is placed or
// moved into while the step goes on that the step has not passed yet. The rule step visits
// exactly these, in its order (bottom row first, left to right); every other cell holds nothing
// that any rule acts on, and visiting it would do nothing.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {

struct RuleVisits {
    // A bit for each cell, numbered row by row: y * kMapMaxWidth + x.
    uint64_t todo[(kMapMaxWidth * kMapMaxHeight + 63) / 64];
    uint64_t placed[(kMapMaxWidth * kMapMaxHeight + 63) / 64];  // an object was placed or came in
    int current;  // the cell being visited
    bool water;   // some rule changed the water's sub-cells or its drains
};
static_assert(kMapMaxWidth * kMapMaxHeight <= 256);

// The visits of the rule step running on this thread, if one is.
extern thread_local RuleVisits* tRuleVisits;

// An object was placed or moved into (x, y): the running rule step visits it if it is still to come.
inline void noteChangedCell(int x, int y) {
    RuleVisits* v = tRuleVisits;
    if (v == nullptr) return;
    const int key = y * kMapMaxWidth + x;
    v->placed[key >> 6] |= uint64_t{1} << (key & 63);
    if (key > v->current) v->todo[key >> 6] |= uint64_t{1} << (key & 63);
}

// A rule is about to change the water's sub-cells or its drains.
inline void noteWaterChange() {
    if (RuleVisits* v = tRuleVisits) v->water = true;
}

}  // namespace bd
