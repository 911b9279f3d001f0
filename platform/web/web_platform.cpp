// The browser layer: the clock, the page's input handed over as it comes (keys, the pad's
// buttons, the pen), and the panel shown on the page's canvas as the game's view says. The page
// (page.js) calls the exported bd_web_* functions; the layer calls the page through the small
// EM_JS functions below.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/api/keys.h"
#include "platform/api/platform.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/shell_view.h"
#include "platform/web/web_input.h"
#include "platform/web/web_layer.h"

namespace bd {

namespace {

// The page draws the picture: width x height RGBA pixels at `rgba`.
EM_JS(void, jsShowPicture, (const uint8_t* rgba, int32_t width, int32_t height), {
    if (Module.bdPage) Module.bdPage.show(rgba, width, height);
});
// A line for the player on the page (and in the console).
EM_JS(void, jsNotice, (const char* text), { if (Module.bdPage) Module.bdPage.notice(UTF8ToString(text)); });
// The fit changed: the page lays the picture out anew.
EM_JS(void, jsSettingsChanged, (), { if (Module.bdPage) Module.bdPage.settingsChanged(); });
// A level's code onto the browser's clipboard (or shown for copying by hand): 0 when the page
// cannot take it.
EM_JS(int32_t, jsCopy, (const char* text), {
    if (!Module.bdPage || !Module.bdPage.copy) return 0;
    return Module.bdPage.copy(UTF8ToString(text)) ? 1 : 0;
});

// What a paste hands over at most (the game's decoder refuses any code longer than 8000
// characters itself).
constexpr int32_t kPastedRoom = 9000;

struct Web {
    web::EventQueue queue;
    int32_t displayOpen = 1;
    int32_t inputOpen = 1;
    int32_t quitPosted = 0;
    uint32_t waitMs = 0;

    shell::PanelMemory panel;
    uint32_t rgba[shell::kPanelPixels] = {};
    PanelView view{};
    int32_t scalingAsked = -1;  // the fit button's choice, until the view has it

    web::Sources sources{};
    shell::PenTap pen;

    // The text of the last paste onto the page while the editor was open: the clipboard the
    // editor's paste key reads.
    char pasted[kPastedRoom + 1] = {};
    int32_t hasPasted = 0;
};

Web page;

void push(EventKind kind, int32_t key, int32_t x = 0, int32_t y = 0) {
    web::pushEvent(page.queue, PlatformEvent{kind, key, x, y, 0});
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
    // A level standing still shows the same picture frame after frame: the canvas keeps it.
    if (!page.panel.refresh(page.view.turn)) return;
    const uint32_t* colour = canvasColours();
    for (int32_t i = 0; i < shell::kPanelPixels; ++i) page.rgba[i] = colour[page.panel.view[i]];
    jsShowPicture(reinterpret_cast<const uint8_t*>(page.rgba), shell::viewWidth(page.panel.turn),
                  shell::viewHeight(page.panel.turn));
}

// Pixel (x, y) of the picture as the player sees it, as a point of the panel; false off the
// picture (or before the first picture).
bool onPanel(int32_t x, int32_t y, int32_t& penX, int32_t& penY) {
    const ViewTurn turn = page.panel.turn;
    if (!page.panel.shownOnce || x < 0 || y < 0 || x >= shell::viewWidth(turn) || y >= shell::viewHeight(turn)) return false;
    shell::viewToPanel(turn, x, y, penX, penY);
    return true;
}

bool keyTaken(int32_t vk) {
    return vk > 0 && vk < kKeyTableSize && (page.view.keysTaken[vk >> 3] >> (vk & 7) & 1) != 0;
}

}  // namespace

// ---- what the page's start calls ---------------------------------------------------------

namespace web {

// A pen-up held back for the next frame does not count: the pass after that frame hands it over.
int hasPendingEvents() { return page.queue.count > 0; }

uint32_t lastWaitMs() { return page.waitMs; }

}  // namespace web

}  // namespace bd

extern "C" {

// A press (down 1, a repeat 2) or release (down 0) of keyboard key `source` with the desktop's
// virtual-key code `vk` and the modifiers `mods` (1 Shift, 2 Ctrl). 1 when the game takes the
// key (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int32_t bd_web_key(int32_t source, int32_t vk, int32_t down, int32_t mods) {
    using namespace bd;
    if (!page.inputOpen) return 0;
    return web::keyFromPage(page.queue, page.sources, source, vk, down, mods, keyTaken(vk));
}

// A press (down 1) or release (down 0) of the page's input source `source` standing for
// `control` (a web::Control): the on-screen pad and game controllers.
EMSCRIPTEN_KEEPALIVE void bd_web_control(int32_t source, int32_t control, int32_t down) {
    using namespace bd;
    if (!page.inputOpen) return;
    web::controlFromPage(page.queue, page.sources, source, control, down);
}

// The page lost the focus: the screens pause a level in play, as on the desktop.
EMSCRIPTEN_KEEPALIVE void bd_web_focus_lost() {
    if (bd::page.inputOpen) bd::push(bd::EventKind::FocusLost, 0);
}

// How the picture fills the page (0 whole multiples, 1 fit), as the game's view says; the page's
// button asks the game to change it (a setting, kept for the next visit).
EMSCRIPTEN_KEEPALIVE int32_t bd_web_scaling() {
    return bd::page.scalingAsked >= 0 ? bd::page.scalingAsked : bd::page.view.scaling;
}

EMSCRIPTEN_KEEPALIVE void bd_web_set_scaling(int32_t scaling) {
    using namespace bd;
    if (scaling != 0 && scaling != 1) return;
    page.scalingAsked = scaling;
    push(EventKind::Scaling, 0, scaling, 0);
}

