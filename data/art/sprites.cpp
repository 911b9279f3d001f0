/*
 * Draws the game's 21 by 21 object pictures, the 7 by 7 water tiles and the glyphs of the level
 * banner, entirely from shapes, noise and text. objectFrames turns an object id into the frames of
 * that object, calling the builders above it, and bannerGlyphs cuts its word out of a wide strip.
 * Builders start on an empty canvas and paint back to front, so the order of the fills decides
 * what stays visible. Nothing is kept between calls: the seeds are constants, so a given id gives
 * the same frames again.
 */
#include "data/art/sprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/art/font.h"
#include "data/art/kit.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------- ground

// Darkness near the edge a shade comes from. The red byte is what the ground shading reads;
// a smooth ramp over seven pixels, the width of one water tile.
Canvas shadeMask(int which) {
    // which is 1 to 4 for the four shades; another value leaves m at 1, no shade.
    Canvas cv = cell();
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            float fx = F(x) + 0.5f, fy = F(y) + 0.5f;
            // Brightness rises from about 0.54 at the first pixel centre (d = 0.5) to 0.99 at d =
            // 7.5 and stays at 1 from d = 8 on; clamp01 also keeps pow away from a negative base.
            auto ramp = [](float d) { return 1 - 0.5f * std::pow(clamp01(1 - d / 8.0f), 1.4f); };
            // The corner case measures a round distance from (0, 0), less 0.5, so that its darkest
            // pixel, at distance 0.71, comes out near 0.52, close to the straight shades. The
            // two-sided case takes the darker ramp instead of multiplying, so the corner is no
            // darker than one edge.
            float m = 1;
            if (which == 1) m = ramp(fy);                         // shade from above
            if (which == 2) m = ramp(fx);                         // from the left
            if (which == 3) m = std::min(ramp(fx), ramp(fy));     // from both
            if (which == 4) m = ramp(std::hypot(fx, fy) - 0.5f);  // from the corner above-left
            // Only the red byte shades. The rest is chosen for a floor that a closing gate puts
            // down: its slow one-shot animation steps onto these frames after a while, and drawn
            // as a sprite over the black screen a mask then still looks like flagstone.
            cv.at(x, y) = {m, m * 210.0f / 255.0f, m * 184.0f / 255.0f, 80.0f / 255.0f};
        }
    return cv;
}

std::vector<Canvas> floorFrames() {
    Canvas f = cell();
    floorTile(f);
    // The position in the list equals the argument of shadeMask, with the plain floor as frame 0,
    // so the order must hold.
    return {f, shadeMask(1), shadeMask(2), shadeMask(3), shadeMask(4)};
}

Canvas rubble() {
    Canvas cv = cell();
    floorTile(cv, 5);
    mapPixels(cv, [](int, int, Rgba c) { return tone(c, 0.85f); });
    // Broken stones of the wall that stood here.
    const float stones[][3] = {{5, 6, 3.2f}, {14, 5, 2.5f}, {10, 12, 3.6f}, {4, 16, 2.4f}, {16, 15, 3.0f}, {9, 18, 1.8f}};
    // Counts up per stone, so the hashes give the six stones different outlines and shades.
    int seed = 40;
    for (const auto& s : stones) {
        groundShadow(cv, s[0] + 1, s[1] + 1.2f, s[2] * 1.2f, s[2] * 0.7f, 0.5f);
        float cx = s[0], cy = s[1], r = s[2];
        std::vector<float> pts;
        // Six corners 60 degrees (1.05 radians) apart, each turned by one hash value. With hashes
        // from 0 to 1 a corner cannot overtake the next one, so the outline does not cross itself.
        for (int k = 0; k < 6; ++k) {
            float a = F(k) / 6 * 2 * kPi + hash01(k, seed, 3);
            float rr = r * (0.75f + 0.4f * hash01(k, seed, 4));
            pts.push_back(cx + std::cos(a) * rr);
            pts.push_back(cy + std::sin(a) * rr * 0.8f);
        }
        Rgba base = tone(pal::wallBase, 0.85f + 0.2f * hash01(seed, 1, 1));
        fill(cv, polygon(pts), [=](float x, float y) {
            // The centre gets 0.5; points toward the upper left rise to 1, those toward the lower
            // right fall to 0, which spreads the tone from 1.25 down to 0.7.
            float lit = clamp01(0.5f + ((cx - x) + (cy - y)) / (2 * r));
            return tone(base, 0.7f + 0.55f * lit);
        });
        ++seed;
    }
    return cv;
}

Canvas flameNozzle() {
    Canvas cv = cell();
    floorTile(cv, 3);
    // Soot around the vent.
    groundShadow(cv, 10.5f, 10.5f, 8, 8, 0.45f);
    // Nested discs, each smaller than the last: the parts left showing form a copper ring about
    // 1.6 wide, a darker lip and the black vent.
    fill(cv, circle(10.5f, 10.5f, 5), [](float x, float y) { return sphereLit(pal::copper, 10.5f, 10.5f, 5, x, y, 0.4f); });
    fill(cv, circle(10.5f, 10.5f, 3.4f), tone(pal::copperDark, 0.8f));
    fill(cv, circle(10.5f, 10.5f, 2.2f), rgb(16, 10, 8));
    fill(cv, circle(10.0f, 10.0f, 1.0f), rgb(120, 40, 10));  // a glow left in the vent
    return cv;
}

Canvas pressurePlate() {
    Canvas cv = cell();
    floorTile(cv, 4);
    // A dark shape half a pixel larger on every side leaves a thin gap line round the plate.
    fill(cv, roundBox(3, 3, 18, 18, 1.5f), rgb(30, 26, 26));
    fill(cv, roundBox(3.5f, 3.5f, 17.5f, 17.5f, 1.5f), [](float x, float y) {
        // The slope falls from about 0.61 at the upper left corner to 0 before the lower right.
        // The edge tests then multiply on top, so the lower left corner gets both, 1.15 * 0.7 =
        // 0.81.
        float lit = clamp01((24 - x - y) / 28.0f);
        Rgba c = tone(pal::ironLight, 0.65f + 0.5f * lit);
        if (x < 5 || y < 5) c = tone(c, 1.15f);
        if (x > 16 || y > 16) c = tone(c, 0.7f);
        return c;
    });
    // Cross-hatched tread and four rivets.
    for (int k = 6; k <= 14; k += 4) {
        fill(cv, box(F(k), 6, F(k) + 1, 15), tone(pal::iron, 0.95f));
        fill(cv, box(6, F(k), 15, F(k) + 1), tone(pal::iron, 0.95f));
    }
    for (float cx : {5.0f, 16.0f})
        for (float cy : {5.0f, 16.0f}) fill(cv, circle(cx, cy, 0.9f), tone(pal::ironLight, 1.3f));
    return cv;
}

std::vector<Canvas> lavaFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 8; ++f) {
        Canvas cv = cell();
        // The pattern repeats every 21 pixels across, so the flow joins from cell to cell;
        // it moves left by 21/8 of a pixel per frame.
        float shift = F(f) * 21.0f / 8.0f;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                float u = (F(x) + shift) / 21.0f * 6.0f;  // 6 noise cells per 21 pixels
                float v = F(y) / 21.0f * 6.0f;
                // The fine layer samples at twice the coordinates and so needs period 12 where the
                // coarse one has 6; both then repeat after 21 pixels. Frame 8 would shift by 21
                // and equal frame 0, so the loop closes without a jump.
                float n = valueNoise(u, v, 91, 6, 6) * 0.65f + valueNoise(u * 2, v * 2, 92, 12, 12) * 0.35f;
                // Crust starts at n = 0.52 and is full at 0.72; the glow peaks at 0.45 and is gone
                // at 0.20 and 0.70, so the brightest lava lies next to the crust.
                float crust = clamp01((n - 0.52f) * 5);
                float glow = clamp01(1 - std::abs(n - 0.45f) * 4);
                Rgba hot = mix(rgb(220, 60, 8), rgb(255, 200, 60), glow);
                Rgba c = mix(hot, rgb(70, 24, 16), crust);
                if (y == 0) c = tone(c, 0.75f);
                c.a = 1;
                cv.at(x, y) = c;
            }
        out.push_back(cv);
    }
    return out;
}

Canvas mud() {
    Canvas cv = cell();
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            float n = valueNoise(F(x) * 0.25f, F(y) * 0.3f, 61);
            Rgba c = mix(rgb(72, 54, 30), rgb(104, 82, 44), n);
            c = tone(c, 0.95f + (hash01(x, y, 62) - 0.5f) * 0.1f);
            c.a = 1;
            cv.at(x, y) = c;
        }
    // Wet puddles with a glint, and a bubble.
    for (auto [cx, cy, rx] : {std::tuple{6.0f, 7.0f, 3.5f}, {14.0f, 14.0f, 4.0f}, {15.0f, 5.0f, 2.0f}}) {
        fill(cv, ellipse(cx, cy, rx, rx * 0.55f), rgb(52, 40, 24));
        fill(cv, ellipse(cx - rx * 0.3f, cy - rx * 0.15f, rx * 0.45f, rx * 0.15f), rgb(150, 130, 90, 200));
    }
    fill(cv, circle(6.0f, 16.0f, 1.4f), rgb(120, 98, 60));
    fill(cv, circle(5.6f, 15.6f, 0.5f), rgb(200, 180, 140));
    return cv;
}

