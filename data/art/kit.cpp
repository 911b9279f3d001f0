/*
 * Shading and textures for the pictures, computed pixel by pixel. Brightness changes go through
 * tone, and surface variation comes from seeded noise, so the same arguments give the same pixels.
 * Shadows, flames and outlines are blended with over, while stone and floor pixels are written
 * directly as opaque. masonry lays mortar and then sets stoneBlock pieces on it; flame works out a
 * heat and lets fireColour turn it into colour and alpha. floorTile and masonry write a square of
 * kCell pixels from the origin unchecked, so the canvas must be at least that large.
 */
#include "data/art/kit.h"

#include <algorithm>

namespace art {

// Clamps the channels, unlike scale, so brightening cannot leave 0..1; alpha is kept.
Rgba tone(Rgba c, float k) { return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a}; }

Rgba sphereLit(Rgba base, float cx, float cy, float r, float x, float y, float specular) {
    float nx = (x - cx) / r, ny = (y - cy) / r;
    // The max matters at the rim, where a pixel centre can lie just beyond the radius: without it
    // the root of a negative number would give NaN.
    float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
    // Light from the upper left and a little in front.
    const float lx = -0.55f, ly = -0.62f, lz = 0.56f;
    float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // Half vector towards the viewer (0, 0, 1).
    float hx = lx, hy = ly, hz = lz + 1;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The half vector is not of unit length, hence the division by hl. The high power keeps the
    // highlight small, and it is added equally to all channels, which pulls the colour towards
    // white.
    float shine = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 24.0f) * specular;
    // The unlit side keeps 0.30 of the base. At the centre of the ball diff is 0.56, so the factor
    // is 0.30 + 0.95 * 0.56 = 0.832.
    Rgba c = tone(base, 0.30f + 0.95f * diff);
    return {clamp01(c.r + shine), clamp01(c.g + shine), clamp01(c.b + shine), base.a};
}

void outline(Canvas& cv, Rgba ink, float threshold) {
    // Edges are looked up in an untouched copy; otherwise fresh ink would count as shape and the
    // outline would keep spreading.
    Canvas src = cv;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            // Only pixels below the threshold get ink, so the line lies outside the shape.
            // Neighbours are the four direct ones, so diagonal contact alone adds none.
            if (src.at(x, y).a >= threshold) continue;
            bool edge = false;
            const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                int nx = x + dx[k], ny = y + dy[k];
                if (nx >= 0 && ny >= 0 && nx < cv.w && ny < cv.h && src.at(nx, ny).a >= threshold) edge = true;
            }
            if (!edge) continue;
            Rgba under = src.at(x, y);
            Rgba o = ink;
            cv.at(x, y) = under;
            over(cv, x, y, o, 1);
        }
}

void groundShadow(Canvas& cv, float cx, float cy, float rx, float ry, float strength) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float dx = (F(x) + 0.5f - cx) / rx, dy = (F(y) + 0.5f - cy) / ry;
            float d = dx * dx + dy * dy;
            if (d >= 1) continue;
            // d is the squared distance relative to the radii: full strength at the centre, 0.75
            // of it halfway out, nothing at the rim.
            over(cv, x, y, rgb(0, 0, 0), strength * (1 - d));
        }
}

Rgba fireColour(float heat) {
    if (heat <= 0.02f) return {};
    struct Stop {
        float t;
        Rgba c;
    };
    // The stops must rise in t, because the loop takes the first one not below heat and divides by
    // the gap to the one before. Heat 0.575 lies halfway between 0.45 and 0.70 and mixes those two
    // colours equally.
    static const Stop stops[] = {
        {0.00f, rgb(140, 20, 8, 0)},     {0.22f, rgb(196, 40, 12, 150)}, {0.45f, rgb(244, 110, 24, 220)},
        {0.70f, rgb(255, 196, 56, 245)}, {0.90f, rgb(255, 244, 170)},    {1.00f, rgb(255, 255, 236)},
    };
    heat = std::min(heat, 1.0f);
    for (size_t i = 1; i < std::size(stops); ++i)
        if (heat <= stops[i].t) {
            float t = (heat - stops[i - 1].t) / (stops[i].t - stops[i - 1].t);
            return mix(stops[i - 1].c, stops[i].c, t);
        }
    return stops[std::size(stops) - 1].c;
}

