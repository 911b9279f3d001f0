// Clock, events and window of the headless platform. Nothing here waits: time passes only when
// a tool or test moves the clock.
#include "platform/headless/clock_events.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bd {

namespace {

constexpr int kQueueSize = 256;

// The queue is a ring: `head` is the oldest event and `count` how many wait, so the next free slot
// is (head + count) % kQueueSize.
struct Headless {
    uint32_t ticks;
    PlatformEvent queue[kQueueSize];
    int head;
    int count;
    headless::PlatformLog log;
    PanelView view;
};

Headless state{};
std::vector<std::string> told;

}  // namespace

namespace headless {

void reset() {
    // Also sets the clock back to 0 and drops waiting events; `told` lies outside the struct and
    // is cleared by itself.
    state = Headless{};
    told.clear();
}
void setTicks(uint32_t ms) { state.ticks = ms; }
void advanceTicks(uint32_t ms) { state.ticks += ms; }

// A full queue refuses the new event with 0 and keeps the old ones. With head 250 and 10 waiting,
// the event goes to slot 260 % 256 = 4.
int pushEvent(const PlatformEvent& event) {
    if (state.count == kQueueSize) return 0;
    state.queue[(state.head + state.count) % kQueueSize] = event;
    state.count += 1;
    return 1;
}

int pushKey(EventKind kind, int32_t key) { return pushEvent(PlatformEvent{kind, key, 0, 0}); }
int pushPen(EventKind kind, int32_t x, int32_t y) { return pushEvent(PlatformEvent{kind, 0, x, y}); }
int pendingEvents() { return state.count; }
// This and the two getters below return references to the live state, so a later call or reset()
// changes what the caller sees.
const PlatformLog& log() { return state.log; }
const PanelView& lastView() { return state.view; }
const std::vector<std::string>& linesTold() { return told; }

}  // namespace headless

uint32_t platformTicks() { return state.ticks; }

// With nothing waiting, `event` is left untouched.
int platformPollEvent(PlatformEvent& event) {
    if (state.count == 0) return 0;
    event = state.queue[state.head];
    state.head = (state.head + 1) % kQueueSize;
    state.count -= 1;
    return 1;
}

// Only records the request: the clock stands still until setTicks or advanceTicks moves it.
void platformWaitEvent(uint32_t ms) {
    state.log.waits += 1;
    state.log.lastWaitMs = ms;
}

void platformShowView(const PanelView& view) {
    // A tool has no window: a new line for the player goes to stderr.
    if (view.notices != state.view.notices && view.notices > 0) {
        std::fprintf(stderr, "barrowdeep: %s\n", view.notice);
        told.emplace_back(view.notice);
    }
    // Stored after the comparison above, which needs the previous count: the same view shown twice
    // tells its notice once.
    state.view = view;
}

void platformBringToFront() { state.log.bringToFront += 1; }

namespace {
std::string clipboard;  // the headless desktop's clipboard
}  // namespace

int platformSetClipboard(const char* text) {
    clipboard = text;
    return 1;
}

// A text longer than room - 1 bytes is cut, and the result is always closed with a zero.
int platformGetClipboard(char* out, size_t room) {
    if (clipboard.empty() || room == 0) return 0;
    std::snprintf(out, room, "%s", clipboard.c_str());
    return 1;
}

void platformCloseInput() { state.log.inputClosed += 1; }
void platformCloseDisplay() { state.log.displayClosed += 1; }

void platformPostQuit(int32_t exitCode) {
    state.log.quitPosted += 1;
    state.log.exitCode = exitCode;
    // Quit queues behind the events already waiting; the exit code goes to the log alone.
    headless::pushEvent(PlatformEvent{EventKind::Quit, 0, 0, 0});
}

}  // namespace bd