Canvas shatteredGlass() {
    Canvas cv = cell();
    floorTile(cv, 7);
    const Rgba colours[] = {rgb(200, 40, 48, 230), rgb(48, 96, 220, 230), rgb(240, 196, 48, 230), rgb(56, 168, 88, 230)};
    for (int k = 0; k < 9; ++k) {
        float cx = 2 + hash01(k, 1, 70) * 17, cy = 2 + hash01(k, 2, 70) * 17;
        float a = hash01(k, 3, 70) * 2 * kPi, s = 1.2f + hash01(k, 4, 70) * 1.8f;
        // The corners lie at three turns whose gaps (2.2, 1.7 and about 2.4 radians) are below
        // half a circle, so the centre is inside the shard and the bright pixel set there falls on
        // glass. The first corner reaches 1.6 times as far as the second, which makes a splinter.
        std::vector<float> pts = {cx + std::cos(a) * s * 1.6f, cy + std::sin(a) * s * 1.6f,
                                  cx + std::cos(a + 2.2f) * s, cy + std::sin(a + 2.2f) * s,
                                  cx + std::cos(a + 3.9f) * s * 0.9f, cy + std::sin(a + 3.9f) * s * 0.9f};
        fill(cv, polygon(pts), colours[k % 4]);
        over(cv, static_cast<int>(cx), static_cast<int>(cy), rgb(255, 255, 240, 220), 1);
    }
    // Bent lead cames among the shards.
    fill(cv, capsule(3, 12, 8, 14, 0.5f), rgb(50, 52, 58));
    fill(cv, capsule(12, 4, 16, 7, 0.5f), rgb(50, 52, 58));
    return cv;
}

std::vector<Canvas> openGateFrames() {
    // The bars sink into a slot across the floor; the last frame is the gate fully down.
    std::vector<Canvas> out;
    for (int f = 0; f < 4; ++f) {
        Canvas cv = cell();
        floorTile(cv, 8);
        // The slot is painted first and spans rows 12 to 15; the bars end at 14, inside it, so
        // they seem to come out of the floor.
        fill(cv, box(0, 12, 21, 16), rgb(20, 16, 16));
        fill(cv, box(0, 11, 21, 12), tone(pal::floorBase, 0.6f));
        fill(cv, box(0, 16, 21, 17), tone(pal::floorBase, 1.25f));
        float top = 13 - F(3 - f) * 3.5f;  // bar tops: 2.5, 6, 9.5, 13
        for (int b = 0; b < 4; ++b) {
            float x = 3.5f + F(b) * 4.7f;
            fill(cv, box(x - 1, top, x + 1, 14), [=](float px, float) {
                return tone(pal::iron, px < x ? 1.5f : 0.9f);
            });
            fill(cv, polygon({x - 1, top, x + 1, top, x, top - 1.5f}), pal::ironLight);
        }
        // The cross bar is left out of the last frame, where it would lie at 15, below the bars'
        // ends and in the slot.
        if (f < 3) fill(cv, box(1, top + 2.0f, 20, top + 3.0f), tone(pal::iron, 1.1f));
        out.push_back(cv);
    }
    return out;
}

// ---------------------------------------------------------------- walls and fixed things

Canvas wall() {
    Canvas cv = cell();
    masonry(cv, pal::wallBase, 100);
    return cv;
}

Canvas mossyWall() {
    Canvas cv = cell();
    masonry(cv, rgb(112, 118, 100), 200);
    // Moss in the joints and creeping down from the top.
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Moss begins where the noise passes 0.55 and is thickest from 0.80. From row 12 down
            // it keeps 0.4 of its strength: n = 0.65 covers 36 per cent above and 14 per cent
            // below.
            float n = valueNoise(F(x) * 0.35f, F(y) * 0.35f, 201);
            float amount = clamp01((n - 0.55f) * 4) * (y < 12 ? 1.0f : 0.4f);
            if (amount > 0) over(cv, x, y, rgb(70, 130, 48), amount * 0.9f);
        }
    return cv;
}

Canvas runeBlock() {
    Canvas cv = cell();
    // The second block is inset by 2 pixels, so the first shows as a rim round it.
    stoneBlock(cv, 0, 0, 20, 20, rgb(72, 74, 92), 300, 0.08f);
    stoneBlock(cv, 2, 2, 18, 18, rgb(80, 82, 102), 301, 0.06f);
    // A carved rune glowing faintly blue.
    Rgba glow = rgb(120, 200, 255);
    for (auto s : {std::array<float, 4>{10.5f, 5, 10.5f, 16}, {10.5f, 8, 6.5f, 5}, {10.5f, 8, 14.5f, 5},
                   {10.5f, 12, 7, 15}, {10.5f, 12, 14, 15}}) {
        // A wide stroke at a quarter of the opacity goes under the thin bright one, which gives
        // the line its halo.
        fill(cv, capsule(s[0], s[1], s[2], s[3], 1.6f), withAlpha(glow, 0.25f));
        fill(cv, capsule(s[0], s[1], s[2], s[3], 0.6f), glow);
    }
    return cv;
}

Canvas crackedWall() {
    Canvas cv = cell();
    masonry(cv, rgb(168, 140, 100), 400);  // sandstone: softer than the walls around
    Rgba crack = rgb(30, 20, 16);
    // The first four segments share end points and run from the top edge to the bottom; the other
    // four form two branches that leave at the sides. Moving a joint means changing it in each
    // segment that meets there.
    const float cracks[][4] = {{10, 0, 8, 6}, {8, 6, 12, 11}, {12, 11, 9, 17}, {9, 17, 11, 21},
                               {8, 6, 3, 8},  {12, 11, 18, 13}, {18, 13, 21, 12}, {3, 8, 0, 7}};
    for (const auto& c : cracks) {
        // The pale line is shifted right and down and drawn first, so it peeks out along the
        // crack's lower right side like an edge catching the light.
        fill(cv, capsule(c[0] + 0.6f, c[1] + 0.6f, c[2] + 0.6f, c[3] + 0.6f, 0.35f), tone(pal::wallBase, 1.3f));
        fill(cv, capsule(c[0], c[1], c[2], c[3], 0.55f), crack);
    }
    // Chips knocked out of the face.
    fill(cv, circle(15, 4, 1.3f), rgb(70, 54, 40));
    fill(cv, circle(4, 16, 1.1f), rgb(70, 54, 40));
    return cv;
}

Canvas stalagmite() {
    Canvas cv = cell();
    groundShadow(cv, 11, 19.5f, 8, 2, 0.5f);
    fill(cv, polygon({3, 20, 8.5f, 8, 10, 1.5f, 12, 7, 18, 20}), [](float x, float y) {
        // Light falls from full at x = 4 to none at x = 14. The sine adds faint rings a little
        // under 5 pixels apart.
        float lit = clamp01((14 - x) / 10.0f);
        float band = std::sin(y * 1.3f) * 0.05f;
        return tone(rgb(150, 132, 112), 0.6f + 0.6f * lit + band);
    });
    fill(cv, polygon({12, 20, 14, 13, 15.5f, 20}), tone(rgb(150, 132, 112), 0.7f));
    outline(cv);
    return cv;
}

Canvas column() {
    Canvas cv = cell();
    auto shaft = [](float x, float) {
        float u = (x - 6) / 9.0f;  // across the round shaft
        // A half sine wave makes the round, dark at both edges; the second factor leans it to the
        // left, so u = 0.25 gives tone 0.92 and u = 0.75 gives 0.77.
        float lit = std::sin(clamp01(u) * kPi) * (1.1f - u * 0.6f);
        Rgba c = tone(rgb(176, 166, 150), 0.45f + 0.7f * lit);
        if (static_cast<int>(x) == 8 || static_cast<int>(x) == 12) c = tone(c, 0.85f);  // flutes
        return c;
    };
    fill(cv, box(6, 3, 15, 18), shaft);
    fill(cv, box(4, 0, 17, 3), [](float x, float y) { return tone(rgb(186, 176, 160), 1.1f - (x + y) / 60); });
    fill(cv, box(4, 18, 17, 21), [](float x, float) { return tone(rgb(160, 150, 136), 1.0f - x / 60); });
    fill(cv, box(4, 2.5f, 17, 3.2f), rgb(90, 82, 74));
    fill(cv, box(4, 17.8f, 17, 18.5f), rgb(220, 210, 196));
    return cv;
}

Canvas railing() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 19.5f, 10, 1.5f, 0.5f);
    fill(cv, box(1, 3, 20, 5), [](float, float y) { return tone(pal::iron, y < 4 ? 1.6f : 0.9f); });
    fill(cv, box(1, 17, 20, 19), [](float, float y) { return tone(pal::iron, y < 18 ? 1.6f : 0.9f); });
    for (int b = 0; b < 5; ++b) {
        float x = 2.5f + F(b) * 4;
        fill(cv, box(x, 1, x + 1.6f, 20), [=](float px, float) { return tone(pal::iron, px < x + 0.8f ? 1.7f : 0.95f); });
        fill(cv, circle(x + 0.8f, 1.2f, 1.3f), pal::ironLight);
    }
    outline(cv, pal::ink, 0.6f);
    return cv;
}

// ---------------------------------------------------------------- the hero

