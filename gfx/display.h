// The display writers: once a frame, the last step of the frame loop copies the landscape back
// buffer onto the portrait panel, turned by 90 degrees, and leaves the buffer black.
//
// Normal turn (the picture turned clockwise; full-screen pictures and every phase but Playing):
// buffer (x, y) goes to panel (239 - y, x). Flipped turn (screenFlipped set while Playing):
// to panel (y, 319 - x).
#pragma once

#include "gfx/draw.h"
#include "platform/api/platform.h"
#include "world/state.h"

namespace bd {

using DisplayWriter = void (*)(const Game&, BackBuffer&);

// The panel rows of 240 pixels one after the other, through begin/end draw.
void writeDisplayStandard(const Game& game, BackBuffer& buffer);
// A step to the next column 640 bytes forward, down a row 2 bytes back; through begin/end draw.
void writeDisplayAlt(const Game& game, BackBuffer& buffer);
// Straight into the directly written panel: next column 640 bytes back, down a row 2 forward.
void writeDisplayDirect(const Game& game, BackBuffer& buffer);

// The writer for a device's OEM information string: "Compaq" with '8' as its fifteenth
// character the direct writer, any other "Compaq" and "Palmax" the alternative one, anything
// else (an empty string, nullptr) the standard one. The maker words are compared exactly.
DisplayWriter selectDisplayWriterFor(const char16_t* oem);

// Reads the device's OEM string, picks its writer and tells the panel layer the layout.
DisplayWriter selectDisplayWriter();

// What every writer does once it has its panel: stores each back-buffer pixel at its place in
// the turn of the moment (layout as in platform/api/platform.h, base its P) and sets it to 0, in one
// pass. With no panel (base nullptr) the buffer is only cleared.
void copyToPanel(const Game& game, BackBuffer& buffer, uint8_t* base, PanelLayout layout);

// The panel layout a writer expects.
PanelLayout panelLayoutOf(DisplayWriter writer);

}  // namespace bd
