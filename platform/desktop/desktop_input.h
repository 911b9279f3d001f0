// What the front ends share between their window events and the game: the queue of events made
// from one window event, mouse clicks held as stylus taps until a frame has seen them, and the
// panel's memory with the upright picture last shown. Plain data, no window system calls.
#pragma once

#include <cstdint>

#include "platform/api/platform.h"
#include "platform/desktop/shell_view.h"

namespace bd::shell {

// Events made from one window event wait here, in order; a full queue drops new ones.
struct EventQueue {
    static constexpr int kRoom = 32;
    PlatformEvent pending[kRoom] = {};
    int head = 0;
    int count = 0;

    void push(EventKind kind, int32_t key, int32_t x = 0, int32_t y = 0, int32_t mods = 0);
    int pop(PlatformEvent& event);
};

// A tap counts only while the pen is down when the next frame runs. A click is far shorter
// than a stylus tap, so its release waits until a frame has seen the press. `frames` is the
// count of frames shown (PanelView::frames).
struct PenTap {
    int32_t down = 0;
    int32_t downFrame = 0;  // the frames shown at the press
    int32_t upHeld = 0;     // a release waits for a frame

    void press(int32_t frames);
    // 1 when the release goes to the game now (else it is held, or the pen was not down).
    int release(int32_t frames);
    // Before each poll: 1 once, when a held release goes now that a frame has been shown.
    int releaseDue(int32_t frames);
};

// The handheld's panel as a front end keeps it, and the upright picture it shows.
struct PanelMemory {
    uint16_t panel[kPanelPixels] = {};
    uint16_t view[kPanelPixels] = {};   // shown in the window
    uint16_t fresh[kPanelPixels] = {};  // the panel's picture of this frame
    PanelLayout layout = PanelLayout::Standard;
    ViewTurn turn = ViewTurn::SideLeft;
    int32_t shownOnce = 0;      // a picture has been shown since the window opened
    int32_t directWritten = 0;  // the directly written panel may have changed

    // The frame-buffer bases of platform.h (nullptr while the display is closed or for the
    // other kind of layout).
    uint8_t* beginDraw(int32_t displayOpen);
    uint8_t* directBase(int32_t displayOpen);
    // The panel upright, as platformReadPanel gives it.
    void read(uint16_t* out) const;
    // Turns the panel upright as the game's view says into `view`; 0 when the picture and its
    // turn are the same as last shown (a level standing still), so nothing need be drawn again.
    int refresh(ViewTurn now);
};

}  // namespace bd::shell