// The explorer, facing right: yellow helmet with a lamp, blue tunic. stride 0 or 1.
Canvas heroRight(int stride, bool burnt) {
    // Parts are layered from the far side to the near one: legs, rear arm, body, front arm, head,
    // helmet. The left-facing views are mirrored copies of this one, so a change here reaches both
    // directions.
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 6, 1.6f, 0.5f);
    Rgba skin = pal::skin, tunic = pal::tunic, trousers = pal::trousers, boots = rgb(60, 38, 26), helm = pal::helmet;
    // Being burnt swaps the colours but leaves body and limbs where they are, so both states line
    // up when one replaces the other.
    if (burnt) {
        skin = rgb(70, 56, 50);
        tunic = rgb(44, 44, 52);
        trousers = rgb(40, 34, 30);
        boots = rgb(24, 20, 18);
        helm = rgb(66, 60, 52);
    }
    // Legs: apart in a stride, together when standing.
    float spread = stride == 0 ? 2.2f : 0.6f;
    // Stride 0 puts the feet at 8.3 and 12.7, stride 1 at 9.9 and 11.1, round the middle line at
    // 10.5.
    fill(cv, capsule(9.5f, 15, 10.5f - spread, 18.6f, 1.5f), trousers);
    fill(cv, capsule(11.5f, 15, 10.5f + spread, 18.6f, 1.5f), tone(trousers, 0.8f));
    fill(cv, roundBox(10.5f - spread - 2.2f, 18.2f, 10.5f - spread + 2.0f, 20.5f, 0.8f), boots);
    fill(cv, roundBox(10.5f + spread - 1.6f, 18.2f, 10.5f + spread + 2.6f, 20.5f, 0.8f), tone(boots, 0.85f));
    // Back arm, body, belt, front arm.
    float swing = stride == 0 ? 1.5f : -0.5f;
    // The arms swing with the legs: the hands are at 6.5 and 14.5 in a stride, 8.5 and 12.5 when
    // standing. This arm comes before the body, which hides its shoulder.
    fill(cv, capsule(9, 11, 8 - swing, 15, 1.3f), tone(tunic, 0.7f));
    fill(cv, roundBox(7, 9.5f, 14, 16, 2), [&](float x, float y) { return tone(tunic, 1.15f - (x - 7) / 20 - (y - 10) / 40); });
    fill(cv, box(7, 14.2f, 14, 15.3f), burnt ? rgb(30, 24, 20) : rgb(90, 56, 30));
    fill(cv, box(10, 14.2f, 11.4f, 15.3f), burnt ? rgb(60, 56, 50) : pal::gold);
    fill(cv, capsule(11.5f, 11, 13 + swing, 14.5f, 1.3f), tone(tunic, 0.95f));
    fill(cv, circle(13 + swing, 14.8f, 1.2f), skin);
    // Head and face.
    fill(cv, circle(11, 6.8f, 3.4f), skin);
    fill(cv, circle(12.9f, 6.6f, 0.8f), burnt ? rgb(250, 250, 250) : rgb(30, 20, 20));
    fill(cv, circle(13.6f, 8.2f, 0.7f), tone(skin, 0.8f));  // nose and cheek
    // Helmet with a brim and the lamp at the front.
    fill(cv, intersect(ellipse(10.7f, 5.6f, 4.4f, 4.0f), box(0, 0, 21, 5.6f)), [&](float x, float y) {
        // The shading ball is larger than the helmet and set off to its upper left, so the dome
        // shades gently; burning drops the shine from 0.5 to 0.1.
        return sphereLit(helm, 10.0f, 4.0f, 5.0f, x, y, burnt ? 0.1f : 0.5f);
    });
    fill(cv, box(5.8f, 5.0f, 15.8f, 6.2f), tone(helm, 0.75f));
    if (burnt) {
        // Smoke rising and hair on end.
        for (int k = 0; k < 3; ++k) fill(cv, circle(8.0f + F(k) * 2.5f, 1.6f + F(k % 2), 1.5f), rgb(150, 150, 150, 150));
        fill(cv, circle(15, 3, 0.7f), rgb(255, 140, 40));
    } else {
        fill(cv, circle(15.2f, 4.3f, 1.4f), rgb(255, 250, 200));
        fill(cv, circle(15.2f, 4.3f, 2.6f), rgb(255, 230, 120, 70));
    }
    outline(cv);
    return cv;
}

// Drawn under the hero while he strains against a load: sweat and dust at both sides.
Canvas effortMark() {
    Canvas cv = cell();
    Rgba sweat = rgb(200, 230, 255, 230);
    for (auto [x, y] : {std::pair{3.5f, 4.0f}, {17.5f, 4.0f}, {2.0f, 8.0f}, {19.0f, 8.0f}}) {
        // A disc joined with a triangle pointing up makes one teardrop; as a union it is filled
        // once, so the translucent colour does not double where the two meet.
        fill(cv, unite(circle(x, y + 0.6f, 1.0f), polygon({x - 0.9f, y + 0.4f, x + 0.9f, y + 0.4f, x, y - 1.4f})), sweat);
    }
    // Strain lines beside the head.
    fill(cv, capsule(1, 3, 3, 1, 0.45f), rgb(255, 255, 255, 200));
    fill(cv, capsule(20, 3, 18, 1, 0.45f), rgb(255, 255, 255, 200));
    // Dust kicked up at the feet.
    for (auto [x, y, r] : {std::tuple{2.5f, 18.5f, 2.2f}, {5.0f, 19.5f, 1.6f}, {18.5f, 18.5f, 2.2f}, {16.0f, 19.5f, 1.6f}})
        fill(cv, circle(x, y, r), rgb(190, 170, 140, 150));
    return cv;
}

// ---------------------------------------------------------------- pushable things

void ballAt(Canvas& cv, float cx, float cy, int phase) {
    // Draws the bare ball without shadow or outline, so callers can clip it or set it into a
    // basket before they ink the edges.
    float r = 5.8f;
    Rgba red = rgb(212, 44, 40);
    float a = 0.5f;
    fill(cv, circle(cx, cy, r), [=](float x, float y) {
        // A pale band round the ball, so that it reads as a ball at a glance.
        float nx = (x - cx) / r, ny = (y - cy) / r;
        // Height of the ball's surface toward the viewer at this point, which makes (nx, ny, nz) a
        // unit vector. The max guards the square root at samples just past the rim.
        float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
        // Distance from a plane through the centre, turned half a radian toward the viewer. The
        // band is full within 0.18 of it and gone at 0.305, since the fade has slope 8.
        float along = nx * std::cos(a) + nz * std::sin(a);
        float band = clamp01(1 - (std::abs(along) - 0.18f) * 8);
        return sphereLit(mix(red, rgb(250, 236, 210), band * 0.85f), cx, cy, r, x, y, 0.7f);
    });
    // It gleams: a glint at the highlight grows and fades with the phase.
    float g = F(phase % 3) * 0.9f;
    if (g > 0) {
        float gx = cx - 2.3f, gy = cy - 2.6f;
        fill(cv, capsule(gx - g - 0.6f, gy, gx + g + 0.6f, gy, 0.35f), rgb(255, 255, 255, 230));
        fill(cv, capsule(gx, gy - g - 0.6f, gx, gy + g + 0.6f, 0.35f), rgb(255, 255, 255, 230));
    }
}

std::vector<Canvas> ballFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) {
        Canvas cv = cell();
        groundShadow(cv, 10.5f, 18.5f, 6.5f, 2, 0.5f);
        ballAt(cv, 10.5f, 12.5f, f);
        outline(cv);
        out.push_back(cv);
    }
    return out;
}

// The wicker basket a ball drops into; inside(cv) draws what is in it between the back
// and the front.
template <typename Inside>
Canvas basket(Inside&& inside) {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 19.8f, 9.5f, 1.6f, 0.5f);
    Rgba weave = rgb(196, 150, 84);
    // Rim and dark opening.
    fill(cv, ellipse(10.5f, 8.2f, 8.6f, 3.4f), tone(weave, 0.8f));
    fill(cv, ellipse(10.5f, 8.4f, 7.2f, 2.4f), rgb(34, 20, 12));
    // The contents go over the dark mouth and under the front wall. The wall has the mouth cut out
    // of it, so what lies in the opening stays visible and what hangs below is covered.
    inside(cv);
    // Front of the basket: a woven face, wider at the top.
    auto front = subtract(polygon({1.9f, 8.4f, 19.1f, 8.4f, 17.5f, 19.8f, 3.5f, 19.8f}), ellipse(10.5f, 8.4f, 7.2f, 2.4f));
    fill(cv, front, [=](float x, float y) {
        // Weave squares are 3 wide and 2.4 high; odd sums of column and row are darker. Every
        // third pixel row is dimmed as well, for the single canes.
        int ix = static_cast<int>(x / 3), iy = static_cast<int>((y - 8) / 2.4f);
        float checker = ((ix + iy) & 1) ? 0.82f : 1.08f;
        float lit = 1.1f - (x - 2) / 50;
        if (static_cast<int>(y) % 3 == 0) checker *= 0.9f;
        return tone(weave, checker * lit);
    });
    fill(cv, box(2.3f, 18.4f, 18.7f, 19.8f), tone(weave, 0.6f));
    // The rim ring is darker at the far side, above y = 8, and lighter at the near side. Being
    // drawn after the front, it covers the seam along the top.
    fill(cv, subtract(ellipse(10.5f, 8.4f, 8.6f, 3.4f), ellipse(10.5f, 8.2f, 7.4f, 2.4f)), [](float, float y) {
        return tone(rgb(214, 170, 100), y < 8 ? 0.85f : 1.15f);
    });
    outline(cv);
    return cv;
}

Canvas emptyBasket() {
    return basket([](Canvas&) {});
}

std::vector<Canvas> filledBasketFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f)
        out.push_back(basket([f](Canvas& cv) {
            // The ball is clipped to the mouth, since its circle spans 5.2 to 16.8 and would
            // otherwise stand out above the opening.
            fill(cv, intersect(circle(10.5f, 11.0f, 5.8f), ellipse(10.5f, 8.4f, 7.2f, 2.6f)),
                 [](float x, float y) { return sphereLit(rgb(212, 44, 40), 10.5f, 11.0f, 5.8f, x, y, 0.8f); });
            // A glint that moves over the ball: it is safely home.
            float gx = 8.0f + F(f) * 2.5f;
            fill(cv, circle(gx, 7.6f, 0.8f), rgb(255, 250, 230));
        }));
    return out;
}

std::vector<Canvas> ballDroppingFrames() {
    std::vector<Canvas> out;
    const float ys[3] = {4.5f, 8.0f, 10.5f};
    for (int f = 0; f < 3; ++f) {
        out.push_back(basket([&](Canvas& cv) {
            // The ball gets a canvas of its own so that erasing part of it leaves the basket
            // untouched. In frame 0 it ends at 10.3 and nothing is cut (the cut starts at 11);
            // from frame 1 on, the cut starts at 8.4 and spares the mouth.
            Canvas ball = cell();
            ballAt(ball, 10.5f, ys[f], f);
            // Only what is above the rim's back edge or inside the opening shows.
            erase(ball, subtract(box(0, ys[f] > 6 ? 8.4f : 11, 21, 21), ellipse(10.5f, 8.4f, 7.2f, 2.4f)));
            blit(cv, ball, 0, 0);
        }));
    }
    return out;
}

