/*
 * Buffers input events and panel pixels between a window and the game. EventQueue is a ring;
 * PenTap compares frame counts to delay a quick release; PanelMemory hands out write pointers by
 * layout, and its refresh composes the upright picture and tells whether it changed.
 */
#include "platform/desktop/desktop_input.h"

#include <cstring>

namespace bd::shell {

void EventQueue::push(EventKind kind, int32_t key, int32_t x, int32_t y, int32_t mods) {
    if (count == kRoom) return;
    // The slot wraps: with head 30 and count 5 the event lands in slot 3.
    pending[(head + count) % kRoom] = PlatformEvent{kind, key, x, y, mods};
    ++count;
}

int EventQueue::pop(PlatformEvent& event) {
    if (count == 0) return 0;
    event = pending[head];
    head = (head + 1) % kRoom;
    --count;
    return 1;
}

void PenTap::press(int32_t frames) {
    down = 1;
    upHeld = 0;
    downFrame = frames;
}

int PenTap::release(int32_t frames) {
    if (!down) return 0;
    down = 0;
    // Pressed and released at count 7, the release is held; releaseDue(7) then gives 0 and
    // releaseDue(8) gives 1.
    if (frames != downFrame) return 1;
    upHeld = 1;
    return 0;
}

int PenTap::releaseDue(int32_t frames) {
    if (!upHeld || frames == downFrame) return 0;
    upHeld = 0;
    return 1;
}

uint8_t* PanelMemory::beginDraw(int32_t displayOpen) {
    if (!displayOpen || layout == PanelLayout::Direct) return nullptr;
    return reinterpret_cast<uint8_t*>(panel + panelBaseIndex(layout));
}

uint8_t* PanelMemory::directBase(int32_t displayOpen) {
    if (!displayOpen || layout != PanelLayout::Direct) return nullptr;
    directWritten = 1;  // written without begin and end: shown before the loop next waits
    return reinterpret_cast<uint8_t*>(panel + panelBaseIndex(layout));
}

void PanelMemory::read(uint16_t* out) const {
    for (int32_t r = 0; r < kPanelH; ++r)
        for (int32_t c = 0; c < kPanelW; ++c) out[r * kPanelW + c] = panel[panelIndex(layout, c, r)];
}

int PanelMemory::refresh(ViewTurn now) {
    directWritten = 0;
    const ViewTurn before = turn;
    turn = now;
    composeView(turn, layout, panel, fresh);
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(kPanelPixels);
    // Without shownOnce, a first picture of all zeros could match the zero-filled view and go
    // undrawn.
    if (shownOnce && before == now && std::memcmp(fresh, view, bytes) == 0) return 0;
    std::memcpy(view, fresh, bytes);
    shownOnce = 1;
    return 1;
}

}  // namespace bd::shell
