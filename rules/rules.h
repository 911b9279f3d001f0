// Placement, the push chain, the world tick and the hero.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {

// Records a sound request (ids 1..14) for the frame loop to hand to the mixer.
void playSound(Game& game, int32_t id);

void placeObject(Game& game, int x, int y, int layer, int id);
int pushObject(Game& game, int x, int y, int dx, int dy, int32_t& strength, int32_t pusherKind);
int cellIsOpen(const Game& game, int x, int y);

void worldTick(Game& game);
void resetWorldTick(Game& game);

}  // namespace bd
