/*
 * Turns window input into ordered game events and decides whether the window needs a new picture.
 * pressKey, releaseKey and PenTap feed an EventQueue, which pop empties from the front. PenTap
 * compares frame counts to hold back a release, so releaseWhenSeen has to be called regularly for
 * it to go out. PanelView hands out the panel's memory for drawing, and refresh then compares the
 * upright result with the picture last shown.
 */
#include "platform/desktop/desktop_input.h"

#include <cstring>

namespace bd::shell {

void EventQueue::push(EventKind kind, int32_t key, int32_t x, int32_t y) {
    if (count == kRoom) return;
    // The ring wraps around: with head 30 and 5 events waiting, the new one goes to slot 35 % 32 =
    // 3.
    pending[(head + count) % kRoom] = PlatformEvent{kind, key, x, y};
    ++count;
}

int EventQueue::pop(PlatformEvent& event) {
    if (count == 0) return 0;
    event = pending[head];
    head = (head + 1) % kRoom;
    --count;
    return 1;
}

void pressKey(EventQueue& queue, int32_t& held, int32_t code) {
    if (code == 0) return;
    if (held == 0) held = code;
    // Sends the stored code, not the new one: if the key went down as 37 and repeats as 39, the
    // game still gets 37.
    queue.push(EventKind::KeyDown, held);
}

void releaseKey(EventQueue& queue, int32_t& held) {
    if (held == 0) return;
    queue.push(EventKind::KeyUp, held);
    held = 0;
}

void PenTap::press(EventQueue& queue, int32_t frameCount, int32_t penX, int32_t penY) {
    down = 1;
    upHeld = 0;
    downFrame = frameCount;
    queue.push(EventKind::PenDown, 0, penX, penY);
}

void PenTap::release(EventQueue& queue, int32_t frameCount) {
    if (!down) return;
    down = 0;
    // Pressed and released both at frame count 40, the tap keeps its release back until the count
    // is no longer 40; released at 41, it goes out at once.
    if (frameCount == downFrame) upHeld = 1;
    else queue.push(EventKind::PenUp, 0);
}

void PenTap::releaseWhenSeen(EventQueue& queue, int32_t frameCount) {
    if (upHeld && frameCount != downFrame) {
        upHeld = 0;
        queue.push(EventKind::PenUp, 0);
    }
}

uint8_t* PanelView::beginDraw(int32_t displayOpen) {
    if (!displayOpen || layout == PanelLayout::Direct) return nullptr;
    // The base index counts 16-bit pixels, so it is added before the cast to bytes.
    return reinterpret_cast<uint8_t*>(panel + panelBaseIndex(layout));
}

uint8_t* PanelView::directBase(int32_t displayOpen) {
    if (!displayOpen || layout != PanelLayout::Direct) return nullptr;
    directWritten = 1;  // written without begin and end: shown before the loop next waits
    return reinterpret_cast<uint8_t*>(panel + panelBaseIndex(layout));
}

void PanelView::read(uint16_t* out) const {
    for (int32_t r = 0; r < kPanelH; ++r)
        for (int32_t c = 0; c < kPanelW; ++c) out[r * kPanelW + c] = panel[panelIndex(layout, c, r)];
}

int PanelView::refresh(const Game* game, const Screens* screens) {
    directWritten = 0;
    const int32_t screenOpen = screens != nullptr && screens->open != ScreenNone ? 1 : 0;
    const ViewTurn now =
        game != nullptr ? viewTurnFor(game->phase, game->screenFlipped, screenOpen) : ViewTurn::Portrait;
    const ViewTurn before = turn;
    turn = now;
    composeView(turn, layout, panel, fresh);
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(kPanelPixels);
    // The turn is compared as well as the pixels, because the same pixels under another turn must
    // still be drawn again. Until shownOnce is set, `view` holds no shown picture and the
    // comparison is skipped.
    if (shownOnce && before == now && std::memcmp(fresh, view, bytes) == 0) return 0;
    std::memcpy(view, fresh, bytes);
    shownOnce = 1;
    return 1;
}

}  // namespace bd::shell
