// Helpers shared by the rule tests: maps as text, rule steps, sound requests.
#pragma once

#include <string>
#include <vector>

#include "rules/rules.h"
#include "tests/support/text_map.h"
#include "water/water.h"
#include "session/level_start.h"
#include "world/level.h"

namespace bd::test {

// Runs n rule steps; each call also takes the water step that comes with it.
inline void ruleSteps(Game& g, int n = 1) {
    for (int i = 0; i < n; ++i) {
        g.tick.tickCounter = 2;
        worldTick(g);
    }
}

inline int at(const Game& g, int x, int y, int k) { return g.world.map[mapIndex(x, y, k)]; }
inline CellState& stateOf(Game& g, int x, int y, int k) { return g.world.cells[mapIndex(x, y, k)]; }

// Ends the one-shot animation in that layer, as the frame advance does on its last frame.
inline void finishAnimation(Game& g, int x, int y, int k) { stateOf(g, x, y, k).flags = kAnimFinished; }

// The sound requests since the last call, in order; clears them.
inline std::vector<int> takeSounds(Game& g) {
    std::vector<int> out(g.sounds.ids, g.sounds.ids + g.sounds.count);
    g.sounds.count = 0;
    return out;
}

inline std::string middle(const Game& g) { return layerText(g, kMiddle); }
inline std::string ground(const Game& g) { return layerText(g, kGround); }
inline std::string top(const Game& g) { return layerText(g, kTop); }

// Fills every sub-cell of a cell with water.
inline void flood(Game& g, int x, int y) { waterSetCellBits(g.water, x, y, true, kWaterFull); }

}  // namespace bd::test
