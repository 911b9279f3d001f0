// What the browser layer's files share beside platform/api/platform.h.
#pragma once

#include <cstdint>

namespace bd::web {

// Events wait in the queue for the loop.
int hasPendingEvents();

// What the loop last asked to wait, in milliseconds.
uint32_t lastWaitMs();

}  // namespace bd::web
