// Build step: draws the four touch-menu buttons with a font and writes them as a C++ source of
// RGB565 arrays (128 x 32, bottom row first), the form the touch menu hands to drawImage565.
//
//   make_menu_buttons FONT.ttf OUT.cpp [PREVIEW.ppm]
//
// The look: a slab of dark, grainy stone with a bevelled edge, warmed by torchlight from the
// middle, with a pale, softly glowing label.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 128;
constexpr int H = 32;
// The handheld's four buttons and one slab of the desktop's additions.
constexpr int kButtons = 5;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A fixed hash, so every build draws the same grain.
float grain(int x, int y, int salt) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// Smooth noise over a coarse lattice, for the mottling of the stone.
float mottle(int x, int y, int cell, int salt) {
    float fx = static_cast<float>(x) / static_cast<float>(cell), fy = static_cast<float>(y) / static_cast<float>(cell);
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = grain(x0, y0, salt), b = grain(x0 + 1, y0, salt), c = grain(x0, y0 + 1, salt), d = grain(x0 + 1, y0 + 1, salt);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

struct Canvas {
    Rgb px[H][W];  // row 0 is the top row while drawing
};

// Text coverage 0..1 of one label, drawn into a W x H mask.
struct Mask {
    float a[H][W];
};

struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

// Width in pixels of text at the face's current size.
int textWidth(const Font& f, const char* text) {
    int pen = 0;
    FT_UInt prev = 0;
    for (const char* c = text; *c; ++c) {
        FT_UInt gi = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(static_cast<unsigned char>(*c)));
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f.face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += static_cast<int>(k.x >> 6);
        }
        if (FT_Load_Glyph(f.face, gi, FT_LOAD_DEFAULT) == 0) pen += static_cast<int>(f.face->glyph->advance.x >> 6);
        prev = gi;
    }
    return pen;
}

// Draws text centred in the box [x0, x1) at the largest size up to maxPx that fits.
bool drawText(const Font& f, Mask& m, const char* text, int x0, int x1, int maxPx) {
    int size = maxPx;
    for (; size >= 7; --size) {
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(size));
        if (textWidth(f, text) <= x1 - x0) break;
    }
    if (size < 7) return false;
    int width = textWidth(f, text);
    int pen = x0 + (x1 - x0 - width) / 2;
    // Centre the capital height on the slab.
    int ascender = static_cast<int>(f.face->size->metrics.ascender >> 6);
    FT_UInt capIndex = FT_Get_Char_Index(f.face, 'H');
    int capHeight = ascender;
    if (FT_Load_Glyph(f.face, capIndex, FT_LOAD_DEFAULT) == 0) capHeight = static_cast<int>(f.face->glyph->metrics.horiBearingY >> 6);
    int baseline = (H + capHeight) / 2;
    FT_UInt prev = 0;
    for (const char* c = text; *c; ++c) {
        FT_UInt gi = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(static_cast<unsigned char>(*c)));
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f.face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += static_cast<int>(k.x >> 6);
        }
        if (FT_Load_Glyph(f.face, gi, FT_LOAD_RENDER) != 0) return false;
        FT_GlyphSlot g = f.face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int x = pen + g->bitmap_left + static_cast<int>(col);
                int y = baseline - g->bitmap_top + static_cast<int>(r);
                if (x < 0 || x >= W || y < 0 || y >= H) continue;
                float v = static_cast<float>(g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + col]) / 255.0f;
                m.a[y][x] = std::max(m.a[y][x], v);
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
        prev = gi;
    }
    return true;
}

void paintStone(Canvas& c, int salt, int parts) {
    const Rgb stone{58, 52, 47};
    const Rgb torch{255, 150, 62};
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float n = 0.55f * mottle(x, y, 9, salt) + 0.3f * mottle(x, y, 4, salt + 7) + 0.15f * grain(x, y, salt + 3);
            float shade = 0.72f + 0.5f * n;
            Rgb p{stone.r * shade, stone.g * shade, stone.b * shade};
            // Torchlight: strongest in the middle, fading towards the ends of the slab.
            float dx = (static_cast<float>(x) - (W - 1) / 2.0f) / (W / 2.0f);
            float dy = (static_cast<float>(y) - (H - 1) * 0.6f) / (H / 1.2f);
            float light = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            p = mix(p, torch, 0.28f * light);
            c.px[y][x] = p;
        }
    }
    // Bevel: lit from above, a dark outline around it all.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            Rgb& p = c.px[y][x];
            int edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
            if (edge == 0) {
                p = {18, 14, 11};
            } else if (edge <= 2) {
                bool lit = (y == edge || x == edge) && !(x == W - 1 - edge || y == H - 1 - edge);
                float t = edge == 1 ? 0.55f : 0.3f;
                p = lit ? mix(p, Rgb{214, 188, 150}, t) : mix(p, Rgb{12, 10, 8}, t + 0.1f);
            }
        }
    }
    // A groove between the parts of a divided button.
    for (int k = 1; k < parts; ++k) {
        const int gx = W * k / parts;
        for (int y = 3; y < H - 3; ++y) {
            c.px[y][gx - 1] = mix(c.px[y][gx - 1], Rgb{12, 10, 8}, 0.75f);
            c.px[y][gx] = mix(c.px[y][gx], Rgb{214, 188, 150}, 0.35f);
        }
    }
}

