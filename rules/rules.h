// Placement, the push chain, the world tick and the hero.
#pragma once

#include <cstdint>

#include "world/sounds.h"
#include "world/state.h"

namespace bd {

// Records a sound request (ids 1..14) for the frame loop to hand to the mixer.
void playSound(Game& game, int32_t id);

// Puts id into one layer of a cell of the level, restarting that layer's record.
void placeObject(Game& game, int x, int y, int layer, int id);
// Moves the middle-layer object of (x, y) one cell along (dx, dy), pushing what stands in the
// way first. strength is spent along the chain and the caller reads what is left.
// 1 when (x, y) may now be entered by whoever pushed, 0 when the push was refused.
int pushObject(Game& game, int x, int y, int dx, int dy, int32_t& strength, int32_t pusherKind);
// 1 when (x, y) lies in the level, its ground is neither fire nor lava and its middle is empty.
int cellIsOpen(const Game& game, int x, int y);

// True when (x, y) is a cell of the level in play.
inline bool insideLevel(const World& world, int x, int y) {
    return x >= 0 && y >= 0 && x < world.mapWidth && y < world.mapHeight;
}

// The code in layer k of cell (x, y).
inline int layerAt(const Game& g, int x, int y, int k) { return g.world.map[mapIndex(x, y, k)]; }

// One call per frame of play. withWaterTiles false leaves the water's display tiles as they
// were (for searches and checks that draw nothing); the rules play exactly the same.
void worldTick(Game& game, bool withWaterTiles = true);
// The part of worldTick after the water's step: the tick counter and, on every third tick, the
// rule step. The water's step reads nothing else of the game, so a search that plays several
// keys from one state steps its water once and plays the rest for each key.
void worldTickAfterWater(Game& game);
// What one rule step did, told by the rule step itself (for a search that packs a state from
// what its frame changed): the cells where an object was placed or came in (a bit for each,
// numbered row by row, y * kMapMaxWidth + x); besides those, a rule changes only the records of
// the cells it visits, which held a code with a rule when the step began. Whether a rule changed
// the water's sub-cells or its drains, and the map bytes that hold, after the step, a code whose
// rule waits for its animation (a bit for each map byte). Left as it was when the frame had no
// rule step.
struct RuleChanges {
    bool ruleStep;  // the frame had a rule step
    bool water;
    uint64_t placed[4];
    uint64_t timed[(kMapBytes + 63) / 64];
};
void worldTickAfterWater(Game& game, RuleChanges* changes);
// What the rule step finds on the map before its first visit: the survey of the whole level,
// the cells holding a code with a rule, and the map bytes holding a code whose rule waits for
// its animation. The same for every frame that starts from the same map (the water and the
// key do not change it), so a search that plays several keys from one state works it out once.
struct RuleScan {
    int32_t platesLoaded;
    int32_t noBallLeft;
    int32_t heroKey;  // y * kMapMaxWidth + x of the hero the rule step follows; -1: none
    uint64_t cells[4];  // a bit for each, numbered row by row: y * kMapMaxWidth + x
    uint64_t timed[(kMapBytes + 63) / 64];
};
void scanRuleStep(const Game& game, RuleScan& scan);
// With `scan` (what scanRuleStep gave for the map as this frame found it) the map is not
// scanned again.
void worldTickAfterWater(Game& game, RuleChanges* changes, const RuleScan* scan);
void resetWorldTick(Game& game);
// A direction key taken in this frame (1 right, 2 left, 3 up, 4 down; anything else is none):
// it becomes the hero's request and brings the rule step forward to this frame's tick.
void takeDirectionKey(Game& game, int32_t key);
// The rule step comes forward to this frame's tick without a request (what the level checker
// compares a key's frame with).
void bringRuleStepForward(Game& game);

// The hero's rules, run by the rule step at the visits of his cell.
void walkHero(Game& game, int x, int y);          // forms 6 and 32, at the middle-layer visit
void recoverBurntHero(Game& game, int x, int y);  // forms 34 and 35, at the middle-layer visit
void escapeHeat(Game& game, int x, int y);        // forms 6 and 32 in a hot cell

}  // namespace bd