Canvas key() {
    Canvas cv = cell();
    groundShadow(cv, 11, 17.5f, 8, 2, 0.4f);
    auto goldLit = [](float x, float y) { return tone(pal::gold, 1.2f - (x + y) / 45); };
    // Bow with a hole, shaft, and the bit.
    fill(cv, subtract(circle(6.5f, 7.5f, 4.3f), circle(6.5f, 7.5f, 1.8f)), goldLit);
    fill(cv, capsule(9.5f, 10.5f, 17, 18, 1.3f), goldLit);
    fill(cv, polygon({13.3f, 14.3f, 15.6f, 12.0f, 17.2f, 13.6f, 14.9f, 15.9f}), goldLit);
    fill(cv, polygon({15.5f, 16.5f, 17.6f, 14.4f, 18.7f, 15.5f, 16.6f, 17.6f}), goldLit);
    fill(cv, circle(5.2f, 5.8f, 1.0f), rgb(255, 250, 210));
    outline(cv);
    return cv;
}

Canvas torchBody(Canvas cv) {
    // The canvas comes back without an outline, so the lit torch can be inked before its fire is
    // added.
    groundShadow(cv, 10.5f, 19.8f, 5.5f, 1.4f, 0.5f);
    // An iron foot so the torch stands.
    fill(cv, polygon({6, 20, 15, 20, 12, 17, 9, 17}), [](float x, float) { return tone(pal::iron, 1.3f - x / 30); });
    fill(cv, box(9.3f, 9, 11.7f, 18), [](float x, float y) { return woodAt(x < 10.5f ? tone(pal::wood, 1.2f) : pal::wood, x, y, 170, false); });
    // The head: pitch-soaked rags bound with cord.
    fill(cv, polygon({6.6f, 5.5f, 14.4f, 5.5f, 13.0f, 11.0f, 8.0f, 11.0f}), [](float x, float y) {
        return tone(rgb(72, 48, 34), 1.2f - (x - 7) / 14 + (hash01(static_cast<int>(x), static_cast<int>(y), 171) - 0.5f) * 0.2f);
    });
    fill(cv, box(7.2f, 8, 13.8f, 8.8f), rgb(150, 120, 80));
    fill(cv, box(7.8f, 10, 13.2f, 10.8f), rgb(150, 120, 80));
    return cv;
}

Canvas torch() {
    Canvas cv = torchBody(cell());
    outline(cv);
    return cv;
}

std::vector<Canvas> litTorchFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) {
        Canvas cv = torchBody(cell());
        // Inked before the glow and flame, so that the fire keeps a soft edge.
        outline(cv);
        fill(cv, circle(10.5f, 5, 6.5f), rgb(255, 160, 40, 40));  // the glow
        flame(cv, 10.5f, 8.0f, 8.5f, 9.0f + F(f % 2), 172, F(f) * 0.8f);
        out.push_back(cv);
    }
    return out;
}

// A powder keg; fuse is the fuse length left (0..4), glow reddens it.
Canvas kegWith(float fuse, int sparkPhase, float glow) {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 7.5f, 1.5f, 0.5f);
    auto body = roundBox(3.5f, 5, 17.5f, 20, 3);
    fill(cv, body, [=](float x, float y) {
        float u = (x - 3.5f) / 14.0f;
        float round = std::sin(u * kPi);
        Rgba c = woodAt(pal::wood, x * 1.0f, y, 190, false);
        // Staves are 2.8 wide, five across the 14 pixels. The truncation makes the remainder
        // non-negative, so the dark line is the first 0.45 of a stave.
        int stave = static_cast<int>((x - 3.5f) / 2.8f);
        if (std::abs((x - 3.5f) - F(stave) * 2.8f) < 0.45f) c = tone(c, 0.7f);
        c = tone(c, 0.55f + 0.6f * round * (1.15f - u * 0.4f));
        return mix(c, rgb(255, 80, 30), glow * 0.5f);
    });
    for (float hy : {7.2f, 17.0f})
        fill(cv, intersect(body, box(0, hy, 21, hy + 1.6f)), [](float x, float) { return tone(pal::iron, 1.5f - x / 30); });
    // Stencilled mark: a black bomb, so the keg reads as powder.
    fill(cv, circle(10.5f, 12.5f, 2.4f), rgb(20, 16, 16));
    fill(cv, capsule(12, 10.6f, 13.4f, 9.6f, 0.5f), rgb(20, 16, 16));
    fill(cv, ellipse(10.5f, 5.4f, 6.4f, 1.3f), tone(pal::wood, 0.8f));
    if (fuse > 0) {
        // The fuse rises one pixel and leans half a pixel per unit of length: 3.5 ends at (12.25,
        // 1.5).
        fill(cv, capsule(10.5f, 5, 10.5f + fuse * 0.5f, 5 - fuse, 0.55f), rgb(230, 220, 190));
    }
    outline(cv);
    // The spark follows the outline and sits on the fuse's end, worked out as above; a negative
    // phase means unlit.
    if (sparkPhase >= 0) {
        float sx = 10.5f + fuse * 0.5f, sy = 5 - fuse;
        fill(cv, circle(sx, sy, 2.4f), rgb(255, 180, 60, 120));
        fill(cv, circle(sx, sy, 1.1f), rgb(255, 255, 200));
        for (int k = 0; k < 4; ++k) {
            float a = F(k) * kPi / 2 + F(sparkPhase) * 0.7f;
            // The casts drop the fraction toward zero: with fuse 3 the top spark at y = -0.6 still
            // lands in row 0. The phase turns the cross of sparks by 0.7 radians a step.
            over(cv, static_cast<int>(sx + std::cos(a) * 2.6f), static_cast<int>(sy + std::sin(a) * 2.6f), rgb(255, 230, 120), 1);
        }
    }
    return cv;
}

std::vector<Canvas> explosionFrames() {
    // Radius and heat are indexed by frame, so both tables need one entry per frame: the ball
    // grows up to frame 3 while its heat starts to drop at frame 2.
    const float radius[5] = {4.5f, 7.5f, 10.5f, 11.0f, 10.5f};
    const float heat[5] = {1.0f, 1.0f, 0.95f, 0.55f, 0.25f};
    std::vector<Canvas> out;
    for (int f = 0; f < 5; ++f) {
        Canvas cv = cell();
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                float px = F(x) + 0.5f, py = F(y) + 0.5f;
                float d = std::hypot(px - 10.5f, py - 10.5f);
                float n = valueNoise(px * 0.45f, py * 0.45f, 210 + f);
                // Noise makes the rim ragged, from 0.8 to 1.2 of the radius; the seed changes with
                // the frame, so the shape does not merely scale. In the larger frames it can run
                // past the cell and is cut off there.
                float edge = radius[f] * (0.8f + 0.4f * n);
                if (d > edge) continue;
                float t = 1 - d / edge;
                if (f >= 3) {
                    // Smoke with embers fading out.
                    Rgba smoke = rgb(110, 100, 96, static_cast<int>(210 * heat[f] + 20));
                    Rgba c = mix(smoke, fireColour(t * heat[f] * 1.4f), clamp01(t * 1.2f - 0.2f) * heat[f] * 1.5f);
                    // The cloud fades in over the outer third of its radius, while an ember more
                    // opaque than the smoke keeps its own alpha.
                    c.a = std::max(c.a, smoke.a * clamp01(t * 3));
                    over(cv, x, y, c, 1);
                } else {
                    // The core reaches its full heat from t = 0.625 inward, and the added 0.1
                    // keeps the rim above zero, which fireColour shows as transparent.
                    over(cv, x, y, fireColour(clamp01(t * 1.6f) * heat[f] + 0.1f), 1);
                }
            }
        out.push_back(cv);
    }
    return out;
}

Canvas crateBody(int seed) {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 9.5f, 1.4f, 0.5f);
    fill(cv, box(2, 3, 19, 20), [=](float x, float y) { return woodAt(pal::pine, x, y, seed, true); });
    // Planks, a frame and the cross brace.
    for (float y : {8.6f, 14.3f}) fill(cv, box(2, y, 19, y + 0.7f), tone(pal::pine, 0.6f));
    auto frame = subtract(box(2, 3, 19, 20), box(4, 5, 17, 18));
    fill(cv, frame, [=](float x, float y) { return tone(woodAt(pal::pine, x, y, seed + 1, false), 0.85f); });
    // The wide dark stroke under the brace leaves a shadow 0.8 wide along both of its sides.
    fill(cv, capsule(4.5f, 17.5f, 16.5f, 5.5f, 1.9f), tone(pal::pine, 0.5f));
    fill(cv, capsule(4.5f, 17.5f, 16.5f, 5.5f, 1.1f), [=](float x, float y) { return tone(woodAt(pal::pine, x, y, seed + 2, true), 1.05f); });
    // What remains is a thin L along the top and left inside the frame: the shadow the frame
    // throws in the upper-left light.
    fill(cv, subtract(box(4, 5, 17, 18), box(4.8f, 5.8f, 21, 21)), tone(pal::pine, 0.55f));
    for (float cx : {3.0f, 18.0f})
        for (float cy : {4.0f, 19.0f}) fill(cv, circle(cx, cy, 0.7f), pal::iron);
    fill(cv, box(2, 3, 19, 3.8f), tone(pal::pine, 1.3f));
    outline(cv);
    return cv;
}

std::vector<Canvas> burningCrateFrames() {
    Canvas a = crateBody(230);
    // Darkens toward the bottom, where the flames start: no change in row 0, two thirds of the way
    // to half tone in row 20.
    mapPixels(a, [](int, int y, Rgba c) { return mix(c, tone(c, 0.5f), F(y) / 30); });
    flame(a, 7, 19, 8, 14, 231, 0.0f);
    flame(a, 14, 19, 9, 17, 232, 0.5f);
    Canvas b = crateBody(230);
    mapPixels(b, [](int x, int y, Rgba c) {
        Rgba charred = tone(c, 0.28f);
        // About one pixel in ten glows as an ember, if it is solid enough. Passing c.a to
        // withAlpha below ties the opacity to the old pixel's, so charring does not fill in the
        // empty ones.
        if (hash01(x, y, 233) > 0.9f && c.a > 0.5f) charred = rgb(255, 110, 30);
        return withAlpha(mix(c, charred, 0.85f), c.a);
    });
    flame(b, 10.5f, 20, 10, 8, 234, 1.0f, 0.8f);
    return {a, b};
}

