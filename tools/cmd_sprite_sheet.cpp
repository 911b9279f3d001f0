// barrowdeep-tool sprite-sheet --manifest DIR/manifest.txt [--graphics GrDataC.dat] --out DIR
// Draws every object's frames at three times their size on one sheet (sprites.png, each
// frame over the floor as the game shows it, numbered by object code), the banner for a
// sample level (banner.png), and copies the three pictures (title.png, controls.png,
// end.png). With --graphics, also a sample room as the game draws it from that graphics file,
// ground shading and running water included (scene.png, 3x).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/compose.h"
#include "gfx/sprites.h"
#include "session/level_start.h"
#include "data/png_io.h"
#include "tools/tool.h"
#include "world/level.h"
#include "world/text_map.h"

namespace {

using bd::png::Image;

// Turns the PNG files named in a manifest into a numbered sheet of object frames, a sample banner
// and copies of up to three full pictures. The images are decoded into a Manifest, indexed by
// number, and then blended onto opaque canvases that are saved as PNG. The optional scene takes
// another path: a built-in text map is started as a level, composed by the game for forty frames
// and converted from its 16-bit buffer, without using the manifest's images. Entries the manifest
// leaves out are skipped, except the floor, which is required because other images are drawn over
// it.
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
    // A bare file name has no parent folder. Without the dot, the names joined below would begin
    // with a slash and point at the root.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    // Each slot exists from the start, so the range checks below are enough for indexing, and
    // slots that no line names stay empty.
    m.types.assign(63, {});
    m.glyphs.assign(13, {});
    m.pictures.assign(3, {});
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so a message gives the true line of
        // the file.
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
        // A type takes one frame or more, a glyph or a picture exactly one. A number out of range
        // ends in the same message as an unknown kind.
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

// Alpha is set to 255 here because put and number write only the three colour bytes; the canvas
// stays opaque whatever is drawn on it.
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
                    // Each source pixel becomes a square of k by k: with x = 8 and k = 3, source
                    // column 2 covers columns 14 to 16.
                    int dx = x + sx * k + i, dy = y + sy * k + j;
                    // Clipping is done for each pixel, so an image may hang over any edge of the
                    // canvas.
                    if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
                    uint8_t* d = &dst.rgba[static_cast<size_t>(dy * dst.width + dx) * 4];
                    // Alpha 0 keeps the canvas and 255 replaces it exactly. In between, a source
                    // of 200 with alpha 128 over 50 gives (25600 + 6350) / 255 = 125.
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
        // Fifteen characters, five rows of three from the top. The value must not be negative,
        // since a minus sign would index before the table.
        const char* bits = digits[text[n] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) {
                if (bits[r * 3 + c] != '1') continue;
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) {
                        // A digit takes four columns, three for itself and one for the gap, so at
                        // k = 3 the second digit starts 12 pixels after the first.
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

// The codes that are drawn on the sheet without a floor tile beneath them; 2 is the floor itself.
// Any code not listed gets the floor first.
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
#S-...Z.......#
#..:..h.%.[.].#
#.H.W#Dp..P.E.#
###############
top:
...............
...............
...............
...............
............X..
...............
...............
...............
.........f.....
...........x...
...............
)";

// The room after some frames of play (the water has had time to run), drawn by the game's own
// frame composition from the graphics file, at 3x.
int renderScene(const std::string& graphicsFile, const std::string& path, std::string& error) {
    auto parsed = std::make_unique<bd::TextMap>();
    char why[128];
    if (!bd::parseTextMap(kScene, *parsed, why, sizeof why)) {
        error = std::string("scene: ") + why;
        return 0;
    }
    auto bank = std::make_unique<bd::SpriteBank>();
    if (!bd::loadSpriteBankFrom(*bank, graphicsFile.c_str())) {
        error = graphicsFile + ": the game cannot load this graphics file";
        return 0;
    }
    auto table = std::make_unique<bd::LevelTable>();
    table->levels[0] = parsed->level;
    auto game = std::make_unique<bd::Game>();
    *game = bd::Game{};
    bd::startLevel(*game, *table, 0);
    auto buffer = std::make_unique<bd::BackBuffer>();
    // The buffer is cleared before each frame, so the picture holds only what the fortieth one
    // composed.
    for (int frame = 0; frame < 40; ++frame) {
        *buffer = bd::BackBuffer{};
        bd::composeFrame(*game, *bank, *buffer, game->hero.effortCountdown);
    }
    // The sprites are no longer needed: the conversion below reads the buffer alone.
    bd::freeSpriteBank(*bank);
    const int k = 3, bw = bd::kScreenW, bh = bd::kScreenH;
    Image img = blank(bw * k, bh * k, 0, 0, 0);
    for (int y = 0; y < bh * k; ++y)
        for (int x = 0; x < bw * k; ++x) {
            // The integer divisions repeat each game pixel k times both ways: columns 0 to 2 of
            // the picture all read column 0 of the buffer.
            uint16_t v = buffer->pixels[(y / k) * bw + x / k];
            uint8_t* d = &img.rgba[static_cast<size_t>(y * img.width + x) * 4];
            // A pixel packs five bits of red, six of green and five of blue. Shifting them up
            // leaves the low bits 0, so the largest values are 248, 252 and 248, not 255.
            d[0] = static_cast<uint8_t>((v >> 11) << 3);
            d[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
            d[2] = static_cast<uint8_t>((v & 31) << 3);
        }
    return bd::png::writePng(path, img, error);
}

// The sheet, the banner, the scene and the pictures are written in that order. The first failure
// ends the command with a message, and files written before it stay.
int runSpriteSheet(int argc, char** argv) {
    std::string manifestPath, out, graphicsFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) manifestPath = argv[++i];
        else if (std::strcmp(argv[i], "--graphics") == 0 && i + 1 < argc) graphicsFile = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return bd::tool::fail("sprite-sheet: unknown argument '%s'", argv[i]);
    }
    if (manifestPath.empty() || out.empty()) return bd::tool::fail("sprite-sheet: --manifest FILE and --out DIR are needed");
    Manifest m;
    std::string error;
    if (!loadManifest(manifestPath, m, error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());
    // Has to come before the reference to the first floor frame, which would not exist in an empty
    // list.
    if (m.types[2].empty()) return bd::tool::fail("sprite-sheet: the manifest has no floor (type 2)");
    const Image& floor = m.types[2][0];
    std::error_code ec;
    // The form with an error code does not throw, and a folder that is already there is no error.
    std::filesystem::create_directories(out, ec);

    // A cell is 21 pixels at three times the size, 63 in all. Three columns of 21 rows hold the 63
    // codes exactly.
    const int k = 3, cellPx = 21 * k, gap = 4, label = 30, perColumn = 21;
    // Room for eight frames beside the label: 30 + 8 * 67 + 12 = 578 pixels per column, and 67 per
    // row.
    const int columnW = label + 8 * (cellPx + gap) + 12, rowH = cellPx + gap;
    Image sheet = blank(3 * columnW + 8, perColumn * rowH + 8, 20, 16, 24);
    for (int id = 0; id < 63; ++id) {
        // Codes run down a column first: code 25 is in column 1, row 4, so it starts at x = 586, y
        // = 276.
        int x0 = 8 + (id / perColumn) * columnW, y0 = 8 + (id % perColumn) * rowH;
        number(sheet, id, x0, y0 + 4, 3);
        const std::vector<Image>& frames = m.types[static_cast<size_t>(id)];
        for (size_t f = 0; f < frames.size(); ++f) {
            int x = x0 + label + static_cast<int>(f) * (cellPx + gap);
            // The floor goes first, so that it shows through the transparent parts of the frame.
            if (!isGround(id)) put(sheet, floor, x, y0, k);
            // Such a tile is a third of a cell wide and goes into the middle of its three by three
            // parts, 21 sheet pixels in from the left and the top.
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
    // Indexes into the glyphs: going by the banner's text, 10 to 12 make up the word between them,
    // and 4 and 2 are the digits.
    const int glyphs[5] = {10, 11, 12, 4, 2};
    // Each glyph is placed by its own width, so they line up only if all are equally wide; at 21
    // pixels, the one at index 3 starts at 189. A glyph the manifest lacks leaves bare floor.
    for (int i = 0; i < 5; ++i)
        if (m.glyphs[static_cast<size_t>(glyphs[i])].width > 0)
            put(banner, m.glyphs[static_cast<size_t>(glyphs[i])], i * m.glyphs[static_cast<size_t>(glyphs[i])].width * k, 0, k);
    if (!bd::png::writePng(out + "/banner.png", banner, error)) return bd::tool::fail("sprite-sheet: %s", error.c_str());

    if (!graphicsFile.empty() && !renderScene(graphicsFile, out + "/scene.png", error))
        return bd::tool::fail("sprite-sheet: %s", error.c_str());

    const char* names[3] = {"title.png", "controls.png", "end.png"};
    for (int p = 0; p < 3; ++p) {
        // A width of 0 means the manifest named no such picture; its file is left out without an
        // error.
        if (m.pictures[static_cast<size_t>(p)].width == 0) continue;
        if (!bd::png::writePng(out + "/" + names[p], m.pictures[static_cast<size_t>(p)], error))
            return bd::tool::fail("sprite-sheet: %s", error.c_str());
    }
    return 0;
}

bd::tool::ToolCommand spriteSheet{"sprite-sheet",
                                  "sprite-sheet --manifest FILE [--graphics FILE] --out DIR   every sprite at 3x, a sample room, the pictures",
                                  runSpriteSheet};

}  // namespace
