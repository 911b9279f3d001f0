// barrowdeep-tool sprite-sheet --manifest DIR/manifest.txt --out DIR
// Draws every object's frames at three times their size on one sheet (sprites.png, each
// frame over the floor as the game shows it, numbered by object code), the banner for a
// sample level (banner.png), a sample room drawn with the game's own pixel rules, ground
// shading and water (scene.png, 3x), and copies the three pictures (title.png, controls.png,
// end.png).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/png_io.h"
#include "tools/tool.h"
#include "world/text_map.h"

namespace {

using bd::png::Image;

struct Manifest {
    std::vector<std::vector<Image>> types;  // [id][frame]
    std::vector<Image> glyphs;
    std::vector<Image> pictures;
};

int loadManifest(const std::string& path, Manifest& m, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return 0;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    m.types.assign(63, {});
    m.glyphs.assign(13, {});
    m.pictures.assign(3, {});
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        int n = -1;
        if (!(words >> kind)) continue;
        if (!(words >> n)) {
            error = path + ":" + std::to_string(lineNo) + ": a number is missing";
            return 0;
        }
        std::vector<Image> images;
        std::string file;
        while (words >> file) {
            Image img;
            if (!bd::png::readPng(folder + "/" + file, img, error)) return 0;
            images.push_back(std::move(img));
        }
        bool ok = !images.empty();
        if (kind == "type" && n >= 0 && n < 63 && ok) m.types[static_cast<size_t>(n)] = std::move(images);
        else if (kind == "glyph" && n >= 0 && n < 13 && images.size() == 1) m.glyphs[static_cast<size_t>(n)] = images[0];
        else if (kind == "picture" && n >= 0 && n < 3 && images.size() == 1) m.pictures[static_cast<size_t>(n)] = images[0];
        else {
            error = path + ":" + std::to_string(lineNo) + ": not a line this command understands";
            return 0;
        }
    }
    return 1;
}

Image blank(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = 255;
    }
    return img;
}

// Draws src k times larger at (x, y), blending by its alpha as the game does.
void put(Image& dst, const Image& src, int x, int y, int k) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            const uint8_t* s = &src.rgba[static_cast<size_t>(sy * src.width + sx) * 4];
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    int dx = x + sx * k + i, dy = y + sy * k + j;
                    if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
                    uint8_t* d = &dst.rgba[static_cast<size_t>(dy * dst.width + dx) * 4];
                    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
                }
        }
}

// Digits 3 x 5, for the object numbers on the sheet.
void number(Image& dst, int value, int x, int y, int k) {
    static const char* const digits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                           "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                           "111101111101111", "111101111001111"};
    std::string text = std::to_string(value);
    for (size_t n = 0; n < text.size(); ++n) {
        const char* bits = digits[text[n] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) {
                if (bits[r * 3 + c] != '1') continue;
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) {
                        int dx = x + (static_cast<int>(n) * 4 + c) * k + i, dy = y + r * k + j;
                        if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
                        uint8_t* d = &dst.rgba[static_cast<size_t>(dy * dst.width + dx) * 4];
                        d[0] = 240;
                        d[1] = 200;
                        d[2] = 110;
                    }
            }
    }
}

bool isGround(int id) {
    return id == 2 || id == 11 || id == 15 || id == 50 || id == 53 || id == 59 || id == 60 || id == 62;
}


// A room that shows most objects side by side, as the game would draw it.
const char* const kScene = R"(ground:
_______________
_______________
_______________
_______________
_______________
__________,,,__
__n____________
____ll___MM____
_______===_____
_______________
_______________
middle:
###############
#>..o..b..#...#
#.........#.k.#
#.c...#.a.L...#
#.....###.##X##
#.h.j.....t.T.#
#..g..m.......#
#.-...Z.......#
#..:..S.%.[.].#
#.H.w.Dp..P.E.#
###############
top:
...............
...............
...............
...............
............X..
..^............
..v............
...............
.........f.....
...........x...
...............
)";

uint16_t pack565(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] * 256 + p[1] * 8 + p[2] / 8);
}

