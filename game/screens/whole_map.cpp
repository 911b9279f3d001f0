// The whole map, scaled down to fit the picture, while its key is held on a level too large for
// the screen.
#include "game/screens/screen.h"

#include <cstring>

#include "game/language.h"


namespace bd::screens {

// Works backwards from the picture: each output pixel is traced to one map pixel, whose layers and
// water are blended over black into one opaque colour. That leaves no gaps at any scale.
void drawWholeMap(const Game& game, GameData& data, const Ink& ink) {
    const World& w = game.world;
    const int32_t mapW = w.mapWidth * 21, mapH = w.mapHeight * 21;
    // Scale as a fraction num / 256 of the map's pixels.
    int32_t num = 256 * 316 / mapW;
    // The tighter side decides. A map of 40 by 20 cells is 840 by 420 pixels: the width gives 96,
    // the height 136, so num is 96 and the map is drawn 315 by 157.
    if (256 * 224 / mapH < num) num = 256 * 224 / mapH;
    // A small map is not enlarged.
    if (num > 256) num = 256;
    const int32_t outW = mapW * num / 256, outH = mapH * num / 256;
    const int32_t left = (320 - outW) / 2, topY = 14 + (224 - outH) / 2;
    std::memset(data.back.pixels, 0, sizeof data.back.pixels);
    const SpriteBank& bank = data.loaded.sprites;
    for (int32_t oy = 0; oy < outH; ++oy) {
        const int32_t my = oy * 256 / num;  // from the top of the map
        // Cells and sprite rows both count from the bottom, while my counts from the top: my 0 is
        // the last cell row and sprite row 20.
        const int32_t cy = w.mapHeight - 1 - my / 21, row = 20 - my % 21;
        for (int32_t ox = 0; ox < outW; ++ox) {
            const int32_t mx = ox * 256 / num;
            const int32_t cx = mx / 21, col = mx % 21;
            int32_t r = 0, g = 0, b = 0;
            // Layers are blended in rising order, so a later one covers an earlier one where its
            // alpha is high.
            for (int k = 0; k < kLayers; ++k) {
                const int id = w.map[mapIndex(cx, cy, k)];
                if (id <= 0 || id >= kObjectTypeCount || ObjectTypeTable[id].hidden) continue;
                int f = w.cells[mapIndex(cx, cy, k)].frame;
                // A frame outside the type's range would index past its sprites, so the first one
                // stands in.
                if (f < 0 || f >= ObjectTypeTable[id].frames) f = 0;
                const Sprite& sp = bank.objects[id][f];
                if (sp.pixels == nullptr || sp.width != 21 || sp.height != 21) continue;
                const uint8_t* p = sp.pixels + (row * 21 + col) * 4;
                const int32_t a = p[3];
                r = (p[0] * a + r * (255 - a)) / 255;
                g = (p[1] * a + g * (255 - a)) / 255;
                b = (p[2] * a + b * (255 - a)) / 255;
            }
            // The water over it, on its finer grid.
            const int32_t sc = mx / 7, sr = (w.mapHeight * 3 - 1) - my / 7;
            if (sr >= 0 && sr < kSubRows && sc < kSubCols) {
                const uint8_t t = game.water.grid.displayTiles[sr * kSubCols + sc];
                // Tiles 1 to 7 use sprites 0 to 6. The index falls back to 0 for other values just
                // to stay in range; the next test keeps them from being drawn.
                const Sprite& sp = bank.objects[WaterTiles][t >= 1 && t <= 7 ? t - 1 : 0];
                if (t >= 1 && t <= 7 && sp.pixels != nullptr && sp.width == 7 && sp.height == 7) {
                    const uint8_t* p = sp.pixels + ((6 - my % 7) * 7 + mx % 7) * 4;
                    const int32_t a = p[3];
                    r = (p[0] * a + r * (255 - a)) / 255;
                    g = (p[1] * a + g * (255 - a)) / 255;
                    b = (p[2] * a + b * (255 - a)) / 255;
                }
            }
            blendPixel(ink, left + ox, topY + oy, rgb565(r, g, b), 255);
        }
    }
    drawTextAligned(ink, faceBold(), 160, faceBold().ascent + 1, tr("The whole level"), colour::gold, Align::Centre);
}

}  // namespace bd::screens