// The pen at pixel (x, y) of the picture as the player sees it (down 1), or lifted (down 0).
EMSCRIPTEN_KEEPALIVE void bd_web_pen(int32_t down, int32_t x, int32_t y) {
    using namespace bd;
    if (!page.inputOpen) return;
    if (down) {
        int32_t penX = 0, penY = 0;
        if (!onPanel(x, y, penX, penY)) return;
        page.pen.press(page.view.frames);
        push(EventKind::PenDown, 0, penX, penY);
        return;
    }
    if (page.pen.release(page.view.frames)) push(EventKind::PenUp, 0);
}

// The mouse's right button at pixel (x, y) of the picture, down 1 or up 0: the editor's own (it
// clears); elsewhere the game ignores it, as on the desktop.
EMSCRIPTEN_KEEPALIVE void bd_web_pen_right(int32_t down, int32_t x, int32_t y) {
    using namespace bd;
    if (!page.inputOpen) return;
    int32_t penX = 0, penY = 0;
    if (!down) push(EventKind::PenUp, 3);
    else if (onPanel(x, y, penX, penY)) push(EventKind::PenDown, 3, penX, penY);
}

// The pen held down (`right` 1: the right button) moved to pixel (x, y) of the picture: a drag,
// handed over only while the editor is open.
EMSCRIPTEN_KEEPALIVE void bd_web_pen_move(int32_t right, int32_t x, int32_t y) {
    using namespace bd;
    int32_t penX = 0, penY = 0;
    if (!page.inputOpen || page.view.editing != 1 || !onPanel(x, y, penX, penY)) return;
    web::pushPenMove(page.queue, PlatformEvent{EventKind::PenMove, right ? 3 : 0, penX, penY, 0});
}

// 1: the editor is open: the page hands it Ctrl with a letter or an arrow, the mouse's drags
// and pasted text. 2: the editor's level is being played: pasted text is still the editor's
// (the game ignores it until the player is back to editing). 0 otherwise.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_editing() { return bd::page.view.editing; }

// Text pasted onto the page while the editor is open (`length` bytes, cut to what a code may
// be): it becomes the clipboard the editor reads, and the editor's paste key goes down and up
// (with `shift`, Ctrl+Shift+V: the level plays at once), as a desktop's Ctrl+V would.
EMSCRIPTEN_KEEPALIVE void bd_web_paste(const char* text, int32_t length, int32_t shift) {
    using namespace bd;
    if (!page.inputOpen || text == nullptr || length < 0) return;
    const int32_t n = length < kPastedRoom ? length : kPastedRoom;
    std::memcpy(page.pasted, text, static_cast<size_t>(n));
    page.pasted[n] = '\0';
    page.hasPasted = 1;
    const int32_t v = KeyA + ('V' - 'A');
    web::pushEvent(page.queue, PlatformEvent{EventKind::KeyDown, v, 0, 0, KeyCtrl | (shift ? KeyShift : 0)});
    web::pushEvent(page.queue, PlatformEvent{EventKind::KeyUp, v, 0, 0, 0});
}

}  // extern "C"

namespace bd {

// ---- clock and events --------------------------------------------------------------------

uint32_t platformTicks() {
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()) & 0xFFFFFFFFu);
}

int platformPollEvent(PlatformEvent& event) {
    if (page.pen.releaseDue(page.view.frames)) push(EventKind::PenUp, 0);
    if (web::popEvent(page.queue, event)) return 1;
    if (page.queue.count == 0 && page.quitPosted) {
        // The quit event comes after everything that was already waiting.
        event = PlatformEvent{EventKind::Quit, 0, 0, 0, 0};
        return 1;
    }
    return 0;
}

void platformWaitEvent(uint32_t ms) {
    // The page's own timer does the waiting; the layer only remembers how long to sleep.
    if (page.panel.directWritten && page.displayOpen) showPanel();
    page.waitMs = ms;
}

// A page cannot push itself in front of other windows.
void platformBringToFront() {}

// The browser's clipboard, through the page: a copy goes to it in the key's own gesture; the
// editor's paste reads what the page's paste event last handed over (bd_web_paste).
int platformSetClipboard(const char* text) { return text != nullptr && jsCopy(text) ? 1 : 0; }

int platformGetClipboard(char* out, size_t room) {
    if (!page.hasPasted || room == 0) return 0;
    std::snprintf(out, room, "%s", page.pasted);
    return 1;
}

void platformCloseInput() {
    page.inputOpen = 0;
    page.sources = web::Sources{};
}

void platformCloseDisplay() { page.displayOpen = 0; }

void platformPostQuit(int32_t) { page.quitPosted = 1; }

// ---- panel -------------------------------------------------------------------------------

void platformShowView(const PanelView& view) {
    const bool newNotice = view.notices != page.view.notices && view.notices > 0;
    const bool refit = view.scaling != page.view.scaling;
    page.view = view;
    if (page.scalingAsked == view.scaling) page.scalingAsked = -1;
    // The page has no window title of its own to write; the line goes onto the page.
    if (newNotice) jsNotice(view.notice);
    if (refit) jsSettingsChanged();
}

void platformSetPanelLayout(PanelLayout layout) { page.panel.layout = layout; }

uint8_t* platformBeginDraw() { return page.panel.beginDraw(page.displayOpen); }

void platformEndDraw() {
    if (page.displayOpen) showPanel();
}

uint8_t* platformDirectPanelBase() { return page.panel.directBase(page.displayOpen); }

int platformReadPanel(uint16_t* out) {
    page.panel.read(out);
    return 1;
}

int platformOemInfo(char16_t out[100]) {
    // A browser has no device maker: the game writes the standard panel.
    out[0] = u'\0';
    return 0;
}

}  // namespace bd