// The game's sprite rule: opaque pixels written as they are, others blended with the
// destination in 16-bit colour.
void drawCell(std::vector<uint16_t>& buf, int bw, int bh, const Image& img, int px, int py, const Image* mask) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            int dx = px + x, dy = py + y;
            if (dx < 0 || dy < 0 || dx >= bw || dy >= bh) continue;
            const uint8_t* s = &img.rgba[static_cast<size_t>(y * img.width + x) * 4];
            uint32_t a = s[3];
            uint16_t& d = buf[static_cast<size_t>(dy * bw + dx)];
            if (a == 0) continue;
            if (mask != nullptr) {
                uint32_t m = mask->rgba[static_cast<size_t>(y * mask->width + x) * 4];
                d = static_cast<uint16_t>(((s[0] * m) & 0xF800) + (((s[1] * m) >> 5) & 0x07E0) + ((s[2] * m) >> 11));
            } else if (a == 255) {
                d = pack565(s);
            } else {
                uint32_t blue = ((s[2] / 8u) * a + (d & 0x001Fu) * (255 - a)) & 0x1F00u;
                uint32_t green = (s[1] * 8u * a + (d & 0x07E0u) * (255 - a)) & 0x7E000u;
                uint32_t red = (s[0] * 256u * a + (d & 0xF800u) * (255 - a)) & 0xF80000u;
                d = static_cast<uint16_t>((blue + green + red) >> 8);
            }
        }
}

bool opaque(const Image& img) {
    if (img.width == 0) return false;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != 255) return false;
    return true;
}

int renderScene(const Manifest& m, const std::string& path, std::string& error) {
    bd::TextMap map;
    char why[128];
    if (!bd::parseTextMap(kScene, map, why, sizeof why)) {
        error = std::string("scene: ") + why;
        return 0;
    }
    const int w = map.level.width, h = map.level.height, bw = w * 21, bh = h * 21;
    auto at = [&](int x, int y, int k) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return map.level.cells[(x * h + y) * 3 + k];
    };
    auto frame = [&](int id, int f) -> const Image& { return m.types[static_cast<size_t>(id)][static_cast<size_t>(f)]; };
    auto castsShade = [&](int x, int y) { return opaque(frame(at(x, y, 1), 0)) || at(x, y, 2) == 22; };
    std::vector<uint16_t> buf(static_cast<size_t>(bw * bh), 0);
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                int o = at(x, y, k);
                if (o == 0 || o == 46) continue;
                int f = o == 60 ? 3 : 0;
                int px = x * 21, py = bh - 21 - y * 21;
                if (k > 0) {
                    drawCell(buf, bw, bh, frame(o, f), px, py, nullptr);
                    continue;
                }
                if (opaque(frame(at(x, y, 1), 0))) continue;
                int mask = 0;
                if (x > 0 && y > 0 && o != 11) {
                    bool above = castsShade(x, y + 1), left = castsShade(x - 1, y), corner = castsShade(x - 1, y + 1);
                    mask = above && left ? 3 : above ? 1 : left ? 2 : corner ? 4 : 0;
                }
                drawCell(buf, bw, bh, frame(o, f), px, py, mask > 0 ? &frame(2, mask) : nullptr);
            }
    // A pool of water standing in the lower left room, and a stream falling into it.
    std::vector<uint8_t> wet(static_cast<size_t>(w * 3 * h * 3), 0);
    auto solid = [&](int sx, int sy) {
        int o = at(sx / 3, sy / 3, 1);
        return o == 1 || o == 8 || o == 28 || o == 38 || o == 58 || o == 61 || at(sx / 3, sy / 3, 2) == 22;
    };
    auto full = [&](int sx, int sy) {
        if (sx < 0 || sy < 0 || sx >= w * 3 || sy >= h * 3) return 1;
        return solid(sx, sy) || wet[static_cast<size_t>(sy * w * 3 + sx)] ? 1 : 0;
    };
    for (int sy = 3; sy <= 4; ++sy)
        for (int sx = 3; sx <= 12; ++sx) wet[static_cast<size_t>(sy * w * 3 + sx)] = 1;
    for (int sy = 5; sy <= 9; ++sy) wet[static_cast<size_t>(sy * w * 3 + 10)] = 1;
    wet[static_cast<size_t>(5 * w * 3 + 4)] = 1;
    wet[static_cast<size_t>(3 * w * 3 + 14)] = 1;
    wet[static_cast<size_t>(8 * w * 3 + 16)] = 1;
    const uint8_t table[32] = {0, 0, 1, 4, 0, 0, 5, 2, 0, 0, 2, 6, 0, 0, 7, 2, 0, 0, 3, 4, 0, 0, 5, 2, 0, 0, 2, 2, 0, 0, 2, 2};
    for (int sy = 0; sy < h * 3; ++sy)
        for (int sx = 0; sx < w * 3; ++sx) {
            if (solid(sx, sy) || !wet[static_cast<size_t>(sy * w * 3 + sx)]) continue;
            int pattern = full(sx - 1, sy) | 2 | full(sx + 1, sy) << 2 | full(sx, sy + 1) << 3 | full(sx, sy - 1) << 4;
            int t = table[pattern];
            if (t > 0) drawCell(buf, bw, bh, frame(25, t - 1), sx * 7, bh - 7 - sy * 7, nullptr);
        }
    const int k = 3;
    Image img = blank(bw * k, bh * k, 0, 0, 0);
    for (int y = 0; y < bh * k; ++y)
        for (int x = 0; x < bw * k; ++x) {
            uint16_t v = buf[static_cast<size_t>((y / k) * bw + x / k)];
            uint8_t* d = &img.rgba[static_cast<size_t>(y * img.width + x) * 4];
            d[0] = static_cast<uint8_t>((v >> 11) << 3);
            d[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
            d[2] = static_cast<uint8_t>((v & 31) << 3);
        }
    return bd::png::writePng(path, img, error);
}

