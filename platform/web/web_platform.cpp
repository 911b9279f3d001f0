// The browser layer: the clock, the page's input as the handheld's keys and stylus, and the
// panel shown on the page's canvas. The page (page.js) calls the exported bd_web_* functions;
// the layer calls the page through the small EM_JS functions below.
#include <emscripten.h>

#include <cstring>

#include "game/controls.h"
#include "game/screens.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "platform/sdl/shell_view.h"
#include "platform/web/web_input.h"
#include "platform/web/web_layer.h"

namespace bd {

namespace {

using shell::Arrow;
using shell::ViewTurn;

// The page draws the picture: width x height RGBA pixels at `rgba`.
EM_JS(void, jsShowPicture, (const uint8_t* rgba, int32_t width, int32_t height), {
    if (Module.bdPage) Module.bdPage.show(rgba, width, height);
});

struct Web {
    web::EventQueue queue;
    const Game* game = nullptr;
    int32_t displayOpen = 1;
    int32_t inputOpen = 1;
    int32_t quitPosted = 0;
    int32_t shownOnce = 0;
    int32_t directWritten = 0;
    uint32_t waitMs = 0;

    uint16_t panel[shell::kPanelPixels] = {};
    uint16_t view[shell::kPanelPixels] = {};
    uint16_t fresh[shell::kPanelPixels] = {};
    uint32_t rgba[shell::kPanelPixels] = {};
    PanelLayout layout = PanelLayout::Standard;
    ViewTurn turn = ViewTurn::Portrait;

    Screens* screens = nullptr;
    Settings* settings = nullptr;
    Settings defaults{};
    void (*settingsChanged)() = nullptr;

