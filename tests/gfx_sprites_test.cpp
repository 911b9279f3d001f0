// The sprite bank: the graphics file writer and the loader, good files and damaged ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/folder_seam.h"
#include "gfx/graphics_file.h"
#include "gfx/sprites.h"
#include "tests/support/graphics.h"
#include "world/datafolder.h"
#include "tests/support/temp_dir.h"

using namespace bd;
using namespace bd::test;

namespace {

using Bytes = std::vector<uint8_t>;

// The layout before packing, with no file wrapper, so that tests can damage its fields by offset.
// EXPECT is used because an ASSERT cannot stand in a function that returns a value.
Bytes standardLayout() {
    Bytes out;
    std::string error;
    EXPECT_EQ(buildUnpackedGraphics(*standardSources(), out, error), 1) << error;
    return out;
}

// Little-endian, put together in unsigned so that a top byte of 0x80 or more shifts without signed
// overflow. The caller must see that four bytes exist at the offset.
int32_t getInt(const Bytes& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// Overwrites four bytes that must already be there; the vector does not grow. A negative value
// goes in as two's complement, so -1 becomes FF FF FF FF.
void putInt(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets in an unpacked layout: of type t's frame count, and of the image after all types
// (glyph 0), found by walking the layout as the loader does.
size_t typeOffset(const Bytes& b, int t) {
    // The type count fills bytes 0 to 3, so type 0's frame count is at 4 and its first image's
    // width and height are at 8 and 12, the offsets the tests below write to directly.
    size_t at = 4;
    for (int k = 0; k < t; ++k) {
        int32_t frames = getInt(b, at);
        at += 4;
        // Each image is two size words and then 4 bytes a pixel: a 21 x 21 frame takes 8 + 4 * 441
        // = 1772 bytes. The sizes are believed as they stand, so walk a layout before damaging the
        // fields that come earlier in it.
        for (int f = 0; f < frames; ++f) at += 8 + 4 * static_cast<size_t>(getInt(b, at)) * getInt(b, at + 4);
    }
    return at;
}
size_t lastPictureOffset(const Bytes& b) {
    size_t at = typeOffset(b, kObjectTypeCount);
    // Glyphs and pictures carry no count word, so their images follow one another directly. The
    // walk steps over all of them but the last and stops at that one's width word.
    for (int i = 0; i < kGlyphCount + kPictureCount - 1; ++i)
        at += 8 + 4 * static_cast<size_t>(getInt(b, at)) * getInt(b, at + 4);
    return at;
}

// Packs the layout after any damage was done to it, so the stream itself is well formed and a
// refusal comes from what the layout says.
int loadLayout(OwnedBank& owned, const Bytes& unpacked) {
    Bytes file = graphicsFileFromUnpacked(unpacked);
    return loadSpriteBankFromBytes(owned.bank, file.data(), file.size());
}

// An existing file is replaced. A failed ASSERT leaves only this helper; the calling test runs on.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(SpriteBank, WrittenFileLoadsTurnedAndMarked) {
    auto sources = standardSources();
    // Ball frame 0: a 2 x 3 image whose rows differ, colours off the quantisation grid, all opaque.
    GraphicsImage ball = solidImage(2, 3, 0, 0, 0, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Four bytes a pixel, rows from the top: x 1 in row 2 starts at byte (2 * 2 + 1) * 4 =
            // 20.
            uint8_t* p = &ball.rgba[static_cast<size_t>(y * 2 + x) * 4];
            p[0] = static_cast<uint8_t>(y * 100 + 3);  // 3, 103, 203 -> 0, 104, 200
            p[1] = static_cast<uint8_t>(255 - x);      // 255, 254 -> 252, 252
            p[2] = 7;                                  // blue kept
        }
    sources->frames[Ball][0] = ball;
    sources->frames[Box][0] = solidImage(21, 21, 10, 10, 10, 255);
    // The alpha byte of pixel 100, lowered by one: a single pixel just short of opaque must be
    // enough to mark the frame.
    sources->frames[Box][0].rgba[4 * 100 + 3] = 254;
    sources->frames[Wall][0] = solidImage(21, 21, 10, 10, 10, 255);
    sources->frames[Wall][0].rgba[3] = 0;
    sources->glyphs[4] = solidImage(7, 7, 0, 0, 0, 0);  // wholly transparent glyph

    Bytes file;
    std::string error;
    ASSERT_EQ(buildGraphicsFile(*sources, file, error), 1) << error;
    OwnedBank owned;
    ASSERT_EQ(loadSpriteBankFromBytes(owned.bank, file.data(), file.size()), 1);
    const SpriteBank& bank = owned.bank;

    const Sprite& s = bank.objects[Ball][0];
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 3);
    // Row 0 of the array is the image's bottom row (the last in the file).
    EXPECT_EQ(s.pixels[0], 200);
    // A row is 2 pixels of 4 bytes, so bytes 0, 8 and 16 are the reds of the three rows, and bytes
    // 1 and 5 the greens of the two pixels in the first row.
    EXPECT_EQ(s.pixels[8], 104);
    EXPECT_EQ(s.pixels[16], 0);
    EXPECT_EQ(s.pixels[1], 252);
    EXPECT_EQ(s.pixels[5], 252);
    EXPECT_EQ(s.pixels[2], 7);

    EXPECT_EQ(bank.objects[Ball][0].translucent, 0);
    EXPECT_EQ(bank.objects[Box][0].translucent, 1);
    EXPECT_EQ(bank.objects[Wall][0].translucent, 1);
    // The glyph has no opaque pixel at all and still reads 0: the mark is expected on object
    // frames, not on glyphs.
    EXPECT_EQ(bank.glyphs[4].translucent, 0);
    EXPECT_EQ(bank.pictures[2].width, 240);
    EXPECT_EQ(bank.pictures[2].height, 320);
    EXPECT_EQ(bank.objects[WaterTiles][6].width, 7);
    // Frames beyond a type's count stay empty.
    EXPECT_EQ(bank.objects[Ball][3].width, 0);
    EXPECT_EQ(bank.objects[Ball][3].pixels, nullptr);
    EXPECT_EQ(bank.objects[Wall][1].height, 0);
}

TEST(SpriteBank, QuantisesToTheNearestStep) {
    // Red goes in steps of 8 and green in steps of 4, with halves rounded up: 4 gives red 8, and 2
    // gives green 4. At the top the result is held to the last step that fits a byte: 255 is
    // nearest to 256 but gives 248 and 252.
    const struct {
        uint8_t in, red, green;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 4}, {3, 0, 4}, {4, 8, 4}, {5, 8, 4},
                 {11, 8, 12}, {12, 16, 12}, {250, 248, 252}, {255, 248, 252}};
    for (const auto& c : cases) {
        EXPECT_EQ(quantiseRed(c.in), c.red) << int(c.in);
        EXPECT_EQ(quantiseGreen(c.in), c.green) << int(c.in);
    }
}

