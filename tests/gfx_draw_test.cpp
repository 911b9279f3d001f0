// Drawing into the back buffer: pixel rules, placement on the sprite's grid, clipping, the
// turned picture and the 16-bit images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/draw.h"

using namespace bd;

namespace {

constexpr uint16_t rgb(int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); }

// A sprite over pixel bytes owned by the test; rows given bottom first, as the bank keeps them.
struct TestSprite {
    std::vector<uint8_t> bytes;
    Sprite sprite{};
    TestSprite(int32_t w, int32_t h, std::vector<uint8_t> px) : bytes(std::move(px)) {
        sprite = Sprite{w, h, bytes.data(), 0};
    }
};

TestSprite onePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return TestSprite(1, 1, {r, g, b, a}); }

// Each pixel's colour tells where it came from: red = column + 8, green = row * 4 + 4.
TestSprite coded(int32_t w, int32_t h) {
    std::vector<uint8_t> px;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            px.insert(px.end(), {static_cast<uint8_t>((i + 1) * 8), static_cast<uint8_t>((j + 1) * 4), 0, 255});
    return TestSprite(w, h, px);
}
int codedColumn(uint16_t v) { return (v >> 11) - 1; }
int codedRow(uint16_t v) { return ((v >> 5) & 63) - 1; }

std::unique_ptr<BackBuffer> buffer(uint16_t fill = 0) {
    auto b = std::make_unique<BackBuffer>();
    for (auto& p : b->pixels) p = fill;
    return b;
}

uint16_t at(const BackBuffer& b, int x, int y) { return b.pixels[y * kScreenW + x]; }

const Camera kNoCamera{0, 0, 0, 0};

}  // namespace

TEST(DrawSprite, PixelRules) {
    const struct {
        const char* what;
        uint8_t r, g, b, a;
        uint16_t under, expected;
    } cases[] = {
        {"opaque white", 248, 252, 255, 255, 0x1234, 0xFFFF},
        {"opaque bytes are not masked", 0xFF, 0xFF, 0xFF, 255, 0, 0xFFFF & (0xFF * 256 + 0xFF * 8 + 31)},
        {"white, alpha 128, over black", 248, 252, 255, 128, 0x0000, rgb(15, 31, 15)},
        {"black, alpha 128, over white", 0, 0, 0, 128, 0xFFFF, rgb(15, 31, 15)},
        // What shows through is weighed by 255 - alpha (not 256 - alpha): mid grey 16, 32, 16.
        {"black, alpha 128, over mid grey", 0, 0, 0, 128, rgb(16, 32, 16), rgb(7, 15, 7)},
        {"black, alpha 64, over mid grey", 0, 0, 0, 64, rgb(16, 32, 16), rgb(11, 23, 11)},
        {"white, alpha 254, over black", 248, 252, 255, 254, 0x0000, rgb(30, 62, 30)},
        {"white, alpha 1, over black", 248, 252, 255, 1, 0x0000, 0},
        {"alpha 0 writes nothing", 248, 252, 255, 0, 0x1234, 0x1234},
    };
    for (const auto& c : cases) {
        auto b = buffer(c.under);
        TestSprite s = onePixel(c.r, c.g, c.b, c.a);
        drawSprite(*b, kNoCamera, 0, 0, s.sprite);
        EXPECT_EQ(at(*b, 0, 239), c.expected) << c.what;
        EXPECT_EQ(at(*b, 1, 239), c.under) << c.what;
    }
}

