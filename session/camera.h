// The camera that scrolls a large map, and the level banner: state of the frame of play, set
// at level start and moved on by every frame.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {

void resetCamera(Game& game);
void followHero(Game& game);
void showLevelBanner(Game& game, int32_t number, int32_t frames);

}  // namespace bd