void flame(Canvas& cv, float baseX, float baseY, float width, float height, int seed, float phase, float strength) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float px = F(x) + 0.5f, py = F(y) + 0.5f;
            float v = (baseY - py) / height;  // 0 at the base, 1 at the tip
            if (v < -0.15f || v > 1.2f) continue;
            // Sideways sway grows with height, so the base stays in place while the tip moves by
            // up to about 2 pixels. phase shifts the noise vertically, which animates the flame
            // for a fixed seed.
            float wobble = (valueNoise(px * 0.35f, py * 0.30f + phase * 2.3f, seed) - 0.5f) * 4.0f * std::max(v, 0.0f);
            float half = width * 0.5f * std::pow(std::max(0.0f, 1 - std::max(v, 0.0f)), 0.65f);
            // The half width shrinks to 0 at v = 1, so this ends the flame there and also guards
            // the division below.
            if (half <= 0.05f) continue;
            float across = std::abs(px - baseX + wobble) / half;
            float n = valueNoise(px * 0.5f, py * 0.45f + phase * 3.1f, seed + 7);
            float heat = (1 - across) * (1.05f - 0.55f * std::max(v, 0.0f)) + (n - 0.5f) * 0.35f;
            // At v = -0.15, the lowest row allowed, the factor is down to 0.1.
            if (v < 0) heat *= 1 + v * 6;  // fades just under the base
            heat *= strength;
            Rgba c = fireColour(heat);
            if (c.a > 0) over(cv, x, y, c, 1);
        }
}

// x1 and y1 are inclusive. Each stone gets its own overall brightness, from 0.92 to 1.08, taken
// from its top-left corner and the seed.
void stoneBlock(Canvas& cv, int x0, int y0, int x1, int y1, Rgba base, int seed, float roughness) {
    Rgba b = tone(base, 0.92f + 0.16f * hash01(x0, y0, seed));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (x < 0 || y < 0 || x >= cv.w || y >= cv.h) continue;
            float n = valueNoise(F(x) * 0.45f, F(y) * 0.45f, seed) - 0.5f;
            float fine = hash01(x, y, seed + 3) - 0.5f;
            Rgba c = tone(b, 1 + n * roughness * 2 + fine * roughness);
            if (y == y0 || x == x0) c = tone(c, 1.22f);
            // Applied after the light edge, so the top-right and bottom-left corners get both
            // factors, about 0.76 together.
            if (y == y1 || x == x1) c = tone(c, 0.62f);
            c.a = 1;
            cv.at(x, y) = c;
        }
}

void floorTile(Canvas& cv, int seed) {
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // The broad pattern uses a fixed seed and is the same in every tile; seed changes only
            // the fine grain.
            float n = valueNoise(F(x) * 0.3f, F(y) * 0.3f, 11) - 0.5f;
            float fine = hash01(x, y, 12 + seed) - 0.5f;
            Rgba c = tone(pal::floorBase, 1 + n * 0.22f + fine * 0.08f);
            // One flagstone per cell: a mortar joint along the bottom and right edges, a soft
            // rounding of the stone's top-left edge.
            if (y == 20 || x == 20) c = pal::mortar;
            else if (y == 0 || x == 0) c = tone(c, 1.12f);
            else if (y == 19 || x == 19) c = tone(c, 0.82f);
            c.a = 1;
            cv.at(x, y) = c;
        }
    // A hairline crack and a couple of pits so that a floor of many cells does not look printed.
    over(cv, 5, 6, tone(pal::floorBase, 0.7f), 1);
    over(cv, 6, 7, tone(pal::floorBase, 0.7f), 1);
    over(cv, 7, 7, tone(pal::floorBase, 0.75f), 1);
    over(cv, 14, 14, tone(pal::floorBase, 0.78f), 1);
    over(cv, 15, 13, tone(pal::floorBase, 1.15f), 1);
}

void masonry(Canvas& cv, Rgba base, int seed) {
    // Courses of 7 rows; joints staggered from course to course.
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) cv.at(x, y) = withAlpha(tone(pal::mortar, 1.1f), 1);
    const int splits[3][3] = {{0, 10, 21}, {0, 5, 15}, {0, 12, 21}};
    for (int row = 0; row < 3; ++row) {
        // Stones fill rows 0-5, 7-12 and 14-19, so rows 6 and 13 keep the mortar laid before.
        int y0 = row * 7, y1 = row * 7 + 5;
        const int* s = splits[row];
        if (row == 1) {
            stoneBlock(cv, 0, y0, 4, y1, base, seed + 1);
            stoneBlock(cv, 6, y0, 14, y1, base, seed + 2);
            stoneBlock(cv, 16, y0, 20, y1, base, seed + 3);
        } else {
            // The outer courses hold two stones with a one-pixel joint at column 10 in the first
            // and 12 in the last; the middle course has joints at 5 and 15.
            stoneBlock(cv, s[0], y0, s[1] - 1, y1, base, seed + row * 5 + 4);
            stoneBlock(cv, s[1] + 1, y0, 20, y1, base, seed + row * 5 + 5);
        }
    }
}

Rgba woodAt(Rgba base, float x, float y, int seed, bool horizontal) {
    float along = horizontal ? x : y, across = horizontal ? y : x;
    // The sine makes bands about 3 pixels apart across the grain. The noise changes slowly along
    // it, so the bands bend gently instead of running straight.
    float grain = std::sin(across * 2.1f + valueNoise(along * 0.15f, across * 0.5f, seed) * 5.0f);
    return tone(base, 1 + grain * 0.09f + (hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5f) * 0.06f);
}

}  // namespace art
