// Composing frames of play: animation, layers, ground shading, effort sprite, water tiles, the
// level banner, the picture screen and the camera.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "session/camera.h"
#include "gfx/compose.h"
#include "tests/support/text_map.h"

using namespace bd;
using bd::test::gameFromText;

namespace {

// A bank in memory. Every object sprite is opaque in one colour of its own, red (id % 32) * 8,
// green frame * 4 + (id / 32) * 32, so that a pixel tells which sprite drew it; `hollow` ones
// have a transparent bottom-left pixel, which makes them translucent.
struct MemoryBank {
    SpriteBank bank{};
    std::vector<std::unique_ptr<std::vector<uint8_t>>> store;

    void set(Sprite& s, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, bool hollow) {
        auto px = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(w * h * 4));
        for (size_t i = 0; i < px->size(); i += 4) {
            (*px)[i] = r, (*px)[i + 1] = g, (*px)[i + 2] = b, (*px)[i + 3] = 255;
        }
        if (hollow) (*px)[3] = 0;
        s = Sprite{w, h, px->data(), static_cast<uint8_t>(hollow ? 1 : 0)};
        store.push_back(std::move(px));
    }
    static uint16_t colour(int id, int frame) {
        return static_cast<uint16_t>((id % 32) * 8 * 256 + (frame * 4 + (id / 32) * 32) * 8);
    }
    MemoryBank() {
        for (int t = 0; t < kObjectTypeCount; ++t)
            for (int f = 0; f < ObjectTypeTable[t].frames; ++f) {
                int size = t == WaterTiles ? 7 : 21;
                set(bank.objects[t][f], size, size, static_cast<uint8_t>((t % 32) * 8),
                    static_cast<uint8_t>(f * 4 + (t / 32) * 32), 0, false);
            }
        // What the middle layer shows through: nothing, a ball, the hero's outline.
        for (int t : {Empty, Ball, HeroLeft, HeroRight, Spring}) markHollow(t);
        // The floor is white and its masks shade it by 200, 150, 100, 50.
        set(bank.objects[Floor][0], 21, 21, 248, 252, 255, false);
        const uint8_t shades[] = {200, 152, 104, 56};
        for (int n = 1; n <= 4; ++n) set(bank.objects[Floor][n], 21, 21, shades[n - 1], 0, 0, false);
        for (int g = 0; g < kGlyphCount; ++g) set(bank.glyphs[g], 7, 7, 0, 0, static_cast<uint8_t>(8 + g * 8), false);
    }
    void markHollow(int t) {
        for (int f = 0; f < ObjectTypeTable[t].frames; ++f) {
            Sprite& s = bank.objects[t][f];
            s.pixels[3] = 0;
            s.translucent = 1;
        }
    }
};

uint16_t shadedWhite(int m) {
    return static_cast<uint16_t>(((248 * m) & 0xF800) + (((252 * m) >> 5) & 0x07E0) + ((255 * m) >> 11));
}

// The pixel at the middle of map cell (x, y), and at its bottom-left corner.
uint16_t cellCentre(const BackBuffer& b, const Game& g, int x, int y) {
    return b.pixels[(239 - y * 21 - g.camera.camY - 10) * kScreenW + x * 21 + g.camera.camX + 10];
}
uint16_t cellCorner(const BackBuffer& b, const Game& g, int x, int y) {
    return b.pixels[(239 - y * 21 - g.camera.camY) * kScreenW + x * 21 + g.camera.camX];
}

std::unique_ptr<BackBuffer> blank() { return std::make_unique<BackBuffer>(); }

std::unique_ptr<Game> game(const char* text) {
    auto g = std::make_unique<Game>(gameFromText(text));
    g->banner.bannerTicks = 0;
    return g;
}

}  // namespace

