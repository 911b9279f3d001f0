// The browser layer's event queue. Plain C++ without browser calls, so the rules that keep
// quick presses are checked natively.
//
// A browser delivers a key's press and release as two events that may both arrive before the
// game's loop next looks at its keys; handed over one after the other, the release would clear
// the press before readDirectionKeys saw it. So the queue holds back a release whose press was
// handed over since the loop last found the queue empty: the loop is told "nothing pending"
// once, reads its keys (and runs the frame the key asks for), and gets the release next.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace bd::web {

inline constexpr int kQueueRoom = 64;

struct EventQueue {
    PlatformEvent events[kQueueRoom];
    int head;
    int count;
    int8_t downSinceIdle[256];  // key codes handed over as pressed since the last empty answer
    int32_t anyDownSinceIdle;
};

inline void resetQueue(EventQueue& q) { q = EventQueue{}; }

// Queues an event; 0 when the queue is full (the event is dropped).
inline int pushEvent(EventQueue& q, const PlatformEvent& e) {
    if (q.count == kQueueRoom) return 0;
    q.events[(q.head + q.count) % kQueueRoom] = e;
    q.count += 1;
    return 1;
}

inline void forgetPresses(EventQueue& q) {
    if (!q.anyDownSinceIdle) return;
    for (int8_t& d : q.downSinceIdle) d = 0;
    q.anyDownSinceIdle = 0;
}

// The next event for the loop, or 0 for "nothing pending" (also when a release is held back).
inline int popEvent(EventQueue& q, PlatformEvent& out) {
    if (q.count == 0) {
        forgetPresses(q);
        return 0;
    }
    const PlatformEvent& next = q.events[q.head];
    if (next.kind == EventKind::KeyUp && q.downSinceIdle[next.key & 0xFF]) {
        forgetPresses(q);
        return 0;
    }
    out = next;
    q.head = (q.head + 1) % kQueueRoom;
    q.count -= 1;
    if (out.kind == EventKind::KeyDown) {
        q.downSinceIdle[out.key & 0xFF] = 1;
        q.anyDownSinceIdle = 1;
    }
    return 1;
}

// What a button of the on-screen pad or a game controller stands for; the page sends these, the
// layer turns them into the handheld's key codes. (Keyboard keys come with their desktop key
// codes and follow the player's key settings.)
enum Control : int32_t {
    ControlLeft = 0,
    ControlUp,
    ControlRight,
    ControlDown,
    ControlLeavePicture,
    ControlPrevLevel,
    ControlNextLevel,
    ControlRestart,
    ControlExit,
    ControlUndo,
    ControlLevelList,
    ControlCount
};

// Physical sources of presses (keyboard keys, pad buttons, stick directions, on-screen pad
// buttons), numbered by the page; each remembers the code it went down with, so that its
// release matches even when the screen was reversed meanwhile.
inline constexpr int kSourceCount = 128;

}  // namespace bd::web