Canvas mine() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 19.5f, 7, 1.6f, 0.5f);
    float cx = 10.5f, cy = 11.5f;
    for (int k = 0; k < 8; ++k) {
        // Eight horns 45 degrees apart run from the centre; the ball of radius 6 then hides all
        // but their outer ends at 8.4.
        float a = F(k) * kPi / 4;
        float ex = cx + std::cos(a) * 8.4f, ey = cy + std::sin(a) * 8.4f;
        fill(cv, capsule(cx, cy, ex, ey, 1.0f), tone(pal::ironLight, 0.9f));
        fill(cv, circle(ex, ey, 1.2f), pal::ironLight);
    }
    fill(cv, circle(cx, cy, 6), [=](float x, float y) { return sphereLit(rgb(64, 64, 72), cx, cy, 6, x, y, 0.7f); });
    fill(cv, box(4.5f, 11, 16.5f, 12), rgb(40, 40, 46));
    fill(cv, circle(cx, cy - 2.5f, 1.2f), rgb(255, 60, 40));  // the arming light
    outline(cv);
    return cv;
}

// A round bomb; fuse 0..5 left, sparkPhase < 0 for none, glow reddens the shell.
Canvas bombWith(float fuse, int sparkPhase, float glow) {
    Canvas cv = cell();
    groundShadow(cv, 10, 19.8f, 6.5f, 1.5f, 0.5f);
    float cx = 9.5f, cy = 13.2f;
    fill(cv, circle(cx, cy, 6.2f), [=](float x, float y) {
        // The red is strongest in the middle and weakens outward: at the rim 1 - 6.2 / 9 leaves
        // about a third of the glow.
        return mix(sphereLit(rgb(48, 48, 60), cx, cy, 6.2f, x, y, 0.8f), rgb(255, 70, 40), glow * (1 - std::hypot(x - cx, y - cy) / 9));
    });
    fill(cv, polygon({12.2f, 6.4f, 15.4f, 8.6f, 14.0f, 10.4f, 10.8f, 8.2f}), pal::ironLight);
    // End of the fuse, shared by the cord and the spark: 4.5 gives (16.25, 3.55), and at 0 both
    // ends of the cord meet at the cap.
    float fx = 14.0f + fuse * 0.5f, fy = 7.6f - fuse * 0.9f;
    if (fuse > 0) fill(cv, capsule(14.0f, 7.6f, fx, fy, 0.55f), rgb(230, 215, 180));
    // Ink first, spark second, or the spark would be inked too.
    outline(cv);
    if (sparkPhase >= 0) {
        fill(cv, circle(fx, fy, 2.4f), rgb(255, 180, 60, 120));
        fill(cv, circle(fx, fy, 1.1f), rgb(255, 255, 210));
        for (int k = 0; k < 5; ++k) {
            float a = F(k) * 2 * kPi / 5 + F(sparkPhase) * 1.1f;
            over(cv, static_cast<int>(fx + std::cos(a) * 2.7f), static_cast<int>(fy + std::sin(a) * 2.7f), rgb(255, 236, 130), 1);
        }
    }
    return cv;
}

Canvas heavyBlock() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 10, 1.5f, 0.6f);
    stoneBlock(cv, 1, 2, 19, 19, rgb(96, 100, 116), 520, 0.14f);
    stoneBlock(cv, 3, 4, 17, 17, rgb(104, 108, 124), 521, 0.12f);
    // An iron ring to haul it by.
    fill(cv, subtract(circle(10.5f, 11, 3.6f), circle(10.5f, 11, 2.2f)), [](float x, float y) { return tone(pal::ironLight, 1.3f - (x + y) / 40); });
    fill(cv, box(9.3f, 6, 11.7f, 8), pal::iron);
    outline(cv);
    return cv;
}

Canvas ironWeight() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 10, 1.5f, 0.6f);
    fill(cv, subtract(roundBox(6.5f, 1.2f, 14.5f, 8, 2.5f), roundBox(8.5f, 3.2f, 12.5f, 8, 1)),
         [](float x, float y) { return tone(pal::ironLight, 1.1f - (x + y) / 50); });
    fill(cv, polygon({4.5f, 6.5f, 16.5f, 6.5f, 19.5f, 19.8f, 1.5f, 19.8f}), [](float x, float y) {
        float lit = clamp01((22 - x) / 22 - (y - 6) / 60);
        return tone(rgb(64, 66, 78), 0.6f + 0.8f * lit);
    });
    fill(cv, box(4.0f, 6.5f, 17.0f, 7.5f), tone(pal::ironLight, 1.1f));
    // Its stamped mark.
    fill(cv, roundBox(7, 11, 14, 16, 1), rgb(44, 44, 54));
    fill(cv, capsule(8.6f, 12.5f, 12.4f, 12.5f, 0.6f), pal::gold);
    fill(cv, capsule(8.6f, 14.5f, 12.4f, 14.5f, 0.6f), pal::gold);
    outline(cv);
    return cv;
}

Canvas plug() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 19.5f, 7, 1.6f, 0.5f);
    Rgba cork = rgb(188, 140, 92);
    fill(cv, polygon({4, 9, 17, 9, 15, 19, 6, 19}), [=](float x, float y) {
        float lit = 1.2f - std::abs(x - 8.5f) / 12;
        return tone(cork, lit + (hash01(static_cast<int>(x), static_cast<int>(y), 390) - 0.5f) * 0.25f);
    });
    fill(cv, ellipse(10.5f, 9, 6.5f, 2.2f), tone(cork, 1.15f));
    fill(cv, box(4.5f, 17, 16.5f, 19), tone(cork, 0.7f));
    // A ring handle on top.
    fill(cv, subtract(ellipse(10.5f, 5.5f, 3.2f, 3.6f), ellipse(10.5f, 5.5f, 1.8f, 2.2f)), [](float x, float y) { return tone(pal::ironLight, 1.2f - (x + y) / 40); });
    outline(cv);
    return cv;
}

// The drain: an iron grate over a dark hole in the floor; plugged puts the plug's top in it.
Canvas drain(bool plugged) {
    Canvas cv = cell();
    fill(cv, circle(10.5f, 10.5f, 9.6f), [](float x, float y) { return tone(rgb(120, 110, 104), 1.2f - (x + y) / 45); });
    fill(cv, circle(10.5f, 10.5f, 7.8f), rgb(12, 10, 14));
    if (plugged) {
        fill(cv, circle(10.5f, 10.5f, 7.4f), [](float x, float y) {
            return tone(rgb(188, 140, 92), 1.15f - (x + y) / 60 + (hash01(static_cast<int>(x), static_cast<int>(y), 391) - 0.5f) * 0.2f);
        });
        fill(cv, subtract(circle(10.5f, 10.5f, 7.4f), circle(10.5f, 10.5f, 6.2f)), rgb(140, 100, 66));
        fill(cv, subtract(circle(10.5f, 9.5f, 3.0f), circle(10.5f, 9.5f, 1.6f)), pal::ironLight);
    } else {
        for (int b = 0; b < 5; ++b) {
            float y = 5.3f + F(b) * 2.6f;
            // Clipping to the hole lets the bars end on its curve. Five bars 1.2 thick, 2.6 apart,
            // leave gaps of 1.4.
            fill(cv, intersect(circle(10.5f, 10.5f, 7.8f), box(2, y, 19, y + 1.2f)), [=](float, float py) {
                return tone(pal::ironLight, py < y + 0.6f ? 1.2f : 0.7f);
            });
        }
        fill(cv, intersect(circle(10.5f, 10.5f, 7.8f), box(9.9f, 2, 11.1f, 19)), tone(pal::ironLight, 0.9f));
        // A glint of water deep below.
        fill(cv, ellipse(12, 13.6f, 2, 0.5f), rgb(60, 120, 200, 200));
    }
    outline(cv);
    return cv;
}

std::vector<Canvas> waterSourceFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 2; ++f) {
        Canvas cv = cell();
        // A mossy boulder with the spring breaking out at its foot.
        fill(cv, polygon({2, 14, 3, 6, 7, 2, 14, 1.5f, 19, 5, 19.5f, 14}), [](float x, float y) {
            float n = valueNoise(x * 0.5f, y * 0.5f, 250);
            Rgba c = tone(rgb(110, 116, 126), 0.65f + 0.55f * clamp01((20 - x - y * 0.7f) / 20) + (n - 0.5f) * 0.3f);
            if (n > 0.68f) c = mix(c, rgb(80, 140, 60), 0.6f);
            return c;
        });
        fill(cv, polygon({8.5f, 14.5f, 10.5f, 9.5f, 12.5f, 14.5f}), rgb(10, 14, 24));
        // The pool and its bubbles.
        fill(cv, ellipse(10.5f, 17.2f, 9.5f, 3.6f), rgb(30, 90, 200, 230));
        fill(cv, ellipse(10.5f, 16.6f, 7.5f, 2.2f), rgb(70, 150, 240, 230));
        for (int k = 0; k < 3; ++k) {
            // The sum steps on by 2 per frame: the bubbles stand at 6.5, 9.5 and 12.5, then at
            // 8.5, 11.5 and 14.5, while each switches between two heights.
            float bx = 6.5f + F((k * 3 + f * 2) % 9), by = 16.8f - F((k + f) % 2) * 1.2f;
            fill(cv, subtract(circle(bx, by, 1.2f), circle(bx, by, 0.5f)), rgb(200, 235, 255));
        }
        fill(cv, capsule(10.5f, 12.5f, 10.5f, 15.5f, 0.9f), rgb(120, 190, 255, 220));
        outline(cv);
        out.push_back(cv);
    }
    return out;
}

