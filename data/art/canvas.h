// A small painting kit for the game's art: a float RGBA canvas, shapes given as signed
// distances (negative inside) painted with one pixel of anti-aliasing, and deterministic
// noise, so that the generator writes the same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight (not premultiplied) alpha
};

// A colour from 0..255 components.
inline Rgba rgb(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}
Rgba mix(Rgba a, Rgba b, float t);
Rgba scale(Rgba c, float k);  // colour times k, alpha kept
Rgba withAlpha(Rgba c, float a);

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;  // w * h, top row first
    Canvas() = default;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height)) {}
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
    const Rgba& at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

// Puts colour c over the pixel with the given coverage (0..1), the usual "over" rule.
void over(Canvas& cv, int x, int y, Rgba c, float coverage);
// Paints every pixel whose centre lies inside the shape, blending one pixel across its edge.
void fill(Canvas& cv, const Sdf& shape, const Paint& paint);
void fill(Canvas& cv, const Sdf& shape, Rgba c);
// Replaces alpha with min(alpha, 1 - coverage): cuts the shape out.
void erase(Canvas& cv, const Sdf& shape);
// Every pixel through f (x, y, old colour) -> new colour.
void mapPixels(Canvas& cv, const std::function<Rgba(int x, int y, Rgba c)>& f);
void blit(Canvas& dst, const Canvas& src, int dx, int dy);
Canvas mirrored(const Canvas& src);  // left to right
Canvas scaled(const Canvas& src, int k);  // nearest-neighbour, k times larger

// Shapes. Coordinates are in pixels; pixel (i, j) covers [i, i+1) x [j, j+1).
Sdf circle(float cx, float cy, float r);
Sdf ellipse(float cx, float cy, float rx, float ry);
Sdf box(float x0, float y0, float x1, float y1);
Sdf roundBox(float x0, float y0, float x1, float y1, float radius);
Sdf capsule(float ax, float ay, float bx, float by, float radius);
Sdf polygon(std::vector<float> xy);  // x0, y0, x1, y1, ...
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);

// Deterministic noise in 0..1: per integer cell, and smooth (value noise, period in cells).
float hash01(int x, int y, int seed);
float valueNoise(float x, float y, int seed, int periodX = 0, int periodY = 0);

// Output as 8-bit RGBA in colours the game's 16-bit screen shows exactly: red and blue in
// steps of 8, green in steps of 4. Pixels with alpha below 1/255 are written as all zero.
std::vector<uint8_t> quantised(const Canvas& cv);
int savePng(const Canvas& cv, const std::string& path, std::string& error);

}  // namespace art
