// The headless panel's settings, for tests and tools.
#pragma once

#include <cstdint>

namespace bd {

// The OEM information string the layer reports (copied; at most 99 characters are kept).
// nullptr means the device has none; an empty string is reported as an empty string.
void headlessSetOemInfo(const char16_t* oem);

// Whether platformBeginDraw and platformDirectPanelBase yield a frame buffer (1, the start) or
// nullptr (0), as while the display is not open.
void headlessSetPanelAvailable(int available);

// The layout set by platformSetPanelLayout.
int32_t headlessPanelLayout();

// Frames shown through platformEndDraw since the start.
int32_t headlessFramesShown();

}  // namespace bd
