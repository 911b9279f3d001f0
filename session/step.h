// One frame of play: the only definition of it. The desktop game, the headless runner, the
// level checker, the solver and the tools all run a level frame by frame through stepFrame, so
// a script plays the same everywhere.
#pragma once

#include <cstdint>

#include "rules/animation.h"
#include "rules/rules.h"
#include "world/objects.h"
#include "world/state.h"

namespace bd {

// One frame of the level in play, as the frame loop runs it once the phase update is done:
// the camera follows the hero; a direction key taken in this frame (1 right, 2 left, 3 up,
// 4 down, as the hero's request; 0 none) becomes the hero's request and brings the rule step
// forward to this frame; the world ticks; every object's animation steps on and the effort
// sprite counts down; the level banner counts down. The sounds the frame asks for are added to
// game.sounds (whoever plays them empties the list); what the frame shows of the effort sprite and the banner is
// left in game.shown for the drawing.
// Without water tiles the frame plays the same but leaves the water's display tiles as they
// were: for the solver and the checker, where nothing draws them.
void stepFrame(Game& game, int32_t key, bool withWaterTiles = true);

// The same frame with only what some rule reads, for the solver: every rule runs as in
// stepFrame, but neither the water's display tiles nor the animations that only show, the
// camera or the banner are worked out (they stay as they were).
void stepRulesFrame(Game& game, int32_t key);
// stepRulesFrame in two halves: the water's step (the same whatever the key), then the rest
// with the key. stepRulesWater then stepRulesAfterWater is exactly stepRulesFrame.
void stepRulesWater(Game& game);
void stepRulesAfterWater(Game& game, int32_t key);

// What one frame of stepRulesAfterWater changed, as the rules tell it: whether it changed the
// water's sub-cells or drains other than by the water's own step, and the cells where an object
// was placed or came in (as RuleChanges). Every other change to the map and its records is to
// the records of cells that held a code with a rule, or a timed animation, as the frame began
// (what scanRuleStep finds).
struct FrameChanges {
    bool water;
    uint64_t placed[4];
};
void stepRulesAfterWater(Game& game, int32_t key, FrameChanges& changes);
// The same with what scanRuleStep found on the map as the frame finds it (it is not scanned again).
void stepRulesAfterWater(Game& game, int32_t key, FrameChanges& changes, const RuleScan* scan);

// The level is finished: the hero stood on the exit at a rule step.
inline bool levelFinished(const Game& game) { return game.progress.advanceRequest != 0; }

}  // namespace bd
