/*
 * Turns the game state into sprites in the back buffer, painting from back to front: the map
 * layers in order, then the water tiles, then the banner, so later sprites cover earlier ones. Two
 * paths share the same layer, water and glyph drawing. animateAndDrawMap changes the game as it
 * draws, stepping the animations and counting down the banner, so it should run once per frame.
 * drawPlayFrame takes a const game and relies on what game.shown holds, so it can be repeated
 * without advancing anything. Ground cells alone take a detour, in which their neighbours decide
 * whether they are skipped, shaded or drawn plainly.
 */
#include "gfx/compose.h"

#include "rules/rules.h"
#include "rules/animation.h"

namespace bd {

namespace {

int objectAt(const World& world, int32_t x, int32_t y, int k) {
    // Beyond the map's top row (or any edge) stands an empty cell.
    if (x < 0 || y < 0 || x >= world.mapWidth || y >= world.mapHeight) return Empty;
    int id = world.map[mapIndex(x, y, k)];
    // Map values that are not object codes also count as Empty, so the result can index the sprite
    // bank.
    return isObjectCode(id) ? id : Empty;
}

// Frame 0 of a middle object's sprites is opaque: it hides the ground beneath it.
bool opaqueMiddle(const SpriteBank& bank, int id) { return bank.objects[id][0].translucent == 0; }

// A breakable wall on the top layer casts shade whatever its sprite's translucent flag says; in
// the middle layer only that flag counts.
bool castsShade(const Game& game, const SpriteBank& bank, int32_t x, int32_t y) {
    return opaqueMiddle(bank, objectAt(game.world, x, y, kMiddle)) ||
           objectAt(game.world, x, y, kTop) == BreakableWall;
}

const Sprite* frameSprite(const SpriteBank& bank, int id, int frame) {
    if (frame < 0 || frame >= kMaxFrames) return nullptr;
    return &bank.objects[id][frame];
}

void drawGround(const Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t x, int32_t y, int id,
                const Sprite& sprite) {
    // A cell without a middle object looks up the sprite of Empty here, so that sprite must be
    // marked translucent or bare ground would not be drawn.
    if (opaqueMiddle(bank, objectAt(game.world, x, y, kMiddle))) return;  // hidden: not drawn at all
    int32_t mask = id == Rubble ? 0 : groundShadeMask(game, bank, x, y);
    if (mask == 0) {
        drawSprite(buffer, game.camera, x, y, sprite);
    } else {
        drawSpriteShaded(buffer, game.camera, x, y, sprite, bank.objects[Floor][mask]);
    }
}

}  // namespace

int32_t groundShadeMask(const Game& game, const SpriteBank& bank, int32_t x, int32_t y) {
    // Cells in the left column and the bottom row stay unshaded, even when something stands above
    // them.
    if (x == 0 || y == 0) return 0;
    const bool above = castsShade(game, bank, x, y + 1);
    const bool left = castsShade(game, bank, x - 1, y);
    if (above && left) return 3;
    if (above) return 1;
    if (left) return 2;
    // The diagonal counts only when neither direct neighbour casts shade. With walls at (4, 6) and
    // (3, 5), cell (4, 5) gets 3; with one at (3, 6) alone it gets 4.
    return castsShade(game, bank, x - 1, y + 1) ? 4 : 0;
}

namespace {

// The three layers as they stand after the animations stepped on; the effort sprite under the
// first `effort` heroes met.
void drawMapLayers(const Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t effort) {
    const World& world = game.world;
    for (int k = 0; k < kLayers; ++k) {
        for (int32_t x = 0; x < world.mapWidth; ++x) {
            for (int32_t y = 0; y < world.mapHeight; ++y) {
                const int i = mapIndex(x, y, k);
                const int id = world.map[i];
                if (id == Empty || !isObjectCode(id)) continue;
                if (isHero(id) && effort > 0) {
                    // Under the hero, who is drawn over it below.
                    drawSprite(buffer, game.camera, x, y, bank.objects[EffortMark][0]);
                    // effort is a local copy used up in scan order: with 1 and two heroes on the
                    // map, only the first one met gets the mark.
                    --effort;
                }
                if (ObjectTypeTable[id].hidden) continue;
                const Sprite* sprite = frameSprite(bank, id, world.cells[i].frame);
                if (sprite == nullptr) continue;
                if (k == kGround) {
                    drawGround(game, bank, buffer, x, y, id, *sprite);
                } else {
                    drawSprite(buffer, game.camera, x, y, *sprite);
                }
            }
        }
    }
}

void drawBannerGlyphs(const Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t gy) {
    const Banner& banner = game.banner;
    const int32_t gx = bannerColumnOf(game);
    const int32_t count = bannerGlyphsOf(game);
    for (int32_t i = 0; i < count; ++i) {
        // A glyph number out of range leaves a gap, since the column still moves on with i.
        const int32_t g = banner.glyphs[i];
        if (g >= 0 && g < kGlyphCount) drawSprite(buffer, game.camera, gx + i, gy, bank.glyphs[g]);
    }
}

}  // namespace

int32_t bannerRowOf(const Game& game) { return game.world.mapHeight >> 1; }
// Centres five glyphs: a map 15 wide gives (15 - 5) >> 1 = 5, so they fill columns 5 to 9. A
// longer banner starts at the same column and runs further right.
int32_t bannerColumnOf(const Game& game) { return (game.world.mapWidth - 5) >> 1; }
int32_t bannerGlyphsOf(const Game& game) { return game.banner.glyphCount < 16 ? game.banner.glyphCount : 16; }

void animateAndDrawMap(Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t& effortCountdown) {
    // Each cell's animation steps on before it is drawn; drawing reads no other cell's frame, so
    // stepping them all first draws the same picture.
    const int32_t effort = effortCountdown;
    // This call is handed the countdown itself, so the copy above keeps the marks on the value
    // from before the step.
    advanceAnimations(game.world, effortCountdown);
    drawMapLayers(game, bank, buffer, effort);
    drawWaterTiles(game, bank, buffer);
    drawLevelBanner(game, bank, buffer);
}

void drawLevelBanner(Game& game, const SpriteBank& bank, BackBuffer& buffer) {
    if (game.banner.bannerTicks <= 0) return;
    // Counted down before drawing, so a banner set to 1 tick is still drawn once and then stops.
    --game.banner.bannerTicks;
    drawBannerGlyphs(game, bank, buffer, bannerRowOf(game));
}

void drawPlayFrame(const Game& game, const SpriteBank& bank, BackBuffer& buffer) {
    drawPlayFrame(game, bank, buffer, bannerRowOf(game));
}

void drawPlayFrame(const Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t bannerRow) {
    drawMapLayers(game, bank, buffer, game.shown.effort);
    drawWaterTiles(game, bank, buffer);
    if (game.shown.banner && bannerRow >= 0) drawBannerGlyphs(game, bank, buffer, bannerRow);
}

void drawPictureScreen(const Game& game, const SpriteBank& bank, BackBuffer& buffer) {
    if (game.phase == Picture) drawPicture(buffer, bank, game.pictureIndex);
}

void drawWaterTiles(const Game& game, const SpriteBank& bank, BackBuffer& buffer) {
    const WaterGrid& grid = game.water.grid;
    // Clamped to the array's own size, so limits larger than the grid cannot read past
    // displayTiles.
    const int32_t rows = grid.heightLimit < kSubRows ? grid.heightLimit : kSubRows;
    const int32_t cols = grid.widthLimit < kSubCols ? grid.widthLimit : kSubCols;
    for (int32_t r = 3; r < rows; ++r) {
        for (int32_t c = 3; c < cols; ++c) {
            const uint8_t t = grid.displayTiles[r * kSubCols + c];
            // Tiles 1 to 7 use frames 0 to 6; other values draw nothing.
            if (t >= 1 && t <= 7) drawSprite(buffer, game.camera, c, r, bank.objects[WaterTiles][t - 1]);
        }
    }
}

// One frame of play: the world ticks first, then the map is animated and drawn.
void composeFrame(Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t& effortCountdown) {
    worldTick(game);
    animateAndDrawMap(game, bank, buffer, effortCountdown);
}

}  // namespace bd