TEST(SpriteBank, RefusesDamagedLayouts) {
    const Bytes good = standardLayout();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*damage)(Bytes&);
    };
    // Each case changes one thing. The last type has one frame and Floor has five, so 2 and 4 are
    // each off by one. The last picture is 240 x 320, so a height of 321 asks for one row, 960
    // bytes, more than the data holds. The enormous sizes multiply to far more than 32 bits can
    // hold.
    const Case cases[] = {
        {"type count 62", [](Bytes& b) { putInt(b, 0, 62); }},
        {"one frame too many at the last type", [](Bytes& b) { putInt(b, typeOffset(b, 62), 2); }},
        {"one frame too few", [](Bytes& b) { putInt(b, typeOffset(b, Floor), 4); }},
        {"picture running past the data", [](Bytes& b) { putInt(b, lastPictureOffset(b) + 4, 321); }},
        {"enormous image", [](Bytes& b) { putInt(b, 8, 0x7FFFFFFF), putInt(b, 12, 0x7FFFFFFF); }},
        {"negative width", [](Bytes& b) { putInt(b, 8, -1); }},
        {"data ends inside the types", [](Bytes& b) { b.resize(typeOffset(b, 30) + 2); }},
        {"data ends before the pictures", [](Bytes& b) { b.resize(lastPictureOffset(b) + 6); }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        OwnedBank owned;
        EXPECT_EQ(loadLayout(owned, bad), 0) << c.what;
    }
    // The undamaged layout must load by the same route, or the refusals above would prove nothing.
    OwnedBank owned;
    EXPECT_EQ(loadLayout(owned, good), 1);
}

