// Our art as players with colour-blind eyes see it: the objects a player must tell apart, each
// drawn over the floor as in play, stay apart under simulated protanopia, deuteranopia and
// tritanopia (the simulations of Machado, Oliveira and Fernandes, 2009, at full severity).
// Objects that differ only by hue would fall together there; those that differ by shape or
// brightness do not.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "gfx/sprites.h"
#include "tests/support/graphics.h"
#include "world/objects.h"

using namespace bd;

namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

struct Vision {
    const char* name;
    Matrix m;  // on linear RGB
};

constexpr Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIE L*a*b* (D65) of a linear RGB colour.
Rgb lab(const Rgb& rgb) {
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// A sprite's pixel as seen, drawn over the floor (both stored bottom row first).
Rgb seen(const Sprite& sp, const Sprite& floor, int x, int y, const Matrix& m) {
    const uint8_t* p = sp.pixels + (y * sp.width + x) * 4;
    const uint8_t* f = floor.pixels + ((y % floor.height) * floor.width + x % floor.width) * 4;
    Rgb lin{};
    for (int c = 0; c < 3; ++c) {
        const double a = p[3] / 255.0;
        lin[c] = toLinear((p[c] * a + f[c] * (1 - a)) / 255.0);
    }
    Rgb out{};
    for (int r = 0; r < 3; ++r) out[r] = std::clamp(m[r][0] * lin[0] + m[r][1] * lin[1] + m[r][2] * lin[2], 0.0, 1.0);
    return lab(out);
}

// How many pixels of two sprites a viewer tells apart (a colour difference of ten or more).
int pixelsApart(const Sprite& a, const Sprite& b, const Sprite& floor, const Matrix& m) {
    int apart = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = seen(a, floor, x, y, m), q = seen(b, floor, x, y, m);
            const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
            if (d >= 10) ++apart;
        }
    return apart;
}

// Objects that look alike and act differently; frame 0 of each.
struct Pair {
    ObjectId a, b;
    const char* why;
};
constexpr Pair kPairs[] = {
    {Box, FilledBox, "a box still to fill, a filled one"},
    {Switch, ThrownSwitch, "a switch, thrown"},
    {Torch, LitTorch, "a torch, lit"},
    {Keg, LitKeg, "a keg, lit"},
    {Bomb, LitBomb, "a bomb, lit"},
    {Keg, Bomb, "a keg, a bomb"},
    {Drain, PluggedDrain, "a drain, plugged"},
    {ClosedGate, OpenGate, "a gate, open"},
    {Wall, BreakableWall, "a wall, a cracked one"},
    {HeavyBlock, Crate, "a block too heavy, a crate"},
    {Crate, BurningCrate, "a crate, burning"},
    {Lava, Mud, "lava, mud"},
    {Floor, Mud, "floor, mud"},
    {Floor, PressurePlate, "floor, a pressure plate"},
    {Floor, Rubble, "floor, rubble"},
    {Ball, Mine, "a ball, a mine"},
    {Key, Lock, "a key, a lock"},
    {ExitDoor, Exit, "the way out shut, open"},
    {StainedGlass, ShatteredGlass, "glass, shattered"},
    {Fire, LowerFlame, "a fire, a nozzle's flame"},
};

// Of a sprite's 441 pixels, this many must differ for a player to see two objects apart at a
// glance (a crack or a fuse's spark is about this size).
constexpr int kEnoughPixels = 12;

TEST(Palette, ObjectsAPlayerMustTellApartDifferByMoreThanHueUnderEveryColourBlindness) {
    const std::string path = std::string(BD_BINARY_DIR) + "/data/Barrowdeep/GrDataC.dat";
    test::OwnedBank owned;
    if (!loadSpriteBankFrom(owned.bank, path.c_str())) GTEST_SKIP() << "the game data is not built";
    const SpriteBank& bank = owned.bank;
    const Sprite& floor = bank.objects[Floor][0];
    ASSERT_GT(floor.width, 0);
    for (const Pair& p : kPairs) {
        const Sprite& a = bank.objects[p.a][0];
        const Sprite& b = bank.objects[p.b][0];
        ASSERT_EQ(a.width, b.width) << p.why;
        ASSERT_EQ(a.height, b.height) << p.why;
        std::string figures;
        int fewest = a.width * a.height;
        for (const Vision& v : kVisions) {
            const int apart = pixelsApart(a, b, floor, v.m);
            fewest = std::min(fewest, apart);
            figures += std::string(" ") + v.name + " " + std::to_string(apart);
        }
        EXPECT_GE(fewest, kEnoughPixels) << p.why << ": pixels apart" << figures;
        if (std::getenv("BD_PALETTE_FIGURES") != nullptr) std::printf("%-36s%s\n", p.why, figures.c_str());
    }
}

// The check itself: colours that differ only by hue fall together where they should, and a
// difference of brightness stays.
TEST(Palette, TheSimulationsJoinWhatTheyShouldAndNothingElse) {
    auto distance = [](const Rgb& p, const Rgb& q, const Matrix& m) {
        auto see = [&](const Rgb& c) {
            Rgb lin{}, out{};
            for (int i = 0; i < 3; ++i) lin[i] = toLinear(c[i]);
            for (int r = 0; r < 3; ++r) out[r] = std::clamp(m[r][0] * lin[0] + m[r][1] * lin[1] + m[r][2] * lin[2], 0.0, 1.0);
            return lab(out);
        };
        const Rgb a = see(p), b = see(q);
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    const Rgb red{0.80, 0.45, 0.20}, green{0.55, 0.58, 0.20};  // an orange-red and an olive of like brightness
    const Rgb blue{0.35, 0.55, 0.75}, teal{0.35, 0.62, 0.55};
    EXPECT_GT(distance(red, green, kVisions[0].m), 20);
    EXPECT_LT(distance(red, green, kVisions[2].m), 10) << "deuteranopia joins red and green";
    EXPECT_LT(distance(blue, teal, kVisions[3].m), 10) << "tritanopia joins blue and teal";
    const Rgb dark{0.2, 0.2, 0.2}, light{0.8, 0.8, 0.8};
    for (const Vision& v : kVisions) EXPECT_GT(distance(dark, light, v.m), 40) << v.name;
}

}  // namespace
