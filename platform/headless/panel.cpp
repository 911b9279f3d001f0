// The headless panel: three panel memories of 240 x 320 RGB565, one for each layout, kept in
// memory for tests and tools to read back.
#include "platform/headless/panel.h"

#include <cstring>

#include "platform/api/platform.h"

namespace bd {

namespace {

constexpr size_t kPanelBytes = kPanelW * kPanelH * 2;
// Where each layout's base P lies in its memory: the lowest address any pixel takes is P plus
// its offset here, so every pixel stays inside.
constexpr size_t kBaseOffset[3] = {
    0,                               // Standard: P + 2c + 480r >= P
    2 * (kPanelH - 1),               // Alt: P + 640c - 2r >= P - 638
    640 * (kPanelW - 1),             // Direct: P - 640c + 2r >= P - 152960
};

alignas(4) uint8_t panelMemory[3][kPanelBytes];
PanelLayout layout = PanelLayout::Standard;
char16_t oemInfo[100];
bool haveOemInfo = false;
int panelAvailable = 1;
int32_t framesShown = 0;

int layoutIndex(PanelLayout l) {
    int i = static_cast<int>(l);
    return i >= 0 && i < 3 ? i : 0;
}

uint8_t* base(PanelLayout l) { return panelMemory[layoutIndex(l)] + kBaseOffset[layoutIndex(l)]; }

ptrdiff_t offsetOf(PanelLayout l, int c, int r) {
    switch (l) {
        case PanelLayout::Alt: return 640 * c - 2 * r;
        case PanelLayout::Direct: return -640 * c + 2 * r;
        case PanelLayout::Standard: break;
    }
    return 2 * c + 480 * r;
}

}  // namespace

void headlessSetOemInfo(const char16_t* oem) {
    haveOemInfo = oem != nullptr;
    std::memset(oemInfo, 0, sizeof oemInfo);
    if (oem == nullptr) return;
    for (int i = 0; i < 99 && oem[i] != 0; ++i) oemInfo[i] = oem[i];
}

void headlessSetPanelAvailable(int available) { panelAvailable = available; }
int32_t headlessPanelLayout() { return static_cast<int32_t>(layout); }
int32_t headlessFramesShown() { return framesShown; }

void platformSetPanelLayout(PanelLayout l) { layout = static_cast<PanelLayout>(layoutIndex(l)); }

uint8_t* platformBeginDraw() {
    if (!panelAvailable || layout == PanelLayout::Direct) return nullptr;
    return base(layout);
}

void platformEndDraw() { ++framesShown; }

uint8_t* platformDirectPanelBase() { return panelAvailable ? base(PanelLayout::Direct) : nullptr; }

int platformReadPanel(uint16_t* out) {
    if (out == nullptr) return 0;
    const uint8_t* p = base(layout);
    for (int r = 0; r < kPanelH; ++r)
        for (int c = 0; c < kPanelW; ++c) std::memcpy(&out[r * kPanelW + c], p + offsetOf(layout, c, r), 2);
    return 1;
}

int platformOemInfo(char16_t out[100]) {
    if (!haveOemInfo) return 0;
    std::memcpy(out, oemInfo, sizeof oemInfo);
    return 1;
}

}  // namespace bd