TEST(SpriteBank, RefusesDamagedFiles) {
    const Bytes good = graphicsFileFromUnpacked(standardLayout());
    struct Case {
        const char* what;
        Bytes file;
        int expected;
    };
    // The stream now ends before it has produced the length its own header promises.
    Bytes truncated(good.begin(), good.end() - 10);
    Bytes sizeAtLimit = good, sizeOver = good, sizeNegative = good;
    putInt(sizeAtLimit, 0, 1228800);
    putInt(sizeOver, 0, 1228801);
    putInt(sizeNegative, 0, -5);  // compared with the limit only; unpacking goes by the stream
    Bytes badStream = good;
    // The file is a 4-byte size word and then the stream, whose own 4-byte header ends at byte 7.
    // Bytes 8 to 11 are therefore the first control word; with every flag set the first item is a
    // back-reference while the output is still empty.
    badStream[8] = 0xFF, badStream[9] = 0xFF, badStream[10] = 0xFF, badStream[11] = 0xFF;
    const Case cases[] = {
        {"empty", {}, 0},
        {"size word only", Bytes(good.begin(), good.begin() + 4), 0},
        {"packed stream cut short", truncated, 0},
        {"unpacked size word over the limit", sizeOver, 0},
        {"unpacked size word at the limit", sizeAtLimit, 1},
        {"negative size word", sizeNegative, 1},
        {"references before the output", badStream, 0},
    };
    for (const Case& c : cases) {
        OwnedBank owned;
        EXPECT_EQ(loadSpriteBankFromBytes(owned.bank, c.file.data(), c.file.size()), c.expected) << c.what;
    }
}

TEST(SpriteBank, FileSizeLimitAndDataFolder) {
    Bytes file = graphicsFileFromUnpacked(standardLayout());
    // Needed for the padding below: were the file already longer than the limit, the resize would
    // cut the stream instead of adding to it.
    ASSERT_LT(file.size(), kGraphicsFileMax);
    test::TempDir temp("sprites");
    const auto& root = temp.path;
    std::filesystem::create_directories(root / "Barrowdeep");
    auto path = root / "Barrowdeep" / "GrDataC.dat";

    // Bytes after the packed stream are never read, so padding makes a file of any length.
    file.resize(kGraphicsFileMax, 0xAB);
    writeFile(path, file);
    {
        OwnedBank owned;
        EXPECT_EQ(loadSpriteBankFrom(owned.bank, path.string().c_str()), 1);
    }
    // loadSpriteBank takes no path and finds the file through the data root, which outlives a
    // test. It is reset before use and again at the end, so that no other test inherits this
    // folder.
    resetDataFolderForTests();
    setDataRootOption(root.string().c_str());
    {
        OwnedBank owned;
        EXPECT_EQ(loadSpriteBank(owned.bank), 1);
        EXPECT_EQ(owned.bank.objects[Floor][4].width, 21);
    }
    // One byte past the limit. It lies beyond the packed stream, so the file's length alone is the
    // reason for the refusal.
    file.push_back(0);
    writeFile(path, file);
    {
        OwnedBank owned;
        EXPECT_EQ(loadSpriteBank(owned.bank), 0);
        EXPECT_EQ(loadSpriteBankFrom(owned.bank, (root / "missing.dat").string().c_str()), 0);
    }
    resetDataFolderForTests();
}

TEST(SpriteBank, TooWideSpriteMarksTheBankAndLoadingGoesOn) {
    Bytes layout = standardLayout();
    // Type 0's 21 x 21 image becomes one row of 441 pixels: the same bytes, too wide to turn.
    putInt(layout, 8, 441);
    putInt(layout, 12, 1);
    resetDataFolderForTests();
    OwnedBank owned;
    // The load still returns 1, so the return value alone does not tell a caller about the wide
    // sprite; tooWide does.
    EXPECT_EQ(loadLayout(owned, layout), 1);
    EXPECT_EQ(owned.bank.tooWide, 1);
    EXPECT_EQ(owned.bank.objects[0][0].width, 441);
    resetDataFolderForTests();
}

TEST(SpriteBank, FlipAndMarkOnTheirOwn) {
    uint8_t px[4 * 3] = {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255};  // 1 x 3
    // The mark starts at 9, so reading 0 afterwards shows that markTranslucent writes the negative
    // answer too and does not merely set a 1.
    Sprite s{1, 3, px, 9};
    markTranslucent(s);
    EXPECT_EQ(s.translucent, 0);
    flipSpriteRows(s);
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[4], 2);
    EXPECT_EQ(px[8], 1);
    // The alpha of the middle row, which keeps its place when three rows are turned.
    px[7] = 0;
    markTranslucent(s);
    EXPECT_EQ(s.translucent, 1);
    // With a single row there is nothing to swap. The sprite points into the same px, so byte 0
    // must keep the 3 that the first turn put there.
    Sprite one{1, 1, px, 0};
    flipSpriteRows(one);
    EXPECT_EQ(px[0], 3);
}