TEST(Animation, LoopsStopsAndWraps) {
    struct Case {
        const char* what;
        ObjectType type;
        int8_t flags;
        int frames;                 // composed frames to run
        std::vector<int> changes;   // the frames (1-based) in which the shown frame changed
        int8_t finalFrame, finalFlags;
    };
    const Case cases[] = {
        {"looping, 3 frames of 4", {3, 4, 1}, 1, 12, {4, 8, 12}, 0, 1},
        {"one-shot, 3 frames of 2", {3, 2, 2}, 3, 10, {2, 4}, 2, 4},
        {"ticks 0: a step every 256", {3, 0, 1}, 1, 600, {256, 512}, 2, 1},
        {"one frame never changes", {1, 4, 1}, 1, 20, {}, 0, 1},
        {"not running", {3, 1, 2}, 2, 20, {}, 0, 2},
    };
    for (const Case& c : cases) {
        CellState s{0, 0, c.flags, 0};
        std::vector<int> changes;
        int8_t flagsAt6 = 0;
        for (int n = 1; n <= c.frames; ++n) {
            int8_t before = s.frame;
            advanceAnimation(s, c.type);
            if (s.frame != before) changes.push_back(n);
            if (n == 6) flagsAt6 = s.flags;
        }
        EXPECT_EQ(changes, c.changes) << c.what;
        EXPECT_EQ(s.frame, c.finalFrame) << c.what;
        EXPECT_EQ(s.flags, c.finalFlags) << c.what;
        if (c.flags == 3) {
            EXPECT_EQ(flagsAt6, kAnimFinished) << "finished in the 6th frame";
        }
    }
}

TEST(Animation, ComposedFramesStepEveryLayer) {
    // The exit (3 frames of 3, looping) in the middle layer; lava (8 of 3) in the ground.
    auto g = game(R"(
        ground:
        .l
        middle:
        x.
    )");
    MemoryBank mb;
    auto b = blank();
    std::vector<int> shown;
    for (int n = 1; n <= 9; ++n) {
        int32_t effort = 0;
        animateAndDrawMap(*g, mb.bank, *b, effort);
        uint16_t v = cellCentre(*b, *g, 0, 0);
        for (int f = 0; f < 3; ++f)
            if (v == MemoryBank::colour(Exit, f)) shown.push_back(f);
        EXPECT_EQ(g->world.cells[mapIndex(1, 0, kGround)].frame, n / 3) << n;
        *b = BackBuffer{};
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0}));
}

TEST(GroundShading, MaskFromTheNeighbours) {
    // The floor cell in the middle of a 3 x 3 map; '#' walls are opaque, 'o' balls are not, 'X'
    // is a breakable wall in the top layer. Only the cells above, left and above-left count.
    const struct {
        const char* what;
        const char* middle;
        const char* top;
        int32_t mask;
    } cases[] = {
        {"wall to the left", "...#.....", ".........", 2},
        {"wall above", ".#.......", ".........", 1},
        {"walls above and to the left", ".#.#.....", ".........", 3},
        {"wall above-left only", "#........", ".........", 4},
        {"above-left does not add to the others", "##.......", ".........", 1},
        {"nothing around", ".........", ".........", 0},
        {"walls right and below cast none", ".....#.#.", ".........", 0},
        {"a ball to the left casts none", "...o.....", ".........", 0},
        {"breakable wall above, wall to the left", "...#.....", ".X.......", 3},
        {"breakable wall above-left", ".........", "X........", 4},
    };
    MemoryBank mb;
    for (const auto& c : cases) {
        std::string m(c.middle), t(c.top);
        std::string text = "ground:\n___\n___\n___\nmiddle:\n" + m.substr(0, 3) + "\n" + m.substr(3, 3) + "\n" +
                           m.substr(6, 3) + "\ntop:\n" + t.substr(0, 3) + "\n" + t.substr(3, 3) + "\n" + t.substr(6, 3) +
                           "\n";
        auto g = game(text.c_str());
        EXPECT_EQ(groundShadeMask(*g, mb.bank, 1, 1), c.mask) << c.what;
    }

    auto g = game(R"(
        ground:
        ___
        ___
        middle:
        #..
        ##.
    )");
    EXPECT_EQ(groundShadeMask(*g, mb.bank, 1, 0), 0) << "row 0 is never shaded";
    EXPECT_EQ(groundShadeMask(*g, mb.bank, 0, 1), 0) << "column 0 is never shaded";
    EXPECT_EQ(groundShadeMask(*g, mb.bank, 1, 1), 2) << "beyond the top row stands an empty cell";
    // An empty cell is judged by its sprite like any other: were it opaque, it would cast shade.
    MemoryBank solid;
    solid.bank.objects[Empty][0].translucent = 0;
    EXPECT_EQ(groundShadeMask(*g, solid.bank, 1, 1), 3);
}