int runSpriteSheet(int argc, char** argv) {
    std::string manifestPath, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) manifestPath = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return bd::tool::fail("sprite-sheet: unknown argument '%s'", argv[i]);
    }
    if (manifestPath.empty() || out.empty()) return bd::tool::fail("sprite-sheet: --manifest FILE and --out DIR are needed");
    Manifest m;
    std::string error;
    if (!loadManifest(manifestPath, m, error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());
    if (m.types[2].empty()) return bd::tool::fail("sprite-sheet: the manifest has no floor (type 2)");
    const Image& floor = m.types[2][0];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    const int k = 3, cellPx = 21 * k, gap = 4, label = 30, perColumn = 21;
    const int columnW = label + 8 * (cellPx + gap) + 12, rowH = cellPx + gap;
    Image sheet = blank(3 * columnW + 8, perColumn * rowH + 8, 20, 16, 24);
    for (int id = 0; id < 63; ++id) {
        int x0 = 8 + (id / perColumn) * columnW, y0 = 8 + (id % perColumn) * rowH;
        number(sheet, id, x0, y0 + 4, 3);
        const std::vector<Image>& frames = m.types[static_cast<size_t>(id)];
        for (size_t f = 0; f < frames.size(); ++f) {
            int x = x0 + label + static_cast<int>(f) * (cellPx + gap);
            if (!isGround(id)) put(sheet, floor, x, y0, k);
            if (frames[f].width == 7) {
                // The water tiles, each on the floor at its own size.
                put(sheet, frames[f], x + 7 * k, y0 + 7 * k, k);
            } else {
                put(sheet, frames[f], x, y0, k);
            }
        }
    }
    if (!bd::png::writePng(out + "/sprites.png", sheet, error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());

    // The banner as it stands over a level: LEVEL 42 on the floor.
    Image banner = blank(5 * 21 * k, 21 * k, 0, 0, 0);
    for (int i = 0; i < 5; ++i) put(banner, floor, i * 21 * k, 0, k);
    const int glyphs[5] = {10, 11, 12, 4, 2};
    for (int i = 0; i < 5; ++i)
        if (m.glyphs[static_cast<size_t>(glyphs[i])].width > 0)
            put(banner, m.glyphs[static_cast<size_t>(glyphs[i])], i * m.glyphs[static_cast<size_t>(glyphs[i])].width * k, 0, k);
    if (!bd::png::writePng(out + "/banner.png", banner, error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());

    if (!renderScene(m, out + "/scene.png", error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());

    const char* names[3] = {"title.png", "controls.png", "end.png"};
    for (int p = 0; p < 3; ++p) {
        if (m.pictures[static_cast<size_t>(p)].width == 0) continue;
        if (!bd::png::writePng(out + "/" + names[p], m.pictures[static_cast<size_t>(p)], error))
            return bd::tool::fail("sprite-sheet: %s", error.c_str());
    }
    return 0;
}

bd::tool::ToolCommand spriteSheet{"sprite-sheet",
                                  "sprite-sheet --manifest FILE --out DIR   draw every sprite at 3x and the pictures as PNGs",
                                  runSpriteSheet};

}  // namespace