TEST(GraphicsWriter, RefusesSourcesTheGameCannotUse) {
    struct Case {
        const char* what;
        void (*change)(GraphicsSources&);
        const char* message;
    };
    // The landscape picture has as many bytes as a 240 x 320 one, so only its shape can give it
    // away. The width of 321 is one more than the widest that is allowed.
    const Case cases[] = {
        {"missing frame", [](GraphicsSources& s) { s.frames[Lava].pop_back(); }, "type 50: 7 frames, the game has 8"},
        {"extra frame", [](GraphicsSources& s) { s.frames[Wall].push_back(s.frames[Wall][0]); }, "type 1: 2 frames"},
        {"landscape picture", [](GraphicsSources& s) { s.pictures[1] = solidImage(320, 240, 0, 0, 0, 255); },
         "picture 1: 320 x 240"},
        {"too wide", [](GraphicsSources& s) { s.frames[Box][0] = solidImage(321, 1, 0, 0, 0, 255); },
         "type 4 frame 0: 321 pixels wide"},
        {"missing glyph", [](GraphicsSources& s) { s.glyphs[12] = GraphicsImage{}; }, "glyph 12: missing"},
    };
    for (const Case& c : cases) {
        auto sources = standardSources();
        c.change(*sources);
        Bytes out;
        std::string error;
        EXPECT_EQ(buildGraphicsFile(*sources, out, error), 0) << c.what;
        // Only a part of the message is compared, so the writer may say more around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(GraphicsWriter, RefusesAnOversizeFileSayingByHowMuch) {
    auto sources = standardSources();
    uint32_t seed = 1;
    for (auto& pic : sources->pictures)
        for (auto& byte : pic.rgba) {
            // A fixed seed gives the same noise on every run, and the unsigned product wraps by
            // definition. The byte comes from bits 16 to 23 because the low bits of such a
            // generator repeat quickly. The pictures keep their sizes, so nothing but the packed
            // length, with 921600 bytes of noise in it, can be refused.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
    Bytes out;
    std::string error;
    EXPECT_EQ(buildGraphicsFile(*sources, out, error), 0);
    EXPECT_NE(error.find("over the limit of 256000"), std::string::npos) << error;
}

TEST(GraphicsManifest, ParsesAndRefuses) {
    // The comment line, the comments after the type entries and the blank line before each picture
    // must add no entries, yet they count in the line numbers.
    std::string good = "# art\n";
    for (int t = 0; t < kObjectTypeCount; ++t) {
        good += "type " + std::to_string(t);
        for (int f = 0; f < ObjectTypeTable[t].frames; ++f) good += " t" + std::to_string(t) + "_" + std::to_string(f) + ".png";
        good += "   # frames\n";
    }
    for (int g = 0; g < kGlyphCount; ++g) good += "glyph " + std::to_string(g) + " g.png\n";
    for (int p = 0; p < kPictureCount; ++p) good += "\npicture " + std::to_string(p) + " p.png\n";
    std::vector<ManifestEntry> entries;
    std::string error;
    ASSERT_EQ(parseGraphicsManifest(good, entries, error), 1) << error;
    // 63 types, 13 glyphs and 3 pictures.
    ASSERT_EQ(entries.size(), 79u);
    EXPECT_EQ(entries[Lava].files.size(), 8u);
    EXPECT_EQ(entries[Lava].files[7], "t50_7.png");
    EXPECT_EQ(entries[Lava].line, 52);

    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {good + "sound 1 a.wav\n", "line 84: unknown entry 'sound'"},
        {good + "type 63 a.png\n", "line 84: type number '63' is not 0..62"},
        {good + "glyph 3 a.png\n", "line 84: glyph 3 is listed twice"},
        {good + "picture x a.png\n", "line 84: picture number 'x'"},
        {good + "glyph\n", "line 84: glyph without a number"},
        {"type 0\n", "line 1: type 0 names no file"},
        {"glyph 0 a.png b.png\n", "line 1: glyph 0 takes one file"},
        {"type 0 a.png\n", "type 1 is not listed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseGraphicsManifest(c.text, entries, error), 0) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
