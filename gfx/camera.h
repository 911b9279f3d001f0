// The camera that scrolls a large map, and the level banner.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {

void resetCamera(Game& game);
void followHero(Game& game);
void showLevelBanner(Game& game, int32_t number, int32_t frames);

}  // namespace bd