// A lever on a stone pedestal; angle in degrees from upright, positive leaning right.
Canvas lever(float angle, bool on) {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 8, 1.4f, 0.5f);
    float a = angle * kPi / 180;
    float px = 10.5f, py = 15.0f;
    // Upright is angle 0 and y grows downward, hence sine for x and minus cosine for y: 35 degrees
    // puts the knob at about (16.5, 6.4).
    float ex = px + std::sin(a) * 10.5f, ey = py - std::cos(a) * 10.5f;
    fill(cv, capsule(px, py, ex, ey, 1.0f), [](float x, float y) { return tone(pal::ironLight, 1.2f - (x + y) / 50); });
    fill(cv, circle(ex, ey, 2.2f), [=](float x, float y) { return sphereLit(rgb(200, 40, 36), ex, ey, 2.2f, x, y, 0.7f); });
    fill(cv, roundBox(3.5f, 13.5f, 17.5f, 20.5f, 1.5f), [](float x, float y) {
        Rgba c = tone(pal::wallBase, 1.15f - (x - 3) / 30 - (y - 13) / 30);
        return c;
    });
    fill(cv, box(5.5f, 13.5f, 15.5f, 14.6f), rgb(30, 26, 26));
    // The lamp shows whether the flames are on.
    fill(cv, circle(10.5f, 17.5f, 1.6f), on ? rgb(255, 200, 60) : rgb(90, 40, 30));
    if (on) fill(cv, circle(10.5f, 17.5f, 2.8f), rgb(255, 190, 60, 90));
    outline(cv);
    return cv;
}

// ---------------------------------------------------------------- locks, doors, the exit

void lockBody(Canvas& cv) {
    // Leaves out the keyhole, which differs between the plain lock and the turning key.
    masonry(cv, pal::wallBase, 280);
    fill(cv, roundBox(3, 2, 18, 19, 1.5f), rgb(26, 22, 24));
    fill(cv, roundBox(3.5f, 2.5f, 17.5f, 18.5f, 1.5f), [](float x, float y) {
        return tone(pal::iron, 1.35f - (x - 3) / 30 - (y - 2) / 40);
    });
    for (float cx : {5.5f, 15.5f})
        for (float cy : {4.5f, 16.5f}) fill(cv, circle(cx, cy, 0.9f), pal::ironLight);
    fill(cv, circle(10.5f, 9.5f, 4.6f), [](float x, float y) { return sphereLit(pal::gold, 10.5f, 9.5f, 4.6f, x, y, 0.5f); });
    fill(cv, subtract(circle(10.5f, 9.5f, 4.6f), circle(10.5f, 9.5f, 3.8f)), pal::goldDark);
}

Canvas lock() {
    Canvas cv = cell();
    lockBody(cv);
    fill(cv, unite(circle(10.5f, 8.6f, 1.5f), polygon({9.4f, 9.2f, 11.6f, 9.2f, 12.2f, 13.0f, 8.8f, 13.0f})), rgb(10, 8, 8));
    return cv;
}

std::vector<Canvas> keyTurningFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) {
        Canvas cv = cell();
        lockBody(cv);
        fill(cv, circle(10.5f, 9.5f, 1.8f), rgb(10, 8, 8));
        // The key's bow, seen end on, turning a quarter round.
        float a = F(f) * kPi / 4;
        float dx = std::sin(a) * 4.2f, dy = -std::cos(a) * 4.2f;
        // Darkened round the key so that it stands out from the brass plate.
        fill(cv, capsule(10.5f - dx * 0.2f, 9.5f - dy * 0.2f, 10.5f + dx * 1.3f, 9.5f + dy * 1.3f, 2.5f), rgb(30, 20, 10));
        fill(cv, capsule(10.5f - dx * 0.2f, 9.5f - dy * 0.2f, 10.5f + dx, 9.5f + dy, 1.5f), [](float x, float y) { return tone(rgb(255, 226, 120), 1.2f - (x + y) / 60); });
        fill(cv, circle(10.5f + dx * 1.3f, 9.5f + dy * 1.3f, 2.2f), rgb(255, 226, 120));
        fill(cv, circle(10.5f + dx * 1.3f, 9.5f + dy * 1.3f, 0.9f), rgb(40, 30, 20));
        if (f == 2) {
            for (auto [sx, sy] : {std::pair{4.5f, 4.0f}, {17.0f, 5.0f}, {16.0f, 15.0f}}) {
                fill(cv, capsule(sx - 1.6f, sy, sx + 1.6f, sy, 0.4f), rgb(255, 250, 200));
                fill(cv, capsule(sx, sy - 1.6f, sx, sy + 1.6f, 0.4f), rgb(255, 250, 200));
            }
        }
        out.push_back(cv);
    }
    return out;
}

// The stone arch round every door; open is how far the door has risen (0 closed).
Canvas doorway(float open, float light) {
    Canvas cv = cell();
    masonry(cv, pal::wallBase, 290);
    // The box is as wide as the circle, 4 to 17, so the sides meet the arch without a step. Steps,
    // light, door and rim are cut with this one shape.
    auto opening = unite(box(4, 7, 17, 21), circle(10.5f, 7.5f, 6.5f));
    // The way down: dark steps lit from below.
    fill(cv, opening, [=](float x, float y) {
        float depth = clamp01((y - 3) / 18);
        // Squaring the depth keeps the upper part dark and gathers the light near the bottom,
        // where light = 1 reaches the full colour and light = 0 goes half of the way.
        Rgba c = mix(rgb(8, 6, 12), rgb(120, 90, 50), depth * depth * (0.5f + light * 0.5f));
        int step = static_cast<int>((y - 3) / 3.2f);
        if (std::abs((y - 3) - F(step) * 3.2f) < 0.6f) c = tone(c, 1.6f);
        (void)x;
        return c;
    });
    if (light > 0) fill(cv, intersect(opening, box(0, 16, 21, 21)), rgb(255, 210, 120, static_cast<int>(60 + light * 80)));
    // The door itself: oak planks with iron straps, risen by open pixels.
    if (open < 14) {
        // The door is painted closed on its own canvas and then moved, so straps and handle rise
        // with it. An open of 14 or more skips it altogether.
        Canvas door = cell();
        fill(door, opening, [=](float x, float y) {
            Rgba c = woodAt(pal::wood, x, y, 291, false);
            if (static_cast<int>(x - 4) % 4 == 0) c = tone(c, 0.7f);
            return c;
        });
        for (float sy : {9.0f, 16.0f}) fill(door, intersect(opening, box(0, sy, 21, sy + 1.4f)), pal::iron);
        fill(door, circle(14.5f, 13.5f, 1.0f), pal::gold);
        // Shift the door up, and keep it inside the opening.
        Canvas moved = cell();
        int shift = static_cast<int>(std::lround(open));
        // Row y takes what was in row y + shift; the lowest rows stay empty and show the steps.
        // With open = 4 these are rows 17 to 20.
        for (int y = 0; y + shift < kCell; ++y)
            for (int x = 0; x < kCell; ++x) moved.at(x, y) = door.at(x, y + shift);
        // Once raised, the door's shoulders stick out over the curve of the arch, so it is trimmed
        // again.
        erase(moved, subtract(box(0, 0, 21, 21), opening));
        blit(cv, moved, 0, 0);
        if (shift > 0) fill(cv, intersect(opening, box(0, 21 - F(shift), 21, 22 - F(shift))), rgb(20, 14, 10, 200));
    }
    // Keystone and the arch's rim.
    fill(cv, subtract(unite(box(3, 7, 18, 21), circle(10.5f, 7.5f, 7.5f)), opening), [](float x, float y) {
        return tone(pal::wallBase, 1.2f - (x + y) / 60);
    });
    fill(cv, polygon({9, 0, 12, 0, 11.5f, 2.5f, 9.5f, 2.5f}), tone(pal::wallBase, 1.3f));
    return cv;
}

std::vector<Canvas> exitFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) {
        // An open of 14 leaves no door, and the light grows 0.4, 0.7, 1.0 over the frames.
        Canvas cv = doorway(14, 0.4f + 0.3f * F(f));
        // Motes of light rising out of the deep.
        for (int k = 0; k < 3; ++k) {
            // The motes climb 2 pixels and drift 1 to the right per frame: the first goes from (7,
            // 17) to (8, 15) to (9, 13).
            float y = 17 - F((k * 5 + f * 2) % 10), x = 7.0f + F((k * 4 + f) % 7);
            fill(cv, circle(x, y, 0.6f), rgb(255, 240, 180, 230));
        }
        out.push_back(cv);
    }
    return out;
}

// ---------------------------------------------------------------- pipes and glass

Rgba copperAt(float across, float x, float y) {
    // across: -1..1 over the tube's section, lit from above-left.
    float lit = std::cos(across * kPi * 0.5f) * (1.1f - across * 0.35f);
    // Both edges of the tube get tone 0.4 and the centre 1.28; of the points halfway out, the
    // upper or left one is the brighter, 1.12 against 0.92.
    Rgba c = tone(pal::copper, 0.4f + 0.8f * lit);
    if (hash01(static_cast<int>(x), static_cast<int>(y), 410) > 0.93f) c = mix(c, rgb(90, 170, 140), 0.6f);  // verdigris
    return c;
}

// A tube cut open along its middle sub-row (or column) so the water can be seen in it.
void tubeAcross(Canvas& cv, float x0, float x1) {
    // The tube spans 3 to 18, so dividing by 7.5 gives -1 to 1. The bore spans 7 to 14, the middle
    // third of the cell and the 7 pixels of a water tile.
    fill(cv, box(x0, 3, x1, 18), [](float x, float y) { return copperAt((y - 10.5f) / 7.5f, x, y); });
    fill(cv, box(x0, 7, x1, 14), [](float, float y) { return tone(rgb(40, 22, 16), 0.8f + (y - 7) / 20); });
    fill(cv, box(x0, 7, x1, 7.8f), rgb(20, 10, 8));
}

void tubeAlong(Canvas& cv, float y0, float y1) {
    fill(cv, box(3, y0, 18, y1), [](float x, float y) { return copperAt((x - 10.5f) / 7.5f, x, y); });
    fill(cv, box(7, y0, 14, y1), [](float x, float) { return tone(rgb(40, 22, 16), 0.8f + (x - 7) / 20); });
    fill(cv, box(7, y0, 7.8f, y1), rgb(20, 10, 8));
}