TEST(DrawSprite, ShadedPixelRules) {
    const struct {
        const char* what;
        uint8_t a, shade;
        uint16_t expected;
    } cases[] = {
        {"shade 255", 255, 255, rgb(30, 62, 31)},
        {"shade 128", 255, 128, rgb(15, 31, 15)},
        {"shade 0 still writes black", 255, 0, 0},
        {"alpha 100 is written opaque", 100, 255, rgb(30, 62, 31)},
        {"alpha 0 writes nothing", 0, 255, 0x1234},
    };
    for (const auto& c : cases) {
        auto b = buffer(0x1234);
        TestSprite s = onePixel(248, 252, 255, c.a);
        TestSprite mask = onePixel(c.shade, 0, 0, 255);
        drawSpriteShaded(*b, kNoCamera, 0, 0, s.sprite, mask.sprite);
        EXPECT_EQ(at(*b, 0, 239), c.expected) << c.what;
    }
    // The mask pixel is the one with the same index in the mask, counted with the sprite's width.
    auto b = buffer();
    TestSprite s(2, 2, std::vector<uint8_t>(16, 255));
    TestSprite mask(4, 1, {0, 0, 0, 255, 64, 0, 0, 255, 128, 0, 0, 255, 255, 0, 0, 255});
    drawSpriteShaded(*b, kNoCamera, 0, 0, s.sprite, mask.sprite);
    EXPECT_EQ(at(*b, 0, 239), 0);
    EXPECT_EQ(at(*b, 1, 239), 0x39E7);  // shade 64: red 7, green 15, blue 7
    EXPECT_EQ(at(*b, 0, 238), rgb(15, 31, 15));
    EXPECT_EQ(at(*b, 1, 238), 0xFFFF);
    // A mask too small for the sprite cannot shade it: the sprite is drawn plainly.
    TestSprite small = onePixel(0, 0, 0, 255);
    drawSpriteShaded(*b, kNoCamera, 0, 0, s.sprite, small.sprite);
    EXPECT_EQ(at(*b, 0, 239), (255 * 256 + 255 * 8 + 31) & 0xFFFF);
}

TEST(DrawSprite, PlacementOnItsOwnGridWithTheCamera) {
    auto b = buffer();
    TestSprite s = coded(3, 2);
    Camera cam{5, -3, 0, 0};
    drawSprite(*b, cam, 2, 1, s.sprite);
    // Left edge at 2 * 3 + 5 = 11; stored row 0 (the bottom) at 239 - 1 * 2 + 3 = 240 - clipped;
    // stored row 1 at 239.
    int drawn = 0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (at(*b, x, y) != 0) {
                ++drawn;
                EXPECT_EQ(codedColumn(at(*b, x, y)), x - 11);
                EXPECT_EQ(codedRow(at(*b, x, y)), 240 - y);
            }
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(codedRow(at(*b, 11, 239)), 1);

    // A 21 x 21 sprite at map cell (1, 0) with no camera covers that cell's square exactly.
    auto c = buffer();
    TestSprite cell = coded(21, 21);
    drawSprite(*c, kNoCamera, 1, 0, cell.sprite);
    EXPECT_EQ(at(*c, 20, 239), 0);
    EXPECT_EQ(codedColumn(at(*c, 21, 239)), 0);
    EXPECT_EQ(codedRow(at(*c, 21, 239)), 0);
    EXPECT_EQ(codedColumn(at(*c, 41, 219)), 20);
    EXPECT_EQ(codedRow(at(*c, 41, 219)), 20);
    EXPECT_EQ(at(*c, 42, 219), 0);
    EXPECT_EQ(at(*c, 41, 218), 0);
}

TEST(DrawSprite, ClipsAtEveryEdge) {
    // A 4 x 3 coded sprite placed by the camera so that it straddles each edge in turn.
    const struct {
        const char* what;
        int32_t left, bottom;  // buffer x of column 0, buffer y of stored row 0
        int visible;
    } cases[] = {
        {"left", -1, 100, 3 * 3},  {"right", 318, 100, 2 * 3}, {"top", 50, 1, 4 * 2},
        {"bottom", 50, 240, 4 * 2}, {"corner", -3, 0, 1},       {"beyond the left", -4, 100, 0},
        {"beyond the right", 320, 100, 0}, {"beyond the top", 50, -1, 0}, {"beyond the bottom", 50, 242, 0},
    };
    TestSprite s = coded(4, 3);
    for (const auto& c : cases) {
        auto b = buffer();
        Camera cam{c.left, 239 - c.bottom, 0, 0};
        drawSprite(*b, cam, 0, 0, s.sprite);
        auto shaded = buffer();
        TestSprite white(4, 3, std::vector<uint8_t>(48, 255));
        drawSpriteShaded(*shaded, cam, 0, 0, white.sprite, white.sprite);
        int drawn = 0, shadedDrawn = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                uint16_t v = at(*b, x, y);
                if (at(*shaded, x, y) != 0) ++shadedDrawn;
                if (v == 0) continue;
                ++drawn;
                // What shows is always the matching part of the image.
                EXPECT_EQ(codedColumn(v), x - c.left) << c.what;
                EXPECT_EQ(codedRow(v), c.bottom - y) << c.what;
            }
        EXPECT_EQ(drawn, c.visible) << c.what;
        EXPECT_EQ(shadedDrawn, c.visible) << c.what;
    }
}