    int32_t sourceCode[web::kSourceCount] = {};
    int32_t penDown = 0;
    int32_t penDownFrame = 0;
    int32_t penUpHeld = 0;
};

Web page;

int32_t frameCount() { return page.game != nullptr ? page.game->loop.frameCount : 0; }

void push(EventKind kind, int32_t key, int32_t x = 0, int32_t y = 0) {
    web::pushEvent(page.queue, PlatformEvent{kind, key, x, y});
}

const Settings& settings() {
    if (page.settings != nullptr) return *page.settings;
    static bool made = false;
    if (!made) defaultSettings(page.defaults);
    made = true;
    return page.defaults;
}

// The handheld's code for a desktop key (its virtual-key code) under the player's key settings;
// 0 for keys the game does not use. Escape is always the exit key, as on the desktop.
int32_t codeForKey(int32_t vk) {
    if (vk == kVkEscape) return shell::kKeyExit;
    const int32_t action = actionForKey(settings(), vk);
    if (action >= 0) return codeForAction(action);
    return vk == 46 ? 46 : 0;  // Delete, when it does nothing else, clears a key in the settings
}

void press(int32_t source, int32_t code) {
    int32_t& held = page.sourceCode[source];
    if (code == 0) return;
    if (held == 0) held = code;
    push(EventKind::KeyDown, held);  // a repeat comes with the code of the first press
}

void release(int32_t source) {
    int32_t& held = page.sourceCode[source];
    if (held == 0) return;
    push(EventKind::KeyUp, held);
    held = 0;
}


int32_t codeForControl(int32_t control) {
    switch (control) {
        case web::ControlLeft: return shell::padKeyForArrow(Arrow::Left);
        case web::ControlUp: return shell::padKeyForArrow(Arrow::Up);
        case web::ControlRight: return shell::padKeyForArrow(Arrow::Right);
        case web::ControlDown: return shell::padKeyForArrow(Arrow::Down);
        case web::ControlLeavePicture: return shell::kKeyLeavePicture;
        case web::ControlPrevLevel: return shell::kKeyPrevLevel;
        case web::ControlNextLevel: return shell::kKeyNextLevel;
        case web::ControlRestart: return shell::kKeyRestart;
        case web::ControlExit: return shell::kKeyExit;
        case web::ControlUndo: return kKeyUndo;
        case web::ControlLevelList: return kKeyLevelList;
        default: return 0;
    }
}

uint8_t widen5(uint16_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(uint16_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Every RGB565 value as the canvas's bytes R, G, B, A (little-endian words), made once.
const uint32_t* canvasColours() {
    static uint32_t table[65536];
    static bool made = false;
    if (!made) {
        for (uint32_t v = 0; v < 65536; ++v)
            table[v] = static_cast<uint32_t>(widen5(static_cast<uint16_t>(v >> 11))) |
                       static_cast<uint32_t>(widen6(static_cast<uint16_t>((v >> 5) & 63))) << 8 |
                       static_cast<uint32_t>(widen5(static_cast<uint16_t>(v & 31))) << 16 | 0xFF000000u;
        made = true;
    }
    return table;
}

// The panel as it stands, turned upright for the player, onto the canvas.
void showPanel() {
    page.directWritten = 0;
    const int32_t screenOpen = page.screens != nullptr && page.screens->open != ScreenNone ? 1 : 0;
    const ViewTurn turn = page.game != nullptr ? shell::viewTurnFor(page.game->phase, page.game->screenFlipped, screenOpen)
                                              : ViewTurn::Portrait;
    const ViewTurn before = page.turn;
    page.turn = turn;
    shell::composeView(turn, page.layout, page.panel, page.fresh);
    // A level standing still shows the same picture frame after frame: the canvas keeps it.
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(shell::kPanelPixels);
    if (page.shownOnce && before == turn && std::memcmp(page.fresh, page.view, bytes) == 0) return;
    std::memcpy(page.view, page.fresh, bytes);
    page.shownOnce = 1;
    const uint32_t* colour = canvasColours();
    for (int32_t i = 0; i < shell::kPanelPixels; ++i) page.rgba[i] = colour[page.view[i]];
    jsShowPicture(reinterpret_cast<const uint8_t*>(page.rgba), shell::viewWidth(turn), shell::viewHeight(turn));
}

}  // namespace

// ---- what the page and the game's start call --------------------------------------------

namespace web {

void watchGame(const Game* game) { page.game = game; }

void watchScreens(Screens* screens) {
    page.screens = screens;
    // The canvas shows a reversed screen turned over: the screens draw their text the other way
    // round so that it reads upright.
    if (screens != nullptr) screens->turnedOver = 1;
}

void useSettings(Settings* s, void (*changed)()) {
    page.settings = s;
    page.settingsChanged = changed;
}

// A pen-up held back for the next frame does not count: the pass after that frame hands it over.
int hasPendingEvents() { return page.queue.count > 0; }

uint32_t lastWaitMs() { return page.waitMs; }

}  // namespace web

}  // namespace bd

extern "C" {

// A press (down 1, a repeat 2) or release (down 0) of keyboard key `source` with the desktop's
// virtual-key code `vk`. 1 when the game takes the key (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int32_t bd_web_key(int32_t source, int32_t vk, int32_t down) {
    using namespace bd;
    if (!page.inputOpen || source < 0 || source >= web::kSourceCount) return 0;
    if (!down) {
        const int32_t held = page.sourceCode[source];
        release(source);
        return held != 0;
    }
    if (page.screens != nullptr && page.screens->capture != 0 && vk != kVkEscape && keyName(vk) != nullptr) {
        // The settings screen waits for a key to bind: it takes the key itself, and a harmless
        // event wakes the loop to show it.
        if (down == 1) {
            screensCaptureKey(*page.screens, vk);
            push(EventKind::KeyDown, 0);
            push(EventKind::KeyUp, 0);
        }
        return 1;
    }
    const int32_t code = codeForKey(vk);
    press(source, code);
    return code != 0;
}

// A press (down 1) or release (down 0) of the page's input source `source` standing for
// `control` (a web::Control): the on-screen pad and game controllers.
EMSCRIPTEN_KEEPALIVE void bd_web_control(int32_t source, int32_t control, int32_t down) {
    using namespace bd;
    if (!page.inputOpen || source < 0 || source >= web::kSourceCount) return;
    if (down) press(source, codeForControl(control));
    else release(source);
}

// The page lost the focus: the screens pause a level in play, as on the desktop.
EMSCRIPTEN_KEEPALIVE void bd_web_focus_lost() {
    if (bd::page.inputOpen) bd::push(bd::EventKind::FocusLost, 0);
}

// How the picture fills the page (0 whole multiples, 1 fit), from the settings; the page's
// button changes it there, which keeps it for the next visit.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_scaling() { return bd::settings().scaling; }

EMSCRIPTEN_KEEPALIVE void bd_web_set_scaling(int32_t scaling) {
    using namespace bd;
    if (page.settings == nullptr || (scaling != ScaleWhole && scaling != ScaleFit)) return;
    page.settings->scaling = scaling;
    if (page.settingsChanged != nullptr) page.settingsChanged();
}

// The pen at pixel (x, y) of the picture as the player sees it (down 1), or lifted (down 0).
EMSCRIPTEN_KEEPALIVE void bd_web_pen(int32_t down, int32_t x, int32_t y) {
    using namespace bd;
    if (!page.inputOpen) return;
    if (down) {
        if (!page.shownOnce || x < 0 || y < 0 || x >= shell::viewWidth(page.turn) || y >= shell::viewHeight(page.turn))
            return;
        int32_t penX = 0, penY = 0;
        shell::viewToPanel(page.turn, x, y, penX, penY);
        page.penDown = 1;
        page.penUpHeld = 0;
        page.penDownFrame = frameCount();
        push(EventKind::PenDown, 0, penX, penY);
        return;
    }
    if (!page.penDown) return;
    page.penDown = 0;
    // A tap counts only while the pen is down when the next frame runs; a quick tap's release
    // waits until a frame has seen it.
    if (frameCount() == page.penDownFrame) page.penUpHeld = 1;
    else push(EventKind::PenUp, 0);
}

}  // extern "C"

namespace bd {

// ---- clock and events --------------------------------------------------------------------

uint32_t platformTicks() {
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()) & 0xFFFFFFFFu);
}

