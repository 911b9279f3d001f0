// The game's built data: the pictures the art generator draws (through its manifest), the
// fourteen sounds, and that building them again gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/sound_bank.h"
#include "gfx/sprites.h"
#include "data/png_io.h"
#include "world/objects.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bd::png::Image;

const std::string kBuild = BD_BINARY_DIR;
const std::string kArt = kBuild + "/data/art";
const std::string kData = kBuild + "/data/Barrowdeep";

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The manifest's lines as kind -> number -> files.
std::map<std::string, std::map<int, std::vector<std::string>>> readManifest(const std::string& path) {
    std::map<std::string, std::map<int, std::vector<std::string>>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, file;
        int n = -1;
        words >> kind >> n;
        while (words >> file) out[kind][n].push_back(file);
    }
    return out;
}

class BuiltArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        manifest = readManifest(kArt + "/manifest.txt");
        for (auto& [id, files] : manifest["type"])
            for (const std::string& f : files) {
                Image img;
                std::string error;
                ASSERT_TRUE(bd::png::readPng(kArt + "/" + f, img, error)) << error;
                frames[id].push_back(img);
            }
    }
    static const Image& frame(int id, int f) { return frames[id][static_cast<size_t>(f)]; }
    static int alpha(const Image& img, int x, int y) { return img.rgba[static_cast<size_t>(y * img.width + x) * 4 + 3]; }
    static int red(const Image& img, int x, int y) { return img.rgba[static_cast<size_t>(y * img.width + x) * 4]; }
    static bool opaque(const Image& img) {
        for (size_t i = 3; i < img.rgba.size(); i += 4)
            if (img.rgba[i] != 255) return false;
        return true;
    }
    static inline std::map<std::string, std::map<int, std::vector<std::string>>> manifest;
    static inline std::map<int, std::vector<Image>> frames;
};

TEST_F(BuiltArt, EveryTypeHasItsFramesAtCellSize) {
    ASSERT_EQ(manifest["type"].size(), static_cast<size_t>(bd::kObjectTypeCount));
    for (int id = 0; id < bd::kObjectTypeCount; ++id) {
        ASSERT_EQ(frames[id].size(), static_cast<size_t>(bd::ObjectTypeTable[id].frames)) << "type " << id;
        int side = id == bd::WaterTiles ? 7 : 21;
        for (const Image& img : frames[id]) {
            EXPECT_EQ(img.width, side) << "type " << id;
            EXPECT_EQ(img.height, side) << "type " << id;
        }
    }
    ASSERT_EQ(manifest["glyph"].size(), 13u);
    ASSERT_EQ(manifest["picture"].size(), 3u);
}

TEST_F(BuiltArt, ColoursAreThoseTheScreenShowsExactly) {
    // Opaque pixels are copied to the 16-bit screen unmasked: red in steps of 8, green of 4.
    for (auto& [id, list] : frames)
        for (const Image& img : list)
            for (size_t i = 0; i < img.rgba.size(); i += 4) {
                ASSERT_EQ(img.rgba[i] % 8, 0) << "type " << id;
                ASSERT_EQ(img.rgba[i + 1] % 4, 0) << "type " << id;
            }
}

TEST_F(BuiltArt, EmptyIsClearSoEveryFloorShows) {
    const Image& empty = frame(bd::Empty, 0);
    for (size_t i = 3; i < empty.rgba.size(); i += 4) ASSERT_EQ(empty.rgba[i], 0);
}

TEST_F(BuiltArt, GroundIsSolidEverywhere) {
    // Ground is drawn first on black: a hole in it would show black.
    for (int id : {bd::Floor, bd::Rubble, bd::FlameNozzle, bd::Lava, bd::PressurePlate, bd::ShatteredGlass, bd::OpenGate,
                   bd::Mud})
        for (size_t f = 0; f < frames[id].size(); ++f) {
            if (id == bd::Floor && f > 0) break;  // the shade masks
            EXPECT_TRUE(opaque(frames[id][f])) << "type " << id << " frame " << f;
        }
}