void flangesAcross(Canvas& cv) {
    // One pixel wider than the tube on both sides, hence 8.5 here; drawn after the tube, they cap
    // its ends.
    for (float x : {0.0f, 19.0f}) fill(cv, box(x, 2, x + 2, 19), [](float px, float y) { return tone(copperAt((y - 10.5f) / 8.5f, px, y), 1.1f); });
}

void flangesAlong(Canvas& cv) {
    for (float y : {0.0f, 19.0f}) fill(cv, box(2, y, 19, y + 2), [](float x, float py) { return tone(copperAt((x - 10.5f) / 8.5f, x, py), 1.1f); });
}

Canvas pipeAcross() {
    Canvas cv = cell();
    tubeAcross(cv, 0, 21);
    flangesAcross(cv);
    outline(cv);
    return cv;
}

Canvas pipeAlong() {
    Canvas cv = cell();
    tubeAlong(cv, 0, 21);
    flangesAlong(cv);
    outline(cv);
    return cv;
}

Canvas pipeJunction() {
    Canvas cv = cell();
    tubeAcross(cv, 0, 21);
    // The branch leads upward: its copper stops at 7, then its bore is cut down to 14 so that it
    // opens into the level one.
    fill(cv, box(3, 0, 18, 7), [](float x, float y) { return copperAt((x - 10.5f) / 7.5f, x, y); });
    fill(cv, box(7, 0, 14, 14), [](float x, float) { return tone(rgb(40, 22, 16), 0.8f + (x - 7) / 20); });
    flangesAcross(cv);
    fill(cv, box(2, 0, 19, 2), [](float x, float py) { return tone(copperAt((x - 10.5f) / 8.5f, x, py), 1.1f); });
    outline(cv);
    return cv;
}

// A loose gutter: a copper shelf across the middle with a back plate standing up at one
// side, so water falling on it runs off the other side.
Canvas gutter(bool lipOnLeft) {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 8, 1.3f, 0.35f);
    // Shelf and plate keep to the 7-pixel grid: the shelf fills the middle third of the cell, the
    // plate the upper left ninth.
    fill(cv, box(0, 7, 21, 14), [](float x, float y) { return copperAt((y - 10.5f) / 3.5f, x, y); });
    fill(cv, box(0, 6.6f, 21, 7.6f), tone(pal::copper, 1.35f));
    fill(cv, box(0, 13.2f, 21, 14), pal::copperDark);
    fill(cv, box(0, 0, 7, 7.2f), [](float x, float y) { return copperAt((x - 3.5f) / 3.5f, x, y); });
    fill(cv, box(0, 0, 7, 0.8f), tone(pal::copper, 1.35f));
    // Rivets on the shelf.
    for (float x : {3.5f, 10.5f, 17.5f}) fill(cv, circle(x, 10.5f, 0.8f), tone(pal::copper, 1.5f));
    outline(cv);
    return lipOnLeft ? cv : mirrored(cv);
}

Canvas stainedGlass() {
    Canvas cv = cell();
    // Lead lines over panes of coloured glass in a stone frame.
    const Rgba panes[] = {rgb(200, 36, 48, 215), rgb(40, 90, 220, 215), rgb(240, 196, 48, 215), rgb(48, 160, 80, 215)};
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            float u = F(x) + 0.5f - 10.5f, v = F(y) + 0.5f - 10.5f;
            // floor rounds downward on both sides of the centre, where a cast alone would merge
            // the two bands around 0 into one of double width.
            int a = static_cast<int>(std::floor((u + v) / 8.0f)), b = static_cast<int>(std::floor((u - v) / 8.0f));
            // The remainder is negative for negative sums in C++, so 4 is added and the remainder
            // taken again: a = -1, b = 0 gives -3, then 1.
            Rgba c = panes[static_cast<size_t>(((a * 3 + b * 5) % 4 + 4) % 4)];
            float glint = clamp01(1 - std::abs(u + v + 8) / 3) * 0.35f;
            c = mix(c, rgb(255, 255, 255, 230), glint);
            over(cv, x, y, c, 1);
        }
    for (int k = -3; k <= 3; ++k) {
        float o = F(k) * 8;
        // With o a multiple of 8 the lines run along u + v = o and u - v = o, the same borders
        // that divide the panes, so they cover the colour changes.
        fill(cv, capsule(10.5f - 12 + o, 10.5f + 12, 10.5f + 12 + o, 10.5f - 12, 0.6f), rgb(44, 46, 52));
        fill(cv, capsule(10.5f - 12 + o, 10.5f - 12, 10.5f + 12 + o, 10.5f + 12, 0.6f), rgb(44, 46, 52));
    }
    fill(cv, subtract(box(0, 0, 21, 21), box(2, 2, 19, 19)), [](float x, float y) { return tone(pal::wallBase, 1.2f - (x + y) / 50); });
    fill(cv, subtract(box(2, 2, 19, 19), box(2.8f, 2.8f, 18.2f, 18.2f)), rgb(44, 46, 52));
    return cv;
}

Canvas closedGate() {
    Canvas cv = cell();
    groundShadow(cv, 10.5f, 20, 10, 1.5f, 0.45f);
    // A portcullis: bars, two cross bars and spikes at the foot.
    for (int b = 0; b < 4; ++b) {
        // The bars stand at the same places as in openGateFrames, 3.5 plus 4.7 for each further
        // bar, so they do not jump when the gate moves.
        float x = 3.5f + F(b) * 4.7f;
        fill(cv, box(x - 1.1f, 0, x + 1.1f, 18.5f), [=](float px, float) { return tone(pal::iron, px < x ? 1.7f : 1.0f); });
        fill(cv, polygon({x - 1.1f, 18.5f, x + 1.1f, 18.5f, x, 20.8f}), pal::ironLight);
    }
    for (float y : {3.5f, 11.5f})
        fill(cv, box(0.5f, y, 20.5f, y + 2), [=](float, float py) { return tone(pal::iron, py < y + 1 ? 1.6f : 0.9f); });
    for (int b = 0; b < 4; ++b)
        for (float y : {4.5f, 12.5f}) fill(cv, circle(3.5f + F(b) * 4.7f, y, 0.7f), pal::ironLight);
    outline(cv, pal::ink, 0.6f);
    return cv;
}

// ---------------------------------------------------------------- fire and flames

std::vector<Canvas> fireFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 5; ++f) {
        Canvas cv = cell();
        float ph = F(f) * 0.9f;
        // The heights step out of phase: frame 0 has 12, 14.5 and 19, frame 1 has 13.5, 16 and 17.
        // The middle tongue is the tallest and painted last, in front.
        flame(cv, 5, 21, 8, 12 + F(f % 3) * 1.5f, 330, ph);
        flame(cv, 16, 21, 8, 13 + F((f + 1) % 3) * 1.5f, 331, ph + 0.4f);
        flame(cv, 10.5f, 21, 11, 17 + F((f + 2) % 3), 332, ph + 0.2f);
        out.push_back(cv);
    }
    return out;
}

std::vector<Canvas> lowerFlameFrames() {
    // The base of the jet out of the nozzle: it fills the cell's height to join the upper flame.
    std::vector<Canvas> out;
    for (int f = 0; f < 2; ++f) {
        Canvas cv = cell();
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                float px = F(x) + 0.5f, py = F(y) + 0.5f;
                // Half the jet's width, about 5 at the nozzle and 6.2 at the top, wavering by up
                // to 0.8. Adding 3 * f moves the sampling along the noise, so the two frames
                // differ.
                float half = 5.0f + (21 - py) * 0.06f + (valueNoise(py * 0.4f + F(f) * 3, 1, 340) - 0.5f) * 1.6f;
                float heat = 1.1f - std::abs(px - 10.5f) / half;
                heat += (valueNoise(px * 0.5f, py * 0.4f + F(f) * 2.7f, 341) - 0.5f) * 0.3f;
                if (py > 15) heat *= 1 + (py - 15) * 0.06f;
                Rgba c = fireColour(heat);
                if (c.a > 0) over(cv, x, y, c, 1);
            }
        out.push_back(cv);
    }
    return out;
}

std::vector<Canvas> upperFlameFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) {
        Canvas cv = cell();
        // The base lies half a pixel below the cell, so the flame is already burning in the bottom
        // row, where the lower part joins.
        flame(cv, 10.5f, 21.5f, 12.5f, 18.5f + F(f) * 1.0f, 350, F(f) * 0.8f, 1.1f);
        out.push_back(cv);
    }
    return out;
}

// ---------------------------------------------------------------- decorations

Canvas skull() {
    Canvas cv = cell();
    Rgba bone = rgb(226, 216, 190);
    fill(cv, capsule(3, 18, 18, 14, 1.1f), tone(bone, 0.85f));
    fill(cv, capsule(4, 13.5f, 17, 18.5f, 1.1f), tone(bone, 0.9f));
    // The knobs repeat the end points of the two bones above; change them together.
    for (auto [x, y] : {std::pair{3.0f, 18.0f}, {18.0f, 14.0f}, {4.0f, 13.5f}, {17.0f, 18.5f}}) fill(cv, circle(x, y, 1.6f), bone);
    fill(cv, unite(circle(10.5f, 9, 5.2f), roundBox(7.5f, 10, 13.5f, 15.5f, 1.5f)), [=](float x, float y) { return tone(bone, 1.15f - (x + y) / 60); });
    fill(cv, circle(8.6f, 9.5f, 1.5f), rgb(30, 22, 20));
    fill(cv, circle(12.4f, 9.5f, 1.5f), rgb(30, 22, 20));
    fill(cv, polygon({10.5f, 11.2f, 9.6f, 13, 11.4f, 13}), rgb(30, 22, 20));
    for (float x : {9.0f, 10.5f, 12.0f}) fill(cv, box(x - 0.3f, 14, x + 0.3f, 15.5f), rgb(90, 80, 70));
    outline(cv);
    return cv;
}

