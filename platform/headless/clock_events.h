// The headless platform's clock and events, set by the tools and the tests: a virtual
// millisecond clock that only moves when told, and a queue of scripted events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/platform.h"

namespace bd::headless {

// Back to the start: clock 0, no events, nothing closed, counters 0.
void reset();

void setTicks(uint32_t ms);
void advanceTicks(uint32_t ms);

// Queues an event behind the pending ones; 0 when the queue is full.
int pushEvent(const PlatformEvent& event);
int pushKey(EventKind kind, int32_t key);  // CodeDown, CodeUp: the handheld's codes
int pushPen(EventKind kind, int32_t x, int32_t y);
int pendingEvents();

// What the game asked of the platform.
struct PlatformLog {
    int32_t bringToFront;   // calls of platformBringToFront
    int32_t waits;          // calls of platformWaitEvent
    uint32_t lastWaitMs;    // its last argument
    int32_t inputClosed;    // calls of platformCloseInput
    int32_t displayClosed;  // calls of platformCloseDisplay
    int32_t quitPosted;     // calls of platformPostQuit
    int32_t exitCode;       // the last exit code posted
};
const PlatformLog& log();

// The view the game handed over last, and the lines it told the player since the reset (each
// also goes to stderr).
const PanelView& lastView();
const std::vector<std::string>& linesTold();

}  // namespace bd::headless