TEST_F(BuiltArt, SolidBlocksHideTheGroundAndLooseThingsShowIt) {
    // An opaque first frame in the middle layer hides the ground under it and shades the
    // ground beside it: right for masonry and doors, wrong for things standing on the floor.
    // Every frame of an opaque type is opaque too, since the ground under it is not drawn.
    for (int id : {bd::Wall, bd::Lock, bd::BreakableWall, bd::KeyTurning, bd::ExitDoor, bd::OpeningDoor, bd::Fixed38,
                   bd::Fixed61})
        for (const Image& img : frames[id]) EXPECT_TRUE(opaque(img)) << "type " << id;
    for (int id : {bd::HeroLeft, bd::HeroRight, bd::Ball, bd::Box, bd::FilledBox, bd::Key, bd::Torch, bd::LitTorch, bd::Keg,
                   bd::LitKeg, bd::Explosion, bd::Crate, bd::Mine, bd::Bomb, bd::LitBomb, bd::ClosedGate, bd::Drain,
                   bd::Plug, bd::WaterSource, bd::PipePiece, bd::PipeAcross, bd::BurntHeroLeft, bd::Switch,
                   bd::ThrownSwitch, bd::HeavyBlock, bd::BallDropping})
        EXPECT_FALSE(opaque(frame(id, 0))) << "type " << id;
}

TEST_F(BuiltArt, ShadeMasksDarkenTowardsTheirEdge) {
    // Floor frames 1..4: the red byte is the shade, low where the shade comes from.
    struct Case {
        int mask;
        int darkX, darkY, lightX, lightY;
    };
    const Case cases[] = {
        {1, 10, 0, 10, 20},  // from above: top row dark, bottom light
        {2, 0, 10, 20, 10},  // from the left
        {3, 0, 10, 20, 20},  // from above and left
        {3, 10, 0, 20, 20},
        {4, 0, 0, 20, 20},   // from the corner above-left only
    };
    for (const Case& c : cases) {
        const Image& m = frame(bd::Floor, c.mask);
        EXPECT_LT(red(m, c.darkX, c.darkY) + 60, red(m, c.lightX, c.lightY)) << "mask " << c.mask;
        EXPECT_GE(red(m, c.lightX, c.lightY), 240) << "mask " << c.mask;  // no shade far from the edge
    }
    // The corner mask leaves the far ends of the top row and left column unshaded.
    EXPECT_GE(red(frame(bd::Floor, 4), 20, 0), 240);
    EXPECT_GE(red(frame(bd::Floor, 4), 0, 20), 240);
}

TEST_F(BuiltArt, WaterTilesJoinWhereTheWaterGoesOn) {
    // Tile 2 is a body of water: covered everywhere so that a pool has no seams. The ends of
    // a surface and the clinging pieces are covered along the side where their neighbour is.
    struct Case {
        int tile;
        int x0, y0, x1, y1;  // a column or row that must be covered
    };
    const Case cases[] = {{2, 0, 0, 6, 6}, {4, 0, 0, 0, 6}, {5, 6, 0, 6, 6}, {6, 0, 0, 6, 0}, {6, 0, 0, 0, 6},
                          {7, 0, 0, 6, 0}, {7, 6, 0, 6, 6}, {3, 0, 6, 6, 6}};
    for (const Case& c : cases) {
        const Image& t = frame(bd::WaterTiles, c.tile - 1);
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) EXPECT_GT(alpha(t, x, y), 0) << "tile " << c.tile << " at " << x << "," << y;
        EXPECT_FALSE(opaque(t)) << "water is see-through, tile " << c.tile;
    }
    // A lone drop is small: its corners are clear.
    EXPECT_EQ(alpha(frame(bd::WaterTiles, 0), 0, 0), 0);
    EXPECT_EQ(alpha(frame(bd::WaterTiles, 0), 6, 6), 0);
}

TEST_F(BuiltArt, HeroFacesTheWayHeWalks) {
    // Facing left is facing right mirrored.
    for (int f = 0; f < 2; ++f) {
        const Image& l = frame(bd::HeroLeft, f);
        const Image& r = frame(bd::HeroRight, f);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(l.rgba[static_cast<size_t>(y * 21 + x) * 4 + c], r.rgba[static_cast<size_t>(y * 21 + 20 - x) * 4 + c]);
    }
    EXPECT_NE(frame(bd::HeroRight, 0).rgba, frame(bd::HeroRight, 1).rgba);  // he strides
}

TEST_F(BuiltArt, GlyphsAndPicturesHaveTheirSizes) {
    for (auto& [n, files] : manifest["glyph"]) {
        Image img;
        std::string error;
        ASSERT_TRUE(bd::png::readPng(kArt + "/" + files[0], img, error)) << error;
        // Cell-sized, so that the banner's five glyphs stand centred over the map.
        EXPECT_EQ(img.width, 21);
        EXPECT_EQ(img.height, 21);
    }
    for (auto& [n, files] : manifest["picture"]) {
        Image img;
        std::string error;
        ASSERT_TRUE(bd::png::readPng(kArt + "/" + files[0], img, error)) << error;
        EXPECT_EQ(img.width, 240);
        EXPECT_EQ(img.height, 320);
        EXPECT_TRUE(opaque(img)) << "picture " << n;
    }
}

