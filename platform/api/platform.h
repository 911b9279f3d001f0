// The narrow interface between the game and the machine it runs on. Each executable links
// exactly one implementation: the desktop ones (platform/sdl, platform/win32), the page's
// (platform/web) or the headless one (platform/headless: virtual clock, scripted events, panel
// kept in memory, silent wave output).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// ---- clock -------------------------------------------------------------------------------
// Milliseconds in 32 bits since some start; wraps around.
uint32_t platformTicks();

// ---- events ------------------------------------------------------------------------------
// A front end hands over what the machine gives it and nothing else: a key of the desktop's
// keyboard (platform/api/keys.h) with its modifiers, a controller's button, the pen, the window
// closed. What a key does is the game's business (its input map, which follows the player's
// settings); a front end never knows an action or a setting.
enum class EventKind : int32_t {
    None = 0,
    KeyDown,     // a key of platform/api/keys.h went down (again, held: mods has KeyRepeat)
    KeyUp,
    PenDown,     // the pen at (x, y) of the portrait 240 x 320 panel
    PenUp,
    Quit,        // the quit event posted by platformPostQuit: the loop ends
    FocusLost,   // the game's window is no longer the one the player types into
    ButtonDown,  // a controller's button of platform/api/keys.h
    ButtonUp,
    Close,       // the player closed the window, or the system asks the game to end
    Wheel,       // the mouse wheel turned a notch: y > 0 away from the player
    Scaling,     // the front end's own control for how the picture fills the window: x is the Scaling
    CodeDown,    // a code of the handheld's own (its buttons, and the game's codes): the headless
    CodeUp,      // runner's scripts play these, as the device would send them
    PenMove,     // the pen moved to (x, y) while held (the editor paints along a drag)
};

struct PlatformEvent {
    EventKind kind;
    int32_t key;     // the key, button or code; for the pen 0, or 3 for the mouse's right button
    int32_t x;       // pen position on the portrait 240 x 320 screen
    int32_t y;
    int32_t mods = 0;  // KeyShift, KeyCtrl, KeyAlt, KeyRepeat of platform/api/keys.h
};

// The next pending event without waiting; 0 when there is none.
int platformPollEvent(PlatformEvent& event);

// Lets the processor rest until an event arrives or `ms` milliseconds have passed; the frame
// loop calls it between frames. An implementation may return at once.
void platformWaitEvent(uint32_t ms);

// Brings the game window to the front (without taking the focus from another program).
void platformBringToFront();

// ---- clipboard ---------------------------------------------------------------------------
// One line of text onto the desktop's clipboard (a level's code); 0 when there is none.
int platformSetClipboard(const char* text);
// The clipboard's text, cut to `room` - 1 bytes; 0 when there is none or it holds no text.
int platformGetClipboard(char* out, size_t room);

// ---- window ------------------------------------------------------------------------------
// The quit sequence's steps: the hardware buttons go back to the system, the screen is given
// up (other programs repaint), and the quit event is queued behind what is pending.
void platformCloseInput();
void platformCloseDisplay();
void platformPostQuit(int32_t exitCode);

// ---- panel -------------------------------------------------------------------------------
// The portrait panel: 240 columns c (0 left) by 320 rows r (0 top) of RGB565, in one of three
// memory layouts, each with a base address P of its own (byte addresses of pixel (c, r)):
//   Standard  P + 2c + 480r    (rows of 240 pixels one after the other; P from platformBeginDraw)
//   Alt       P + 640c - 2r    (P from platformBeginDraw)
//   Direct    P - 640c + 2r    (P from platformDirectPanelBase; written without begin/end)
inline constexpr int kPanelW = 240;
inline constexpr int kPanelH = 320;
enum class PanelLayout : int32_t { Standard = 0, Alt = 1, Direct = 2 };

// Which layout the device's display writer uses; set once at start-up, before the first frame.
void platformSetPanelLayout(PanelLayout layout);

// The frame buffer's base P for the Standard or Alt layout, valid until platformEndDraw, which
// shows it; nullptr when there is none (the writer must then not write, nor call EndDraw).
uint8_t* platformBeginDraw();
void platformEndDraw();

// The base P of the directly written panel (standing for the device's fixed hardware address);
// nullptr when there is none. Whatever is stored there shows without further calls.
uint8_t* platformDirectPanelBase();

// The picture on the panel of the layout in use, upright: out[r * 240 + c] (76800 values).
// Returns 0 when the layer has no panel to read.
int platformReadPanel(uint16_t* out);

// How the front end shows the panel, as the game wants it: one plain value, handed over before
// every frame is shown and whenever something in it changes.
enum class ViewTurn : int32_t {
    Portrait,     // the pictures between levels: the panel as it stands
    SideLeft,     // landscape, as the device on its side with its top to the left shows it
    SideRight,    // landscape, the device turned over (top to the right)
};
struct PanelView {
    ViewTurn turn;          // how the panel is turned for the player
    int32_t scaling;        // 0: whole multiples of the picture, 1: as large as fits, same shape
    int32_t fullscreen;     // the window covers the whole screen
    int32_t frames;         // frames shown so far (a click's release waits until one has been)
    int32_t notices;        // lines told so far: a new one is written where the player sees it
    char notice[192];       // the last line told (empty: none)
    char title[224];        // the window's title
    // The desktop keys the game listens to now, one bit each (a page leaves the others to the
    // browser).
    uint8_t keysTaken[32];
    // 1: the level editor is open: it takes every key, Ctrl with a letter or an arrow too, and
    // the mouse's drags and right button (a page hands them over instead of keeping them). 2: the
    // editor's level is being played (a paste is still the editor's). 0 otherwise.
    int32_t editing;
};
void platformShowView(const PanelView& view);

// The device's OEM information string (UTF-16, at most 100 characters with the terminator);
// returns 0 when there is none (the string then counts as empty).
int platformOemInfo(char16_t out[100]);

// ---- wave output -------------------------------------------------------------------------
// Mono, 16-bit, 11025 Hz, one output for the whole program. Blocks play in the order written,
// without gaps while another is queued. `blockDone` is called once for every block that has
// finished playing, in the order written, with `user` as given to open, on the output's own
// thread (never inside platformWaveWrite). A block's samples must stay untouched until its
// notice has arrived.
using WaveBlockDone = void (*)(void* user);
struct WaveBlock {
    int16_t* samples;
    int32_t sampleCount;
};
// Opens the output stopped: blocks written now are only queued. 1 on success, 0 when there is
// no device to play on.
int platformWaveOpen(WaveBlockDone blockDone, void* user);
void platformWaveWrite(const WaveBlock& block);  // queue a block to play
void platformWaveStart();                        // begin playing the queued blocks
// Stops playing and returns all queued blocks: each still gets its notice, on the calling
// thread, before this returns. When it returns no notice is running any more; blocks written
// afterwards wait for the next platformWaveStart.
void platformWaveReset();
void platformWaveClose();                        // after this nothing calls `blockDone`

}  // namespace bd