TEST(DrawSprite, EmptySpritesDrawNothing) {
    auto b = buffer(7);
    Sprite empty{};
    drawSprite(*b, kNoCamera, 0, 0, empty);
    drawSpriteShaded(*b, kNoCamera, 0, 0, empty, empty);
    SpriteBank bank{};
    drawPicture(*b, bank, 0);
    for (uint16_t p : b->pixels) ASSERT_EQ(p, 7);
}

TEST(DrawPicture, TurnsThePortraitPicture) {
    // Red codes the picture's row from its top (in steps of 8 per 40 rows), green its column.
    std::vector<uint8_t> px(240 * 320 * 4);
    for (int stored = 0; stored < 320; ++stored)
        for (int col = 0; col < 240; ++col) {
            int fromTop = 319 - stored;  // the bank keeps rows bottom first
            uint8_t* p = &px[(stored * 240 + col) * 4];
            p[0] = static_cast<uint8_t>(fromTop / 40 * 8);
            p[1] = static_cast<uint8_t>(col / 4 * 4);
            p[2] = 0;
            p[3] = 0;  // ignored
        }
    auto bank = std::make_unique<SpriteBank>();
    bank->pictures[1] = Sprite{240, 320, px.data(), 0};
    auto b = buffer(0x1234);
    drawPicture(*b, *bank, 1);
    auto rowOf = [](uint16_t v) { return v >> 11; };
    auto colOf = [](uint16_t v) { return (v >> 5) & 63; };
    // Buffer (0, 0): the picture's top row, its right-most column.
    EXPECT_EQ(rowOf(at(*b, 0, 0)), 0);
    EXPECT_EQ(colOf(at(*b, 0, 0)), 239 / 4);
    // Buffer (319, 239): the bottom row, the left-most column.
    EXPECT_EQ(rowOf(at(*b, 319, 239)), 319 / 40);
    EXPECT_EQ(colOf(at(*b, 319, 239)), 0);
    EXPECT_EQ(rowOf(at(*b, 200, 100)), 200 / 40);
    EXPECT_EQ(colOf(at(*b, 200, 100)), (239 - 100) / 4);

    // Landscape pictures and unknown numbers draw nothing.
    auto c = buffer(0x1234);
    bank->pictures[0] = Sprite{320, 240, px.data(), 0};
    drawPicture(*c, *bank, 0);
    drawPicture(*c, *bank, 3);
    drawPicture(*c, *bank, -1);
    for (uint16_t p : c->pixels) ASSERT_EQ(p, 0x1234);
}

TEST(DrawImage565, FillsTheRowsAboveItsBase) {
    std::vector<uint16_t> img(5 * 32);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 5; ++c) img[r * 5 + c] = static_cast<uint16_t>(r * 16 + c + 1);
    auto b = buffer();
    drawImage565(*b, 100, 10, 5, 32, img.data());
    EXPECT_EQ(at(*b, 100, 10), 0);
    EXPECT_EQ(at(*b, 100, 42), 1);        // stored row 0 at y0 + height
    EXPECT_EQ(at(*b, 104, 11), 31 * 16 + 5);  // the last stored row at y0 + 1
    EXPECT_EQ(at(*b, 105, 20), 0);
    EXPECT_EQ(at(*b, 100, 43), 0);
    // Placed partly outside, it writes only inside the buffer.
    auto c = buffer();
    drawImage565(*c, 318, 220, 5, 32, img.data());
    EXPECT_EQ(at(*c, 319, 221), 31 * 16 + 2);
}
