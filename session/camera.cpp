#include "session/camera.h"

#include <cstdio>

namespace bd {

void resetCamera(Game& game) {
    Camera& c = game.camera;
    c.minX = 320 - 21 * game.world.mapWidth;
    c.minY = 240 - 21 * game.world.mapHeight;
    // Arithmetic shifts: the map starts centred, rounding towards minus infinity.
    c.camX = c.minX >> 1;
    c.camY = c.minY >> 1;
    game.hero.heroCellX = 5;
    game.hero.heroCellY = 5;
}

namespace {
// Runs the camera towards the edge near which the hero stands, 5 pixels a frame, then 1.
void followAxis(int32_t& cam, int32_t minCam, int32_t hero, int32_t size, int32_t margin) {
    if (hero < margin) {
        if (cam < 0) cam += cam < -3 ? 5 : 1;
    } else if (hero > size - margin) {
        if (cam > minCam) cam -= cam - minCam > 3 ? 5 : 1;
    }
}
}  // namespace

void followHero(Game& game) {
    Camera& c = game.camera;
    followAxis(c.camX, c.minX, game.hero.heroCellX, game.world.mapWidth, 7);
    followAxis(c.camY, c.minY, game.hero.heroCellY, game.world.mapHeight, 5);
}

void showLevelBanner(Game& game, int32_t number, int32_t frames) {
    Banner& b = game.banner;
    b.bannerTicks = frames;
    b.glyphs[0] = 10;
    b.glyphs[1] = 11;
    b.glyphs[2] = 12;
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", number);
    int count = 3;
    for (int i = 0; i < n && count < 16; ++i) {
        // A minus sign has no glyph; the banner only ever shows level numbers 0..50.
        if (digits[i] >= '0' && digits[i] <= '9') b.glyphs[count++] = digits[i] - '0';
    }
    b.glyphCount = count;
}

}  // namespace bd