int platformPollEvent(PlatformEvent& event) {
    if (page.penUpHeld && frameCount() != page.penDownFrame) {
        page.penUpHeld = 0;
        push(EventKind::PenUp, 0);
    }
    if (web::popEvent(page.queue, event)) return 1;
    if (page.queue.count == 0 && page.quitPosted) {
        // The quit event comes after everything that was already waiting.
        event = PlatformEvent{EventKind::Quit, 0, 0, 0};
        return 1;
    }
    return 0;
}

void platformWaitEvent(uint32_t ms) {
    // The page's own timer does the waiting; the layer only remembers how long to sleep.
    if (page.directWritten && page.displayOpen) showPanel();
    page.waitMs = ms;
}

// A page cannot push itself in front of other windows.
void platformBringToFront() {}

void platformCloseInput() {
    page.inputOpen = 0;
    for (int32_t& held : page.sourceCode) held = 0;
}

void platformCloseDisplay() { page.displayOpen = 0; }

void platformPostQuit(int32_t) { page.quitPosted = 1; }

// ---- panel -------------------------------------------------------------------------------

void platformSetPanelLayout(PanelLayout layout) { page.layout = layout; }

uint8_t* platformBeginDraw() {
    if (!page.displayOpen || page.layout == PanelLayout::Direct) return nullptr;
    return reinterpret_cast<uint8_t*>(page.panel + shell::panelBaseIndex(page.layout));
}

void platformEndDraw() {
    if (page.displayOpen) showPanel();
}

uint8_t* platformDirectPanelBase() {
    if (!page.displayOpen || page.layout != PanelLayout::Direct) return nullptr;
    page.directWritten = 1;
    return reinterpret_cast<uint8_t*>(page.panel + shell::panelBaseIndex(page.layout));
}

int platformReadPanel(uint16_t* out) {
    for (int32_t r = 0; r < shell::kPanelH; ++r)
        for (int32_t c = 0; c < shell::kPanelW; ++c)
            out[r * shell::kPanelW + c] = page.panel[shell::panelIndex(page.layout, c, r)];
    return 1;
}

int platformOemInfo(char16_t out[100]) {
    // A browser has no device maker: the game writes the standard panel.
    out[0] = u'\0';
    return 0;
}

}  // namespace bd