TEST(BuiltGraphics, TheGameLoadsTheGraphicsFile) {
    std::string path = kData + "/GrDataC.dat";
    ASSERT_LE(fs::file_size(path), bd::kGraphicsFileMax);
    static bd::SpriteBank bank;
    ASSERT_EQ(bd::loadSpriteBankFrom(bank, path.c_str()), 1);
    // What the frame composition decides by: empty and loose things let the ground show,
    // walls hide it and cast shade.
    EXPECT_EQ(bank.objects[bd::Empty][0].translucent, 1);
    EXPECT_EQ(bank.objects[bd::Wall][0].translucent, 0);
    EXPECT_EQ(bank.objects[bd::HeroRight][0].translucent, 1);
    EXPECT_EQ(bank.objects[bd::WaterTiles][6].width, 7);
    // Rows are kept bottom first: the mask for shade from above is darkest in its last row.
    const bd::Sprite& above = bank.objects[bd::Floor][1];
    EXPECT_LT(above.pixels[(20 * 21 + 10) * 4] + 60, above.pixels[(0 * 21 + 10) * 4]);
    for (const bd::Sprite& g : bank.glyphs) EXPECT_EQ(g.width, 21);
    for (const bd::Sprite& p : bank.pictures) {
        EXPECT_EQ(p.width, 240);
        EXPECT_EQ(p.height, 320);
    }
    bd::freeSpriteBank(bank);
}

// ---------------------------------------------------------------- sounds

TEST(BuiltSounds, TheGameLoadsAllFourteen) {
    bd::SoundBank bank = bd::makeSoundBank();
    ASSERT_EQ(bd::loadSoundBankFrom(bank, (kData + "/").c_str()), 1);
    for (int id = 1; id < bd::kSoundSlots; ++id) {
        const bd::SoundSlot& s = bank.slots[id];
        SCOPED_TRACE(s.name);
        // Short: under a second and a half, and not a click.
        EXPECT_GT(s.sampleCount, 11025 / 20);
        EXPECT_LT(s.sampleCount, 11025 * 3 / 2);
        int peak = 0;
        for (int i = 0; i < s.sampleCount; ++i) peak = std::max(peak, std::abs(static_cast<int>(s.samples[i])));
        // Three sounds at once, the first at half strength, stay inside 16 bits.
        EXPECT_LE(peak, 13000);
        EXPECT_GE(peak, 10000);  // loud enough to be heard beside the others
        EXPECT_LT(std::abs(s.samples[0]), 200);  // starts without a click
        EXPECT_LT(std::abs(s.samples[s.sampleCount - 1]), 200);
    }
    bd::releaseSoundBank(bank);
}

TEST(BuiltSounds, FilesHaveTheCanonicalHeader) {
    std::vector<uint8_t> b = readBytes(kData + "/EXPLOSE.wav");
    ASSERT_GT(b.size(), 44u);
    auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);     // format chunk of 16 bytes
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // mono
    EXPECT_EQ(u32(24), 11025u);  // samples a second
    EXPECT_EQ(u32(28), 22050u);
    EXPECT_EQ(u16(32), 2u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(40), b.size() - 44);
}

// ---------------------------------------------------------------- building again

int run(const std::string& command) { return std::system(command.c_str()); }

void expectSameFiles(const std::string& built, const std::string& again) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(again)) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(readBytes(again + "/" + name), readBytes(built + "/" + name)) << name;
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST(BuildingAgain, GivesIdenticalFiles) {
    bd::test::TempDir temp("data-again");
    const std::string tmp = temp.path.string();
    ASSERT_EQ(run("'" + kBuild + "/barrowdeep-tool' make-sounds --out '" + tmp + "/sounds'"), 0);
    ASSERT_EQ(run("'" + kBuild + "/bd-art' --out '" + tmp + "/art'"), 0);
    ASSERT_EQ(run("'" + kBuild + "/barrowdeep-tool' pack-graphics --manifest '" + tmp + "/art/manifest.txt' --out '" + tmp +
                  "/sounds/GrDataC.dat' > /dev/null"),
              0);
    expectSameFiles(kData, tmp + "/sounds");
    expectSameFiles(kArt, tmp + "/art");
}

}  // namespace
