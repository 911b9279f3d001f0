// What the desktop layers (SDL2, Win32) share between their window events and the game: the
// queue of the handheld's events made from one window event, keys that release with the code
// they went down with, mouse clicks held as stylus taps until a frame has seen them, and the
// panel's memory with the upright picture last shown. Plain data, no window system calls.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl/shell_view.h"
#include "game/screens.h"
#include "world/state.h"

namespace bd::shell {

// Events made from one window event wait here, in order; a full queue drops new ones.
struct EventQueue {
    static constexpr int kRoom = 32;
    PlatformEvent pending[kRoom] = {};
    int head = 0;
    int count = 0;

    void push(EventKind kind, int32_t key, int32_t x = 0, int32_t y = 0);
    int pop(PlatformEvent& event);
};

// A key or button goes down with the handheld's code `code` (0: not the game's) and `held`
// keeps it, so its release matches even when the screen was reversed meanwhile; a repeat comes
// with the code of the first press.
void pressKey(EventQueue& queue, int32_t& held, int32_t code);
void releaseKey(EventQueue& queue, int32_t& held);

// A tap counts only while the pen is down when the next frame runs. A click is far shorter
// than a stylus tap, so its release waits until a frame has seen the press.
struct PenTap {
    int32_t down = 0;
    int32_t downFrame = 0;  // the game's frame count at the press
    int32_t upHeld = 0;     // a release waits for a frame

    void press(EventQueue& queue, int32_t frameCount, int32_t penX, int32_t penY);
    void release(EventQueue& queue, int32_t frameCount);
    // Before each poll: a held release goes once a frame has run.
    void releaseWhenSeen(EventQueue& queue, int32_t frameCount);
};

// The handheld's panel as the desktop keeps it, and the upright picture the window shows.
struct PanelView {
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
    // Turns the panel upright for the game's phase and screen (and the player's screens, shown
    // landscape while one is open) into `view`; 0 when the picture and its turn are the same as
    // last shown (a level standing still), so nothing need be drawn again.
    int refresh(const Game* game, const Screens* screens);
};

}  // namespace bd::shell