std::vector<Canvas> mushroomFrames() {
    std::vector<Canvas> out;
    for (int f = 0; f < 2; ++f) {
        Canvas cv = cell();
        float glow = f == 0 ? 0.6f : 1.0f;
        for (auto [x, h, r] : {std::tuple{6.0f, 7.0f, 3.6f}, {13.5f, 10.0f, 4.4f}, {17.5f, 5.0f, 2.4f}}) {
            fill(cv, circle(x, 20 - h, r * 2.2f), rgb(80, 255, 200, static_cast<int>(36 * glow)));
            fill(cv, capsule(x, 20, x, 20 - h, 0.9f), rgb(210, 220, 200));
            // The ellipse is cut half a pixel below its centre to leave a dome. C++17 does not let
            // a lambda capture structured bindings, so x and h are copied to cx and ch.
            fill(cv, intersect(ellipse(x, 20 - h, r, r * 0.75f), box(0, 0, 21, 20 - h + 0.5f)), [=, cx = x, ch = h](float px, float py) {
                return tone(mix(rgb(40, 160, 150), rgb(150, 255, 220), glow), 1.2f - (px - cx + py - 20 + ch) / 8);
            });
        }
        outline(cv);
        out.push_back(cv);
    }
    return out;
}

Canvas springMarker() {
    // Never drawn in play: the editor's mark for a spring that fills its cell with water.
    Canvas cv = cell();
    fill(cv, subtract(circle(10.5f, 10.5f, 8), circle(10.5f, 10.5f, 6.6f)), rgb(120, 190, 255, 200));
    fill(cv, unite(circle(10.5f, 12.2f, 3.4f), polygon({7.3f, 11.2f, 13.7f, 11.2f, 10.5f, 4.5f})), pal::water);
    fill(cv, circle(9.3f, 12.0f, 1.0f), rgb(220, 240, 255));
    return cv;
}

// ---------------------------------------------------------------- water tiles (7 x 7)

std::vector<Canvas> waterTiles() {
    const Rgba body = rgb(36, 112, 232, 150);
    const Rgba rim = rgb(150, 205, 255, 200);
    auto tile = [&](const Sdf& shape, const Sdf& edge) {
        Canvas cv(7, 7);
        fill(cv, shape, body);
        // A ring is negative outside the shape too, so it is intersected with the shape; a null
        // edge means no rim.
        if (edge) fill(cv, intersect(shape, edge), rim);
        return cv;
    };
    // The bright rim follows a free surface: the part of the shape within a pixel of its edge
    // that faces air.
    auto ring = [](Sdf s) { return Sdf([s](float x, float y) { return -(s(x, y) + 1.1f); }); };
    // Reaches a pixel beyond the tile so that no softened edge shows and neighbours join.
    Sdf full = box(-1, -1, 8, 8);
    // 1: a lone drop, falling.
    Canvas drop(7, 7);
    fill(drop, unite(circle(3.5f, 4.3f, 2.2f), polygon({1.5f, 3.6f, 5.5f, 3.6f, 3.5f, 0.6f})), rgb(60, 140, 240, 210));
    fill(drop, circle(2.8f, 3.8f, 0.6f), rgb(220, 240, 255));
    // 2: water all round: plain.
    Canvas whole = tile(full, nullptr);
    // 3: a drop come to rest on a floor: a puddle.
    Canvas puddle(7, 7);
    // The box ends at 8.5, below the tile, so the puddle rests on the floor without a lower edge;
    // the rim is kept to its top pixel.
    fill(puddle, roundBox(0.3f, 3.6f, 6.7f, 8.5f, 2.6f), body);
    fill(puddle, intersect(roundBox(0.3f, 3.6f, 6.7f, 8.5f, 2.6f), box(0, 0, 7, 4.6f)), rim);
    // 4: right end of a surface; 5: left end. Round at the outer top corner, a rim on top.
    Sdf right = roundBox(-6, 0, 7, 14, 3.2f);
    // Left side and bottom lie far outside the tile, so the ring marks the top and the right side
    // alone.
    Canvas rightEnd = tile(right, ring(right));
    Canvas leftEnd = mirrored(rightEnd);
    // 6 / 7: water above and on one side, air below and on the other: it clings to the wall.
    Sdf cling = roundBox(-6, -7, 7, 7, 3.2f);
    // Here the top and left are outside, which leaves the rim on the right and below.
    Canvas cling6 = tile(cling, ring(cling));
    Canvas cling7 = mirrored(cling6);
    // The place in this list is the tile number less 1.
    return {drop, whole, puddle, rightEnd, leftEnd, cling6, cling7};
}

}  // namespace

std::vector<Canvas> objectFrames(int id) {
    // Ids are the game's object types, and bd-art stops if a list's length differs from the game's
    // table, so a frame cannot be added here alone. An unknown id gives an empty list.
    switch (id) {
        case 0: return {cell()};
        case 1: return {wall()};
        case 2: return floorFrames();
        case 3: return filledBasketFrames();
        case 4: return {emptyBasket()};
        case 5: return ballFrames();
        // The mirror image of id 32, so both ways of walking stay in step.
        case 6: return {mirrored(heroRight(0, false)), mirrored(heroRight(1, false))};
        case 7: return {effortMark()};
        case 8: return {lock()};
        case 9: return {key()};
        case 10: return waterSourceFrames();
        case 11: return {rubble()};
        case 12: return {drain(false)};
        case 13: return {lever(35, false)};
        // The lever swings from -40 toward 35, where id 13 rests, with its lamp lit.
        case 14: return {lever(-40, true), lever(-8, true), lever(20, true)};
        case 15: return {flameNozzle()};
        case 16: return upperFlameFrames();
        case 17: return {torch()};
        case 18: return litTorchFrames();
        case 19: return {kegWith(3.5f, -1, 0)};
        case 20: return {kegWith(3.0f, 0, 0), kegWith(1.6f, 1, 0.25f), kegWith(0.3f, 2, 0.6f)};
        case 21: return explosionFrames();
        case 22: return {crackedWall()};
        case 23: return {skull()};
        case 24: return mushroomFrames();
        case 25: return waterTiles();
        case 26: return keyTurningFrames();
        case 27: return lowerFlameFrames();
        case 28: return {doorway(0, 0)};
        // The last frame is one pixel short of 14, at which doorway draws no door.
        case 29: return {doorway(4, 0.1f), doorway(9, 0.2f), doorway(13, 0.3f)};
        case 30: return exitFrames();
        case 31: return ballDroppingFrames();
        case 32: return {heroRight(0, false), heroRight(1, false)};
        case 33: return fireFrames();
        case 34: return {mirrored(heroRight(1, true))};
        case 35: return {heroRight(1, true)};
        case 36: return {stalagmite()};
        case 37: return {column()};
        case 38: return {mossyWall()};
        case 39: return {plug()};
        case 40: return {drain(true)};
        case 41: return {gutter(true)};
        case 42: return {gutter(false)};
        case 43: return {pipeAcross()};
        case 44: return {pipeAlong()};
        case 45: return {pipeJunction()};
        case 46: return {springMarker()};
        case 47: return {crateBody(220)};
        case 48: return burningCrateFrames();
        case 49: return {mine()};
        case 50: return lavaFrames();
        case 51: return {closedGate()};
        case 52: return {heavyBlock()};
        case 53: return {pressurePlate()};
        case 54: return {bombWith(4.5f, -1, 0)};
        case 55: {
            std::vector<Canvas> out;
            // The fuse runs from 4.2 down to 0.2; the shell starts to redden in frame 4 at 0.3 and
            // reaches 0.6 in frame 5.
            for (int f = 0; f < 6; ++f) out.push_back(bombWith(4.2f - F(f) * 0.8f, f, f >= 4 ? 0.3f * F(f - 3) : 0));
            return out;
        }
        case 56: return {railing()};
        case 57: return {ironWeight()};
        case 58: return {stainedGlass()};
        case 59: return {shatteredGlass()};
        case 60: return openGateFrames();
        case 61: return {runeBlock()};
        case 62: return {mud()};
        default: return {};
    }
}

std::vector<Canvas> bannerGlyphs(Font& font) {
    // One strip holds the word across the three label glyphs; every glyph has the same band
    // behind it so that they join into one plate. The band is solid: see-through, it let the
    // objects under it show as dark smudges between the word and the number.
    auto band = [](Canvas& cv, int x0) {
        // Rows 2 to 18 are filled; two rows above and two below stay clear. The gold lines are the
        // first and last of the filled rows.
        for (int y = 2; y <= 18; ++y)
            for (int x = 0; x < cv.w; ++x) {
                Rgba c = rgb(22, 16, 26);
                if (y == 2 || y == 18) c = pal::goldDark;
                if (y == 3 || y == 17) c = rgb(40, 28, 30);
                over(cv, x, y, c, 1);
            }
        (void)x0;
    };
    // Three cells wide: the word is drawn whole and cut afterwards, so letters may cross a cell
    // border.
    Canvas strip(63, 21);
    band(strip, 0);
    // A rounded cap at the plate's left end.
    erase(strip, subtract(box(0, 0, 4, 21), roundBox(0, 2, 12, 19, 4)));
    drawLabel(strip, font, "LEVEL", 14, 34, 15.5f, pal::gold, Align::Centre, rgb(16, 10, 12), 1);
    std::vector<Canvas> glyphs;
    // Digits go in first so that a glyph's index is the digit itself; the label pieces follow as
    // 10, 11 and 12, left to right.
    for (int d = 0; d <= 9; ++d) {
        Canvas g = cell();
        band(g, 0);
        drawLabel(g, font, std::string(1, static_cast<char>('0' + d)), 17, 10.5f, 16.5f, rgb(255, 236, 170), Align::Centre,
                  rgb(16, 10, 12), 1);
        glyphs.push_back(g);
    }
    for (int k = 0; k < 3; ++k) {
        Canvas g = cell();
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) g.at(x, y) = strip.at(k * kCell + x, y);
        glyphs.push_back(g);
    }
    return glyphs;
}

}  // namespace art