TEST(GroundShading, DrawnShadedPlainOrNotAtAll) {
    auto g = game(R"(
        ground:
        ___
        _,l
        ___
        middle:
        #..
        #.#
        ...
    )");
    MemoryBank mb;
    auto b = blank();
    int32_t effort = 0;
    animateAndDrawMap(*g, mb.bank, *b, effort);
    EXPECT_EQ(cellCorner(*b, *g, 1, 2), shadedWhite(152));             // mask 2: the wall to its left
    EXPECT_EQ(cellCorner(*b, *g, 2, 2), 0xFFFF);                       // nothing around
    EXPECT_EQ(cellCorner(*b, *g, 1, 1), MemoryBank::colour(Rubble, 0));  // rubble is never shaded
    EXPECT_EQ(cellCorner(*b, *g, 2, 0), 0xFFFF);                       // row 0, under a wall's shade
    EXPECT_EQ(cellCentre(*b, *g, 2, 1), MemoryBank::colour(Wall, 0));
    // Under an opaque middle object the ground is not drawn at all: a wall with a transparent
    // corner shows black there, not the lava.
    mb.bank.objects[Wall][0].pixels[3] = 0;
    auto c = blank();
    animateAndDrawMap(*g, mb.bank, *c, effort);
    EXPECT_EQ(cellCorner(*c, *g, 2, 1), 0);
}

TEST(Compose, LayersEffortSpringsInOrder) {
    // The hero faces right at (0, 0); a spring at (1, 0); a key on the top layer at (2, 0) over
    // a box in the middle. All in row 0, so the ground is drawn plainly.
    auto g = game(R"(
        ground:
        ____
        middle:
        >sb.
        top:
        ..k.
    )");
    MemoryBank mb;
    auto b = blank();
    int32_t effort = 1;
    animateAndDrawMap(*g, mb.bank, *b, effort);
    EXPECT_EQ(effort, 0);
    EXPECT_EQ(cellCentre(*b, *g, 0, 0), MemoryBank::colour(HeroRight, 0));
    EXPECT_EQ(cellCorner(*b, *g, 0, 0), MemoryBank::colour(EffortMark, 0));  // under the hero's outline
    EXPECT_EQ(cellCentre(*b, *g, 1, 0), 0xFFFF);                             // springs are never drawn
    EXPECT_EQ(cellCentre(*b, *g, 2, 0), MemoryBank::colour(Key, 0));         // the top layer last
    EXPECT_EQ(cellCorner(*b, *g, 3, 0), 0xFFFF);

    // The countdown has run out: the next frame shows the floor through the hero's outline.
    auto c = blank();
    animateAndDrawMap(*g, mb.bank, *c, effort);
    EXPECT_EQ(effort, 0);
    EXPECT_EQ(cellCorner(*c, *g, 0, 0), 0xFFFF);
}

TEST(Compose, TicksTheWorldBeforeDrawing) {
    // A key press asks for a rule step: the hero has walked before the frame is drawn, and the
    // water took one step in each frame.
    auto g = game(R"(
        ground:
        ____
        middle:
        >...
    )");
    MemoryBank mb;
    auto b = blank();
    g->hero.directionRequest = 1;
    g->tick.tickCounter = 3;
    const int32_t steps = g->water.stepCounter;
    composeFrame(*g, mb.bank, *b, g->hero.effortCountdown);
    EXPECT_EQ(g->water.stepCounter, steps + 1);
    EXPECT_EQ(g->tick.tickCounter, 0);
    EXPECT_EQ(g->world.map[mapIndex(1, 0, kMiddle)], HeroRight);
    EXPECT_EQ(cellCentre(*b, *g, 1, 0), MemoryBank::colour(HeroRight, 0));
    EXPECT_EQ(cellCentre(*b, *g, 0, 0), 0xFFFF);  // the floor where he stood
    composeFrame(*g, mb.bank, *b, g->hero.effortCountdown);
    EXPECT_EQ(g->tick.tickCounter, 1);  // no key: the rules wait for the third frame
}

