// The graphics file as our tools build it, from images the fuzzer shapes: the size, colours,
// transparency and runs of pixels of every frame, glyph and picture. What the writer accepts
// must pack and unpack to itself, load, and draw levels with water and every kind of object
// without a fault (a sprite wider than the screen is refused as the game refuses it); what it
// refuses must be refused with a reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/compose.h"
#include "gfx/graphics_file.h"
#include "gfx/pack.h"
#include "gfx/sprites.h"
#include "gfx/unpack.h"
#include "tests/rules_busy_level.h"
#include "tests/support/graphics.h"
#include "tests/support/text_map.h"
#include "world/datafolder.h"
#include "world/objects.h"

namespace {

// The fuzzer's bytes, read one at a time, round again once they are used up (mixed with how
// often), so that a short input still shapes every image.
struct Input {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    uint8_t next() {
        if (n == 0) return 0;
        const size_t round = at / n;
        const uint8_t b = static_cast<uint8_t>(p[at % n] + round * 37);
        ++at;
        return b;
    }
};

// An image of runs of pixels, each run a colour (red and green as the opaque copy takes them,
// or not) and an alpha of its own: clear, solid, half or any.
bd::GraphicsImage shaped(Input& in, int32_t w, int32_t h, size_t longestRun) {
    bd::GraphicsImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < img.rgba.size();) {
        const size_t run = 4 * (1 + (static_cast<size_t>(in.next()) * longestRun) / 256);
        const uint8_t kind = in.next();
        const uint8_t r = in.next(), g = in.next(), b = in.next();
        const uint8_t alphas[4] = {0, 255, 128, in.next()};
        const uint8_t a = alphas[kind & 3];
        for (size_t k = 0; k < run && i < img.rgba.size(); k += 4, i += 4) {
            img.rgba[i] = (kind & 4) ? bd::quantiseRed(r) : r;
            img.rgba[i + 1] = (kind & 8) ? bd::quantiseGreen(g) : g;
            img.rgba[i + 2] = b;
            img.rgba[i + 3] = a;
        }
    }
    return img;
}

// A size: mostly the usual one, sometimes anything from 1 to `most`.
int32_t sizeFrom(Input& in, int32_t usual, int32_t most) {
    const uint8_t b = in.next();
    if ((b & 3) != 0) return usual;
    return 1 + static_cast<int32_t>((static_cast<uint32_t>(in.next()) << 8 | in.next()) % static_cast<uint32_t>(most));
}

const char* const kWaterRoom = R"(
    middle:
    ########
    #S..S..#
    #.>....#
    #..\/..#
    #.-:+..#
    #.c..b.#
    #D..D.x#
    ########
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto bank = std::make_unique<bd::SpriteBank>();
    static auto back = std::make_unique<bd::BackBuffer>();
    static auto game = std::make_unique<bd::Game>();
    static const bd::Game busy = bd::test::gameFromText(bd::test::dedent(bd::test::kBusyLevel));
    static const bd::Game room = bd::test::gameFromText(bd::test::dedent(kWaterRoom));
    Input in{data, size};

    // Which images the input shapes (the rest stay as the standard sources have them).
    auto sources = bd::test::standardSources();
    const uint8_t which = in.next();
    for (int t = 0; t < bd::kObjectTypeCount; ++t) {
        if ((which & 1) == 0 && (in.next() & 7) != 0) continue;
        const int32_t usual = t == bd::WaterTiles ? 7 : 21;
        const int32_t w = sizeFrom(in, usual, 340), h = sizeFrom(in, usual, 64);
        for (auto& frame : sources->frames[t]) frame = shaped(in, w, h, 64);
    }
    for (auto& glyph : sources->glyphs)
        if ((which & 2) != 0) glyph = shaped(in, sizeFrom(in, 7, 24), sizeFrom(in, 7, 24), 16);
    if ((which & 4) != 0) {
        const int p = in.next() % bd::kPictureCount;
        sources->pictures[p] = shaped(in, bd::kPictureWidth, (which & 8) ? sizeFrom(in, bd::kPictureHeight, 400)
                                                                            : bd::kPictureHeight, 4096);
    }

    std::vector<uint8_t> layout;
    std::string error;
    if (!bd::buildUnpackedGraphics(*sources, layout, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // The packed stream gives back exactly the layout. The packer that parses for size takes
    // some tens of times longer than the greedy one, so it packs one input in eight.
    const std::vector<uint8_t> packed = (which & 0xE0) == 0xE0 ? bd::packGraphics(layout.data(), layout.size())
                                                               : bd::packGraphicsGreedy(layout.data(), layout.size());
    std::vector<uint8_t> again(layout.size());
    if (!bd::unpackGraphics(packed.data(), packed.size(), again.data(), again.size()) || again != layout) std::abort();
    std::vector<uint8_t> file(4 + packed.size());
    for (size_t i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(static_cast<uint32_t>(layout.size()) >> (8 * i));
    std::copy(packed.begin(), packed.end(), file.begin() + 4);
    if (file.size() > bd::kGraphicsFileMax) return 0;  // the writer refuses it by its size

    const int loaded = bd::loadSpriteBankFromBytes(*bank, file.data(), file.size());
    if (!loaded && !bank->tooWide) std::abort();  // what the writer made, the game reads
    if (loaded && !bank->tooWide) {
        for (const bd::Game* level : {&busy, &room}) {
            *game = *level;
            game->phase = bd::Playing;
            int32_t effort = 0;
            for (int frame = 0; frame < 6; ++frame) {
                bd::composeFrame(*game, *bank, *back, effort);
                bd::drawLevelBanner(*game, *bank, *back);
            }
        }
        game->phase = bd::Picture;
        for (int32_t picture = 0; picture < bd::kPictureCount; ++picture) {
            game->pictureIndex = picture;
            bd::drawPictureScreen(*game, *bank, *back);
        }
    }
    bd::freeSpriteBank(*bank);
    return 0;
}