void paintLabel(Canvas& c, const Mask& m) {
    const Rgb glow{255, 128, 36};
    const Rgb ink{255, 240, 212};
    // A soft glow: the coverage spread over a few pixels.
    static float spread[H][W];
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float s = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= H || xx < 0 || xx >= W) continue;
                    float w = 1.0f / (1.0f + static_cast<float>(dx * dx + dy * dy));
                    s += w * m.a[yy][xx];
                }
            spread[y][x] = std::min(1.0f, s / 3.0f);
        }
    }
    for (int y = 1; y < H - 1; ++y) {
        for (int x = 1; x < W - 1; ++x) {
            Rgb& p = c.px[y][x];
            p = mix(p, glow, 0.45f * spread[y][x]);
            // Dark cut under and right of the letters, as if carved.
            p = mix(p, Rgb{10, 8, 6}, 0.8f * m.a[y - 1][x - 1] * (1.0f - m.a[y][x]));
            p = mix(p, ink, m.a[y][x]);
        }
    }
}

uint16_t to565(Rgb p) {
    auto q = [](float v, int levels) {
        int i = static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f) / 255.0f * static_cast<float>(levels)));
        return static_cast<uint16_t>(std::clamp(i, 0, levels));
    };
    return static_cast<uint16_t>(q(p.r, 31) << 11 | q(p.g, 63) << 5 | q(p.b, 31));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_menu_buttons FONT.ttf OUT.cpp [PREVIEW.ppm]\n");
        return 2;
    }
    Font font;
    if (FT_Init_FreeType(&font.lib) != 0 || FT_New_Face(font.lib, argv[1], 0, &font.face) != 0) {
        std::fprintf(stderr, "make_menu_buttons: cannot read the font %s\n", argv[1]);
        return 1;
    }
    // Up to three labels side by side on one slab; the sizes of a slab's parts match.
    struct Label {
        const char* parts[3];
        int count;
    };
    const Label labels[kButtons] = {{{"Restart Level"}, 1},
                                    {{"Prev. Level", "Next Level"}, 2},
                                    {{"Reverse Screen"}, 1},
                                    {{"Exit Game"}, 1},
                                    {{"Undo", "Levels", "Hint"}, 3}};  // as MenuExtra in game/controls.h
    static Canvas canvas[kButtons], slab[kButtons];
    for (int b = 0; b < kButtons; ++b) {
        static Mask mask;
        mask = Mask{};
        bool ok = true;
        const int n = labels[b].count;
        if (n == 1) {
            ok = drawText(font, mask, labels[b].parts[0], 8, W - 8, 15);
        } else {
            int size = n == 2 ? 13 : 12;
            for (int k = 0; k < n; ++k) ok = ok && drawText(font, mask, labels[b].parts[k], W * k / n + 4, W * (k + 1) / n - 4, size);
        }
        if (!ok) {
            std::fprintf(stderr, "make_menu_buttons: a label does not fit\n");
            return 1;
        }
        paintStone(canvas[b], 11 * b + 5, n);
        slab[b] = canvas[b];
        paintLabel(canvas[b], mask);
    }
    FT_Done_Face(font.face);
    FT_Done_FreeType(font.lib);

    std::string out = "// Made by game/menu/make_menu_buttons.cpp at build time. Do not edit.\n"
                      "#include \"game/controls.h\"\n\nnamespace bd {\n";
    char num[16];
    // The buttons with their English labels, and the bare slabs the game writes another
    // language's labels on.
    for (const Canvas* set : {canvas, slab}) {
        out += set == canvas ? "\nconst uint16_t kMenuButtonPixels[kMenuButtons][kButtonW * kButtonH] = {\n"
                             : "\nconst uint16_t kMenuSlabPixels[kMenuButtons][kButtonW * kButtonH] = {\n";
        for (int b = 0; b < kButtons; ++b) {
            out += "    {\n";
            // Bottom row first.
            for (int y = H - 1; y >= 0; --y) {
                out += "        ";
                for (int x = 0; x < W; ++x) {
                    std::snprintf(num, sizeof num, "0x%04X,", to565(set[b].px[y][x]));
                    out += num;
                }
                out += "\n";
            }
            out += "    },\n";
        }
        out += "};\n";
    }
    out += "\n}  // namespace bd\n";
    FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_menu_buttons: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc > 3) {
        FILE* p = std::fopen(argv[3], "wb");
        if (p == nullptr) return 1;
        std::fprintf(p, "P6 %d %d 255\n", W, H * kButtons + 4 * (kButtons - 1));
        for (int b = 0; b < kButtons; ++b) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint16_t v = to565(canvas[b].px[y][x]);
                    unsigned char rgb[3] = {static_cast<unsigned char>((v >> 11) << 3), static_cast<unsigned char>(((v >> 5) & 63) << 2),
                                            static_cast<unsigned char>((v & 31) << 3)};
                    std::fwrite(rgb, 1, 3, p);
                }
            if (b < kButtons - 1)
                for (int i = 0; i < W * 4; ++i) std::fwrite("\0\0\0", 1, 3, p);
        }
        std::fclose(p);
    }
    return 0;
}