TEST(Compose, AnEmptyBankDrawsNothingOnAFullLevel) {
    std::string text = "ground:\n";
    for (int y = 0; y < 13; ++y) text += std::string(18, '_') + "\n";
    text += "middle:\n";
    const char* rows = "#<>ob.B,lsX";
    for (int y = 0; y < 13; ++y) {
        std::string row;
        for (int x = 0; x < 18; ++x) row += rows[(x + y) % 11];
        text += row + "\n";
    }
    auto g = game(text.c_str());
    g->banner.bannerTicks = 5;
    for (int i = 0; i < kSubCells; ++i) g->water.grid.displayTiles[i] = static_cast<uint8_t>(i % 8);
    auto bank = std::make_unique<SpriteBank>();
    auto b = blank();
    int32_t effort = 3;
    for (int n = 0; n < 3; ++n) animateAndDrawMap(*g, *bank, *b, effort);
    for (uint16_t p : b->pixels) ASSERT_EQ(p, 0);
}

TEST(WaterTiles, DrawnFromSubRowAndColumnThreeUpToTheLimits) {
    auto g = game(R"(
        middle:
        ...
        .#.
        ...
    )");
    ASSERT_EQ(g->water.grid.widthLimit, 6);
    ASSERT_EQ(g->water.grid.heightLimit, 6);
    g->camera.camX = 0;
    g->camera.camY = 0;
    auto& tiles = g->water.grid.displayTiles;
    auto put = [&](int c, int r, uint8_t t) { tiles[r * kSubCols + c] = t; };
    put(3, 3, 1);  // over the wall at map cell (1, 1)
    put(5, 5, 7);
    put(4, 3, 0);
    put(2, 4, 2);  // sub-column 2: never drawn
    put(4, 2, 3);  // sub-row 2
    put(6, 4, 4);  // sub-column widthLimit
    put(4, 6, 5);  // sub-row heightLimit
    MemoryBank mb;
    auto b = blank();
    int32_t effort = 0;
    animateAndDrawMap(*g, mb.bank, *b, effort);
    auto sub = [&](int c, int r) { return b->pixels[(239 - r * 7 - 3) * kScreenW + c * 7 + 3]; };
    EXPECT_EQ(sub(3, 3), MemoryBank::colour(WaterTiles, 0));  // water covers the wall
    EXPECT_EQ(sub(5, 5), MemoryBank::colour(WaterTiles, 6));
    EXPECT_EQ(sub(4, 3), MemoryBank::colour(Wall, 0));        // tile 0 shows the map beneath
    EXPECT_EQ(sub(2, 4), 0);
    EXPECT_EQ(sub(4, 2), 0);
    EXPECT_EQ(sub(6, 4), 0);
    EXPECT_EQ(sub(4, 6), 0);

    // Levels one or two cells wide or high draw no water.
    for (const char* text : {"middle:\n.\n.\n.\n", "middle:\n..\n..\n..\n", "middle:\n...\n...\n"}) {
        auto n = game(text);
        for (auto& t : n->water.grid.displayTiles) t = 1;
        auto c = blank();
        drawWaterTiles(*n, mb.bank, *c);
        for (uint16_t p : c->pixels) ASSERT_EQ(p, 0) << text;
    }
}

TEST(LevelBanner, DrawnForItsFramesCentredOnTheMap) {
    auto g = game(R"(
        middle:
        ........
        ........
        ........
        ........
    )");
    showLevelBanner(*g, 7, 12);
    MemoryBank mb;
    auto glyphAt = [&](const BackBuffer& b, int i) {
        // Grid column ((8 - 5) >> 1) + i = 1 + i, grid row 4 >> 1 = 2, in glyph-sized steps.
        int x = (1 + i) * 7 + g->camera.camX + 3;
        int y = 239 - 2 * 7 - g->camera.camY - 3;
        return b.pixels[y * kScreenW + x];
    };
    auto glyphColour = [](int n) { return static_cast<uint16_t>((8 + n * 8) >> 3); };
    for (int frame = 1; frame <= 13; ++frame) {
        auto b = blank();
        drawLevelBanner(*g, mb.bank, *b);
        if (frame <= 12) {
            EXPECT_EQ(glyphAt(*b, 0), glyphColour(10)) << frame;
            EXPECT_EQ(glyphAt(*b, 1), glyphColour(11));
            EXPECT_EQ(glyphAt(*b, 2), glyphColour(12));
            EXPECT_EQ(glyphAt(*b, 3), glyphColour(7));
            EXPECT_EQ(glyphAt(*b, 4), 0);
        } else {
            EXPECT_EQ(glyphAt(*b, 0), 0);
        }
    }
    EXPECT_EQ(g->banner.bannerTicks, 0);

    // On a map four columns wide the banner begins at grid column -1.
    auto n = game("middle:\n....\n....\n");
    showLevelBanner(*n, 3, 1);
    auto c = blank();
    drawLevelBanner(*n, mb.bank, *c);
    int y = 239 - 1 * 7 - n->camera.camY - 3;
    EXPECT_EQ(c->pixels[y * kScreenW + (-1 * 7) + n->camera.camX + 3], glyphColour(10));
    EXPECT_EQ(c->pixels[y * kScreenW + 2 * 7 + n->camera.camX + 3], glyphColour(3));
}

