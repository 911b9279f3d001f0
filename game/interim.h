// Stand-ins for the parts of the game that are still being written, so that the frame loop, its
// tests and the tools build and run meanwhile. Each block disappears by itself once the real
// header is there; then this file (and interim.cpp) can be deleted.
#pragma once

#include <cstdint>

#include "gfx/draw.h"
#include "world/state.h"

#if __has_include("gfx/compose.h")
#include "gfx/compose.h"
#include "gfx/display.h"
#else
#define BD_INTERIM_GFX 1
namespace bd {
void composeFrame(Game& game, const SpriteBank& bank, BackBuffer& back, int32_t& effortCountdown);
void drawPictureScreen(const Game& game, const SpriteBank& bank, BackBuffer& back);
void drawImage565(BackBuffer& back, int32_t x0, int32_t y0, int32_t w, int32_t h, const uint16_t* pixels);
int loadSpriteBank(SpriteBank& bank);
int loadSpriteBankFrom(SpriteBank& bank, const char* path);
using DisplayWriter = void (*)(const Game&, BackBuffer&);
DisplayWriter selectDisplayWriter();
}  // namespace bd
#endif

#include "audio/mixer.h"
#include "audio/wave_output.h"
