// Composing a frame of play: the world tick, every object's animation, the three map layers
// with the ground shading, the water and the level banner; and the full-screen pictures.
#pragma once

#include <cstdint>

#include "gfx/draw.h"
#include "gfx/sprites.h"
#include "rules/animation.h"
#include "world/state.h"

namespace bd {

// One frame of play: runs worldTick, then animateAndDrawMap.
void composeFrame(Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t& effortCountdown);

// Everything of a frame of play after the world tick: for layers 0, 1, 2, columns left to right
// and rows bottom to top, each object's animation steps on and the object is drawn (the effort
// sprite under a hero while effortCountdown runs, springs never, ground shaded by what stands
// beside it); then the water tiles and the level banner.
void animateAndDrawMap(Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t& effortCountdown);

// The shade mask (a frame 1..4 of the floor) for the ground of cell (x, y), 0 for none. Only
// for ground that shows (not under an opaque middle object).
int32_t groundShadeMask(const Game& game, const SpriteBank& bank, int32_t x, int32_t y);

// A frame of play as stepFrame left it: the three layers, the effort sprite and the banner as
// game.shown says, the water tiles. Changes nothing.
void drawPlayFrame(const Game& game, const SpriteBank& bank, BackBuffer& buffer);
// The same with the banner on row `bannerRow` of the map instead of its own (-1: not drawn).
void drawPlayFrame(const Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t bannerRow);
// The row of the map the banner is drawn on, and the first column and the number of its glyphs.
int32_t bannerRowOf(const Game& game);
int32_t bannerColumnOf(const Game& game);
int32_t bannerGlyphsOf(const Game& game);

// The level banner's glyphs while its ticks last, centred on the map; counts the ticks down.
void drawLevelBanner(Game& game, const SpriteBank& bank, BackBuffer& buffer);

// The picture of the Picture phase; nothing in any other phase.
void drawPictureScreen(const Game& game, const SpriteBank& bank, BackBuffer& buffer);

// The water tiles of every sub-cell from sub-row 3 and sub-column 3 up to the grid's limits,
// bottom to top, over the map.
void drawWaterTiles(const Game& game, const SpriteBank& bank, BackBuffer& buffer);

}  // namespace bd
