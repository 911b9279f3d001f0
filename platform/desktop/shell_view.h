// What a front end's window shows of the handheld's panel, and where a click lands on it. Plain
// arithmetic, no window system calls: the front ends use it and the tests check it without a
// display.
#pragma once

#include <cstdint>

#include "platform/api/platform.h"

namespace bd::shell {

// The handheld's panel: 240 x 320 RGB565, column c 0..239 from the left and row r 0..319 from
// the top with the device standing upright.
using bd::kPanelH;
using bd::kPanelW;
using bd::PanelLayout;
inline constexpr int kPanelPixels = kPanelW * kPanelH;

// The panel's memory is 240 * 320 pixels whatever its layout, but the frame-buffer pointer
// handed to a writer is not always its first pixel: the index of the pixel that the pointer
// addresses, and the index of panel pixel (c, r).
int32_t panelBaseIndex(PanelLayout layout);
int32_t panelIndex(PanelLayout layout, int32_t c, int32_t r);

// How the window turns the panel for the player (the game's view says which).
using bd::ViewTurn;

// Width and height of the upright picture of a turn: 320 x 240 on its side, 240 x 320 upright.
int32_t viewWidth(ViewTurn turn);
int32_t viewHeight(ViewTurn turn);

// Panel pixel (c, r) under upright picture pixel (x, y).
void viewToPanel(ViewTurn turn, int32_t x, int32_t y, int32_t& c, int32_t& r);

// The upright picture of the panel memory (viewWidth * viewHeight pixels, top row first).
void composeView(ViewTurn turn, PanelLayout layout, const uint16_t* panelMemory, uint16_t* out);

// Where the picture lies in the window: a whole multiple of its size (the largest that fits),
// centred, with black around it. A window smaller than the picture gets it shrunk to fit.
struct PictureRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};
PictureRect fitPicture(int32_t windowW, int32_t windowH, int32_t pictureW, int32_t pictureH);
// The same, filling the window as far as the picture's shape allows (any size, not only whole
// multiples).
PictureRect fitPictureAnySize(int32_t windowW, int32_t windowH, int32_t pictureW, int32_t pictureH);

// The stylus position on the portrait panel for window point (wx, wy), or 0 when the point
// lies on the border around the picture.
int windowToPen(ViewTurn turn, const PictureRect& rect, int32_t wx, int32_t wy, int32_t& penX,
                int32_t& penY);

}  // namespace bd::shell
