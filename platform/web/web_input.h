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

#include "platform/api/keys.h"
#include "platform/api/platform.h"

namespace bd::web {

inline constexpr int kQueueRoom = 64;

struct EventQueue {
    PlatformEvent events[kQueueRoom];
    int head;
    int count;
    int8_t downSinceIdle[kKeyTableSize + kPadButtonCount];  // keys, then buttons, handed over as
                                                           // pressed since the last empty answer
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

// A move of the held pen (the editor's drag). Moves come faster than the loop reads them: one
// still waiting at the end of the queue with the same button is moved on instead (the editor
// paints every cell on the way from where the pen last was), so that a drag never fills the
// queue and drops the release.
inline int pushPenMove(EventQueue& q, const PlatformEvent& e) {
    if (q.count > 0) {
        PlatformEvent& last = q.events[(q.head + q.count - 1) % kQueueRoom];
        if (last.kind == EventKind::PenMove && last.key == e.key) {
            last.x = e.x;
            last.y = e.y;
            return 1;
        }
    }
    return pushEvent(q, e);
}

inline void forgetPresses(EventQueue& q) {
    if (!q.anyDownSinceIdle) return;
    for (int8_t& d : q.downSinceIdle) d = 0;
    q.anyDownSinceIdle = 0;
}

// Where a key's or a button's press is remembered; -1 for other events.
inline int pressSlot(const PlatformEvent& e) {
    const bool key = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
    const bool button = e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp;
    if (key && e.key > 0 && e.key < kKeyTableSize) return e.key;
    if (button && e.key > 0 && e.key < kPadButtonCount) return kKeyTableSize + e.key;
    return -1;
}

// The next event for the loop, or 0 for "nothing pending" (also when a release is held back).
inline int popEvent(EventQueue& q, PlatformEvent& out) {
    if (q.count == 0) {
        forgetPresses(q);
        return 0;
    }
    const PlatformEvent& next = q.events[q.head];
    const int slot = pressSlot(next);
    const bool release = next.kind == EventKind::KeyUp || next.kind == EventKind::ButtonUp;
    if (release && slot >= 0 && q.downSinceIdle[slot]) {
        forgetPresses(q);
        return 0;
    }
    out = next;
    q.head = (q.head + 1) % kQueueRoom;
    q.count -= 1;
    if (!release && slot >= 0) {
        q.downSinceIdle[slot] = 1;
        q.anyDownSinceIdle = 1;
    }
    return 1;
}

// What a button of the on-screen pad or a game controller stands for; the page sends these, the
// layer hands them over as the common pad's buttons (platform/api/keys.h). Keyboard keys come
// with their desktop key codes and are handed over as they are.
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
    ControlRedo,
    ControlHint,
    ControlCount
};

// Physical sources of presses (keyboard keys, pad buttons, stick directions, on-screen pad
// buttons), numbered by the page; each remembers the key or button it went down as, so that its
// release says the same.
inline constexpr int kSourceCount = 128;

inline int32_t padButtonForControl(int32_t control) {
    switch (control) {
        case ControlLeft: return PadLeft;
        case ControlUp: return PadUp;
        case ControlRight: return PadRight;
        case ControlDown: return PadDown;
        case ControlLeavePicture: return PadA;
        case ControlPrevLevel: return PadLeftShoulder;
        case ControlNextLevel: return PadRightShoulder;
        case ControlRestart: return PadB;
        case ControlExit: return PadBack;
        case ControlUndo: return PadX;
        case ControlLevelList: return PadStart;
        case ControlRedo: return PadY;
        case ControlHint: return PadRightStick;
        default: return PadNone;
    }
}

// The page's modifier bits (bd_web_key): 1 Shift, 2 Ctrl; the same as KeyShift and KeyCtrl.
static_assert(KeyShift == 1 && KeyCtrl == 2);

// What the page's input sources went down as.
struct Sources {
    int32_t key[kSourceCount];     // a desktop key, or 0
    int32_t button[kSourceCount];  // a pad button, or 0
};

// A keyboard key of source `source`: a press (down 1, a repeat 2) of desktop key `vk` with
// modifiers `mods`, or its release (down 0). A press the game does not take (`taken` false) is
// not handed over. 1 when the event went to the game.
inline int keyFromPage(EventQueue& q, Sources& s, int32_t source, int32_t vk, int32_t down, int32_t mods, bool taken) {
    if (source < 0 || source >= kSourceCount) return 0;
    int32_t& held = s.key[source];
    if (!down) {
        if (held == 0) return 0;
        pushEvent(q, PlatformEvent{EventKind::KeyUp, held, 0, 0, 0});
        held = 0;
        return 1;
    }
    if (vk <= 0 || vk >= kKeyTableSize || !taken) return 0;
    if (held == 0) held = vk;
    pushEvent(q, PlatformEvent{EventKind::KeyDown, held, 0, 0, (mods & (KeyShift | KeyCtrl)) | (down == 2 ? KeyRepeat : 0)});
    return 1;
}

// A button of the on-screen pad or a controller, source `source` standing for `control`.
inline void controlFromPage(EventQueue& q, Sources& s, int32_t source, int32_t control, int32_t down) {
    if (source < 0 || source >= kSourceCount) return;
    int32_t& held = s.button[source];
    if (!down) {
        if (held != 0) pushEvent(q, PlatformEvent{EventKind::ButtonUp, held, 0, 0, 0});
        held = 0;
        return;
    }
    const int32_t button = padButtonForControl(control);
    if (button == PadNone) return;
    if (held == 0) held = button;
    pushEvent(q, PlatformEvent{EventKind::ButtonDown, held, 0, 0, 0});
}

}  // namespace bd::web
