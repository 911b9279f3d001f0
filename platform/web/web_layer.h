// What the browser layer's files share beside platform/platform.h.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd::web {

// The game whose phase and screen turn the canvas follows.
void watchGame(const Game* game);

// Events (or a held-back pen release) wait for the loop.
int hasPendingEvents();

// What the loop last asked to wait, in milliseconds.
uint32_t lastWaitMs();

}  // namespace bd::web
