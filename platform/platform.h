// The narrow interface between the game and the machine it runs on. Each executable links
// exactly one implementation: the desktop one (platform/sdl) or the headless one
// (platform/headless: virtual clock, scripted events, panel kept in memory, silent wave output).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// ---- clock -------------------------------------------------------------------------------
// Milliseconds in 32 bits since some start; wraps around.
uint32_t platformTicks();

// ---- events ------------------------------------------------------------------------------
// FocusLost: the game's window is no longer the one the player types into.
enum class EventKind : int32_t { None = 0, KeyDown, KeyUp, PenDown, PenUp, Quit, FocusLost };

// Key codes are the handheld's virtual-key codes: 37..40 the direction pad, 193..197 and
// 209..212 its buttons (game/controls.h). Two more codes stand for the level's history, and a
// front end sends them for whatever keys and modifiers it offers for undo and redo, so the game
// never sees modifiers:
//   kKeyUndo (90)  undo: Z, U, Ctrl+Z on a keyboard; X on a controller
//   kKeyRedo (89)  redo: Y, Ctrl+Y, Ctrl+Shift+Z; Y on a controller
// and, for watching a replay (the leave-picture key, Enter or Space, pauses and goes on):
//   kKeyWatchSpeed1/2/4/8 (225, 226, 228, 232)  play at 1, 2, 4, 8 times the speed: keys 1 2 4 8
//   kKeyWatchStep (233)   one frame, paused: the full stop
//   kKeyWatchBest (234)   watch the player's best replay of the level in play: V
// A front end sends nothing for keys the game does not use.
inline constexpr int32_t kKeyUndo = 90;
inline constexpr int32_t kKeyRedo = 89;
inline constexpr int32_t kKeyWatchSpeed1 = 225;
inline constexpr int32_t kKeyWatchSpeed2 = 226;
inline constexpr int32_t kKeyWatchSpeed4 = 228;
inline constexpr int32_t kKeyWatchSpeed8 = 232;
inline constexpr int32_t kKeyWatchStep = 233;
inline constexpr int32_t kKeyWatchBest = 234;

struct PlatformEvent {
    EventKind kind;
    int32_t key;     // virtual-key code (only the low 8 bits are used by the game)
    int32_t x;       // pen position on the portrait 240 x 320 screen
    int32_t y;
};

// The next pending event without waiting; 0 when there is none.
int platformPollEvent(PlatformEvent& event);

// Lets the processor rest until an event arrives or `ms` milliseconds have passed; the frame
// loop calls it between frames. An implementation may return at once.
void platformWaitEvent(uint32_t ms);

// Brings the game window to the front (without taking the focus from another program).
void platformBringToFront();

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