// Every level is announced by its own number, whatever digits it has (19 is "19", not "1").
TEST(LevelBanner, EveryLevelNumberIsAnnouncedWholeAndRight) {
    auto g = game("middle:\n....\n");
    for (int32_t level = 0; level < kLevelCount; ++level) {
        showLevelBanner(*g, level, 12);
        std::string shown;
        for (int i = 3; i < g->banner.glyphCount; ++i) shown += static_cast<char>('0' + g->banner.glyphs[i]);
        EXPECT_EQ(shown, std::to_string(level));
    }
}

TEST(PictureScreen, OnlyInThePicturePhase) {
    MemoryBank mb;
    std::vector<uint8_t> px(240 * 320 * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 248, px[i + 1] = 252;
    mb.bank.pictures[2] = Sprite{240, 320, px.data(), 0};
    auto g = std::make_unique<Game>();
    g->pictureIndex = 2;
    for (int32_t phase : {Playing, Starting, Resume}) {
        g->phase = phase;
        auto b = blank();
        drawPictureScreen(*g, mb.bank, *b);
        EXPECT_EQ(b->pixels[1000], 0) << phase;
    }
    g->phase = Picture;
    auto b = blank();
    drawPictureScreen(*g, mb.bank, *b);
    EXPECT_EQ(b->pixels[1000], 0xFFFF);
}

TEST(Camera, RunsToTheEdgeNearTheHero) {
    std::string text = "middle:\n";
    for (int y = 0; y < 13; ++y) text += std::string(18, '.') + "\n";
    auto g = game(text.c_str());
    ASSERT_EQ(g->camera.camX, -29);
    ASSERT_EQ(g->camera.camY, -17);
    g->hero.heroCellX = 3;
    g->hero.heroCellY = 2;
    std::vector<int32_t> xs, ys;
    for (int i = 0; i < 7; ++i) {
        followHero(*g);
        xs.push_back(g->camera.camX);
        ys.push_back(g->camera.camY);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{-24, -19, -14, -9, -4, 1, 1}));
    EXPECT_EQ(ys, (std::vector<int32_t>{-12, -7, -2, -1, 0, 0, 0}));

    // Towards the right and top edges: camX ends one pixel beyond minX = -58.
    g->hero.heroCellX = 15;
    g->hero.heroCellY = 10;
    for (int i = 0; i < 30; ++i) followHero(*g);
    EXPECT_EQ(g->camera.camX, -59);
    EXPECT_EQ(g->camera.camY, g->camera.minY);  // -33, reached from 0 in steps of 5, 5, ..., 3 of 1
    // In the middle the camera keeps still.
    g->hero.heroCellX = 9;
    g->hero.heroCellY = 6;
    followHero(*g);
    EXPECT_EQ(g->camera.camX, -59);
}

TEST(Camera, StepsOfFiveEndThreePixelsFromTheEdge) {
    // More than 3 pixels to go: a step of 5; 3 or fewer: a step of 1.
    std::string text = "middle:\n";
    for (int y = 0; y < 13; ++y) text += std::string(18, '.') + "\n";
    auto g = game(text.c_str());
    const int32_t minX = g->camera.minX;
    const struct {
        int32_t heroX;
        int32_t from;
        int32_t to;
    } cases[] = {
        {3, -3, -2}, {3, -4, 1}, {3, -1, 0}, {3, 0, 0},
        {15, minX + 3, minX + 2}, {15, minX + 4, minX - 1}, {15, minX, minX},
    };
    for (const auto& c : cases) {
        g->hero.heroCellX = c.heroX;
        g->hero.heroCellY = 6;
        g->camera.camX = c.from;
        followHero(*g);
        EXPECT_EQ(g->camera.camX, c.to) << "from " << c.from << " with the hero at x " << c.heroX;
    }
}
