/*
 * Paints on float RGBA canvases through shape functions and reduces the result to 8-bit pixels for
 * a PNG. A shape is a closure giving a distance; fill and erase sample it at pixel centres and
 * turn the distance into coverage, which fill hands to over for clipping and blending. The shape
 * builders capture their arguments by value, so a shape can outlive the call that made it and be
 * nested in unite, intersect or subtract. Nothing is kept between calls, and the noise depends on
 * its arguments alone.
 */
#include "data/art/canvas.h"

#include <algorithm>
#include <cmath>

#include "data/png_io.h"

namespace art {

// t is not clamped: 0 gives a, 1 gives b, and values beyond them extrapolate.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

void over(Canvas& cv, int x, int y, Rgba c, float coverage) {
    // Pixels off the canvas are dropped here, so shapes and blits may hang over any edge.
    if (x < 0 || y < 0 || x >= cv.w || y >= cv.h) return;
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Rgba& d = cv.at(x, y);
    float outA = a + d.a * (1 - a);
    if (outA <= 0) {
        d = {};
        return;
    }
    // Alpha is straight, so the weighted sum is divided by the resulting alpha. Opaque red at
    // coverage 0.5 over an empty pixel gives 1 * 0.5 / 0.5 = 1: still full red, with alpha 0.5.
    // Without the division soft edges would darken.
    auto ch = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA};
}

void fill(Canvas& cv, const Sdf& shape, const Paint& paint) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            float d = shape(fx, fy);
            // A centre half a pixel or more inside gets 1, one on the edge 0.5, one half a pixel
            // outside 0. This relies on the shape's distances being in pixels.
            float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cov > 0) over(cv, x, y, paint(fx, fy), cov);
        }
}

void fill(Canvas& cv, const Sdf& shape, Rgba c) {
    fill(cv, shape, [c](float, float) { return c; });
}

void erase(Canvas& cv, const Sdf& shape) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float d = shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            Rgba& p = cv.at(x, y);
            // Taking the minimum means that erasing the same shape twice cuts no deeper. The
            // colour stays behind under the lowered alpha.
            p.a = std::min(p.a, 1 - cov);
        }
}

void mapPixels(Canvas& cv, const std::function<Rgba(int, int, Rgba)>& f) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) cv.at(x, y) = f(x, y, cv.at(x, y));
}

void blit(Canvas& dst, const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) over(dst, x + dx, y + dy, src.at(x, y), 1);
}

Canvas mirrored(const Canvas& src) {
    Canvas out(src.w, src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) out.at(x, y) = src.at(src.w - 1 - x, y);
    return out;
}

Canvas scaled(const Canvas& src, int k) {
    Canvas out(src.w * k, src.h * k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = src.at(x / k, y / k);
    return out;
}

Sdf circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf ellipse(float cx, float cy, float rx, float ry) {
    // Scaled distance: close enough to a true distance for the small ellipses drawn here.
    float k = std::min(rx, ry);
    // With rx 4 and ry 2, a point one pixel beyond the long end gives 0.5 and one beyond the short
    // end gives 1, so edges are softer at the long ends. Both radii must be non-zero.
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return (std::sqrt(dx * dx + dy * dy) - 1) * k;
    };
}

Sdf box(float x0, float y0, float x1, float y1) {
    return roundBox(x0, y0, x1, y1, 0);
}

Sdf roundBox(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The box is shrunk by the radius and the distance later reduced by it, which rounds the
    // corners but keeps the sides in place. A radius up to half the shorter side keeps hx and hy
    // from going negative.
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // The first term is zero within the shrunken box, where the second takes over. For a box
        // from 0 to 10 with radius 2 the centre gives 0 - 3 - 2 = -5, its distance to the sides.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf capsule(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
        float len2 = vx * vx + vy * vy;
        // Clamping to the segment makes the ends round; a segment of no length becomes a circle.
        float t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - vx * t, py - vy * t) - radius;
    };
}

Sdf polygon(std::vector<float> v) {
    return [v](float x, float y) {
        size_t n = v.size() / 2;
        float d = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last point, so the outline closes itself. With no
        // points the loop is skipped and the large d covers nothing.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
            float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            float len2 = ex * ex + ey * ey;
            float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            // Each edge crossed to the right of the point flips inside (even-odd rule). The first
            // test also rules out level edges, which would divide by zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside: -3 in a and -1 in b give max(-3, 1) = 1, outside.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

float hash01(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative cells and large products are well
    // defined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

float valueNoise(float x, float y, int seed, int periodX, int periodY) {
    // floor, not a plain cast, keeps negative positions right: -0.25 lies in cell -1 with fraction
    // 0.75.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // % keeps the sign of v, hence the second step: -1 with period 8 gives -1 + 8 = 7. Cells then
    // repeat and the noise tiles; a period of 0 turns this off.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    auto h = [&](int cx, int cy) { return hash01(wrap(cx, periodX), wrap(cy, periodY), seed); };
    // This curve is flat at both ends, so no creases show along cell borders.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = h(ix, iy) + (h(ix + 1, iy) - h(ix, iy)) * sx;
    float b = h(ix, iy + 1) + (h(ix + 1, iy + 1) - h(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

std::vector<uint8_t> quantised(const Canvas& cv) {
    std::vector<uint8_t> out(cv.px.size() * 4);
    auto level = [](float v, int steps) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(steps)));
    };
    for (size_t i = 0; i < cv.px.size(); ++i) {
        const Rgba& p = cv.px[i];
        int a = level(p.a, 255);
        // The buffer starts zeroed, so skipping a pixel leaves all four bytes at 0.
        if (a == 0) continue;
        // Full red becomes 31 * 8 = 248, not 255, and full green 252; alpha keeps all its 256
        // levels.
        out[4 * i + 0] = static_cast<uint8_t>(level(p.r, 31) * 8);
        out[4 * i + 1] = static_cast<uint8_t>(level(p.g, 63) * 4);
        out[4 * i + 2] = static_cast<uint8_t>(level(p.b, 31) * 8);
        out[4 * i + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

int savePng(const Canvas& cv, const std::string& path, std::string& error) {
    bd::png::Image img;
    img.width = cv.w;
    img.height = cv.h;
    img.rgba = quantised(cv);
    return bd::png::writePng(path, img, error);
}

}  // namespace art
