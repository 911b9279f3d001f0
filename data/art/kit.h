// Shared pieces of the game's look: the palette, lighting from the torches (upper left),
// stone, wood and fire, used by the sprites and the pictures alike.
#pragma once

#include <cmath>

#include "data/art/canvas.h"

namespace art {

inline float F(int v) { return static_cast<float>(v); }
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline constexpr int kCell = 21;
inline Canvas cell() { return Canvas(kCell, kCell); }

namespace pal {
inline const Rgba ink = rgb(18, 12, 14);         // outlines
inline const Rgba floorBase = rgb(78, 66, 58);   // warm flagstone
inline const Rgba mortar = rgb(38, 31, 30);
inline const Rgba wallBase = rgb(132, 122, 116); // dressed stone, lighter and cooler than floor
inline const Rgba wood = rgb(150, 96, 52);
inline const Rgba woodDark = rgb(92, 56, 32);
inline const Rgba pine = rgb(196, 148, 84);
inline const Rgba iron = rgb(70, 74, 86);
inline const Rgba ironLight = rgb(140, 146, 160);
inline const Rgba gold = rgb(240, 192, 64);
inline const Rgba goldDark = rgb(150, 100, 24);
inline const Rgba copper = rgb(196, 110, 62);
inline const Rgba copperDark = rgb(110, 56, 34);
inline const Rgba water = rgb(40, 116, 232);
inline const Rgba skin = rgb(236, 180, 136);
inline const Rgba tunic = rgb(52, 112, 188);
inline const Rgba trousers = rgb(96, 70, 48);
inline const Rgba helmet = rgb(236, 184, 40);
}  // namespace pal

// A 3-D ball lit from the upper left: base colour, specular strength.
Rgba sphereLit(Rgba base, float cx, float cy, float r, float x, float y, float specular = 0.6f);
// A colour brightened (k > 1) or darkened (k < 1), clamped.
Rgba tone(Rgba c, float k);
// A 1-pixel outline around everything opaque enough.
void outline(Canvas& cv, Rgba ink = pal::ink, float threshold = 0.5f);
// A soft shadow on the ground under an object.
void groundShadow(Canvas& cv, float cx, float cy, float rx, float ry, float strength = 0.45f);
// Fire colour for a heat 0..1 (0 transparent, 1 white-hot).
Rgba fireColour(float heat);
// A tongue of flame rising from (baseX, baseY); phase animates its flicker.
void flame(Canvas& cv, float baseX, float baseY, float width, float height, int seed, float phase,
           float strength = 1.0f);
// A dressed stone block with bevelled edges (x0..x1, y0..y1 in whole pixels).
void stoneBlock(Canvas& cv, int x0, int y0, int x1, int y1, Rgba base, int seed, float roughness = 0.10f);
// The plain flagstone floor of one cell.
void floorTile(Canvas& cv, int seed = 1);
// Stone masonry filling the whole cell in three staggered courses.
void masonry(Canvas& cv, Rgba base, int seed);
// Wood grain colour at a point (grain runs along x when horizontal is true).
Rgba woodAt(Rgba base, float x, float y, int seed, bool horizontal);

}  // namespace art
