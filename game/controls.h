// The direction pad, the hardware buttons and the touch menu.
#pragma once

#include <cstdint>

#include "gfx/draw.h"
#include "platform/api/platform.h"
#include "world/state.h"

namespace bd {

// Virtual-key codes of the direction pad.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;

// The hardware buttons; each action has a second code.
inline constexpr int kKeyPrevLevel = 193, kKeyPrevLevel2 = 211;
inline constexpr int kKeyNextLevel = 194, kKeyNextLevel2 = 212;
inline constexpr int kKeyLeavePicture = 195, kKeyLeavePicture2 = 209;
inline constexpr int kKeyRestart = 196, kKeyRestart2 = 210;

// The game's codes for what the handheld has no button for (the input map, game/input_map.h,
// turns the desktop's keys into these):
//   kKeyUndo (90), kKeyRedo (89)  the level's history
// and, for watching a replay (the leave-picture key pauses and goes on):
//   kKeyWatchSpeed1/2/4/8 (225, 226, 228, 232)  play at 1, 2, 4, 8 times the speed
//   kKeyWatchStep (233)   one frame, paused
//   kKeyWatchBest (234)   watch the player's best replay of the level in play
inline constexpr int32_t kKeyUndo = 90;
inline constexpr int32_t kKeyRedo = 89;
inline constexpr int32_t kKeyWatchSpeed1 = 225;
inline constexpr int32_t kKeyWatchSpeed2 = 226;
inline constexpr int32_t kKeyWatchSpeed4 = 228;
inline constexpr int32_t kKeyWatchSpeed8 = 232;
inline constexpr int32_t kKeyWatchStep = 233;
inline constexpr int32_t kKeyWatchBest = 234;

// Turns recorded keys into one action. A direction accepted becomes the frame's key
// (game.frameInput.key), which the frame hands to stepFrame. 1 when it acted on a key (a
// direction accepted, or a button consumed whether or not it could do anything), else 0.
int readDirectionKeys(Game& game);

// Once per frame, after the frame is drawn: opens the menu on a tap, acts on a tap on one of its
// buttons, and draws the open menu over the frame. Outside `Playing` it only closes the menu.
void touchMenu(Game& game, BackBuffer& back);
// Whether touchMenu, called now, will leave the menu's buttons drawn over this frame (the menu
// open and staying so), for what the player's screens draw around it.
int touchMenuDrawnThisFrame(const Game& game);

// The menu buttons, 128 x 32 RGB565, bottom row first (made at build time from a font): the
// handheld's four, and one slab in the gap between the level and reverse buttons that holds the
// desktop's additions side by side (each acts as its key does).
inline constexpr int kButtonW = 128;
inline constexpr int kButtonH = 32;
enum MenuButton : int { ButtonRestart = 0, ButtonLevel = 1, ButtonReverse = 2, ButtonExit = 3, ButtonExtras = 4 };
inline constexpr int kMenuButtons = 5;
enum MenuExtra : int { ExtraUndo = 0, ExtraLevels = 1, ExtraHint = 2, kMenuExtraParts = 3 };
extern const uint16_t kMenuButtonPixels[kMenuButtons][kButtonW * kButtonH];
// The same slabs without their labels: in another language the labels are written on them.
extern const uint16_t kMenuSlabPixels[kMenuButtons][kButtonW * kButtonH];

}  // namespace bd
