/*
 * Composes each full-screen image on one canvas from back to front: background bands first, then
 * scenery, then enlarged object sprites, and the text last or over areas already painted. The
 * order of the calls decides what covers what, so moving one can hide another. Shapes are distance
 * functions that can be united, subtracted or intersected before `fill` colours them. Positions
 * are fixed pixel numbers for a 240 by 320 canvas, and changing that size means moving nearly
 * everything. The fonts must have been opened by the caller.
 */
#include "data/art/pictures.h"

#include <cmath>
#include <string>
#include <vector>

#include "data/art/kit.h"
#include "data/art/sprites.h"

namespace art {

namespace {

constexpr int kW = 240, kH = 320;

// A vertical gradient in flat bands: every row of a band is one colour.
void bands(Canvas& cv, int y0, int y1, Rgba top, Rgba bottom, int count) {
    for (int y = y0; y < y1; ++y) {
        // Integer division puts each row in a band: with 300 rows and 20 bands, rows 0 to 14 fall
        // in band 0 and row 15 starts band 1. The last band is `count - 1`, so dividing by that
        // below reaches `bottom` exactly; `count` must be at least 2.
        int band = (y - y0) * count / (y1 - y0);
        Rgba c = mix(top, bottom, F(band) / F(count - 1));
        c.a = 1;
        for (int x = 0; x < cv.w; ++x) cv.at(x, y) = c;
    }
}

// Concentric rings of warm light: each ring is an even tint, so it packs well.
void halo(Canvas& cv, float cx, float cy, float r, Rgba colour, int rings) {
    // The discs shrink and lie on top of each other, so a translucent colour builds up towards the
    // centre. With r 64 and 4 rings the radii are 64, 48, 32 and 16, and a point 20 pixels out is
    // tinted three times. An opaque colour would show no rings.
    for (int k = 0; k < rings; ++k) fill(cv, circle(cx, cy, r * F(rings - k) / F(rings)), colour);
}

// An object sprite, k times larger, with its top-left corner at (x, y).
void sprite(Canvas& cv, int id, int frame, int k, int x, int y) {
    // `frame` is not checked here and must exist for that type. A 21-pixel sprite covers 63 pixels
    // at k = 3 and 42 at k = 2, which is what the positions below are worked out from.
    std::vector<Canvas> frames = objectFrames(id);
    blit(cv, scaled(frames[static_cast<size_t>(frame)], k), x, y);
}

// Big blocks of dressed stone, each one flat colour with a lit top edge.
void bigMasonry(Canvas& cv, const Sdf& where, Rgba base, int blockW, int blockH, int seed) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            // The shape is sampled at the pixel's centre, and a positive distance means outside.
            // Pixels are either set or left alone, so the edge is hard.
            float d = where(F(x) + 0.5f, F(y) + 0.5f);
            if (d > 0) continue;
            // Courses are counted from the canvas corner, not from the shape, and odd ones shift
            // by half a block. With blocks of 28 by 16, pixel (20, 210) is in row 13, shifted by
            // 14, which gives column 1, bx 6 and by 2: plain stone face.
            int row = y / blockH;
            int off = (row & 1) ? blockW / 2 : 0;
            int col = (x + off) / blockW;
            int bx = (x + off) % blockW, by = y % blockH;
            // The hash depends on the block and not the pixel, so a whole block shares one tone
            // between 0.88 and 1.12. Mortar is tested first and so runs unbroken through the lit
            // and shaded edges.
            Rgba c = tone(base, 0.88f + 0.24f * hash01(col, row, seed));
            if (bx == 0 || by == 0) c = tone(pal::mortar, 0.9f);
            else if (by == 1) c = tone(c, 1.18f);
            else if (by == blockH - 1) c = tone(c, 0.72f);
            c.a = 1;
            cv.at(x, y) = c;
        }
}

void torchOnWall(Canvas& cv, float x, float y, int seed) {
    halo(cv, x, y - 8, 64, rgb(255, 150, 50, 14), 4);
    // Bracket and stick.
    fill(cv, polygon({x - 7, y + 14, x + 7, y + 14, x + 3, y + 20, x - 3, y + 20}), pal::iron);
    fill(cv, box(x - 2.5f, y - 2, x + 2.5f, y + 16), pal::wood);
    fill(cv, box(x - 2.5f, y - 2, x - 0.5f, y + 16), tone(pal::wood, 1.25f));
    fill(cv, roundBox(x - 5, y - 7, x + 5, y + 1, 2), rgb(70, 46, 32));
    // The flame is drawn on a small canvas of its own and then placed. Its base at (20, 44) lands
    // on (x, y - 2), the top of the stick, so the two offsets in the blit must follow any change
    // to that base.
    Canvas f(40, 50);
    flame(f, 20, 44, 14, 34, seed, 0.3f);
    blit(cv, f, static_cast<int>(x) - 20, static_cast<int>(y) - 46);
}

void panelFrame(Canvas& cv) {
    fill(cv, subtract(box(5, 5, 235, 315), box(7, 7, 233, 313)), pal::goldDark);
    fill(cv, subtract(box(9, 9, 231, 311), box(10, 10, 230, 310)), tone(pal::goldDark, 0.8f));
    for (float cx : {8.0f, 232.0f})
        for (float cy : {8.0f, 312.0f}) {
            fill(cv, polygon({cx, cy - 5, cx + 5, cy, cx, cy + 5, cx - 5, cy}), pal::gold);
            fill(cv, circle(cx, cy, 1.3f), rgb(90, 60, 20));
        }
}

// Steps down from `largest` one size at a time until the text fits. It stops at 8 even if the text
// is still too wide, and a `largest` of 8 or less comes back unchanged.
int fittingSize(Font& font, const std::string& text, int largest, float width) {
    int size = largest;
    while (size > 8 && font.measure(text, size) > width) --size;
    return size;
}

void keyCap(Canvas& cv, Fonts& fonts, float x, float y, float w, const std::string& label) {
    // Three layers give the cap its depth: a shadow 2 pixels lower, the side, and a lighter top
    // that ends 4 pixels above the side's lower edge. With the shadow a cap is 18 pixels tall.
    fill(cv, roundBox(x, y + 2, x + w, y + 18, 3), rgb(16, 12, 18));
    fill(cv, roundBox(x, y, x + w, y + 16, 3), rgb(92, 84, 100));
    fill(cv, roundBox(x + 1.5f, y + 1, x + w - 1.5f, y + 12, 2.5f), rgb(120, 112, 128));
    if (!label.empty()) drawLabel(cv, fonts.sansBold, label, 10, x + w / 2, y + 10.5f, rgb(248, 244, 236), Align::Centre, rgb(40, 34, 44), 0);
}

void arrowCap(Canvas& cv, Fonts& fonts, float x, float y, int dir) {
    keyCap(cv, fonts, x, y, 16, "");
    float cx = x + 8, cy = y + 6.5f;
    const float dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};  // left, right, down, up
    float ax = dx[dir], ay = dy[dir];
    // The tip lies 4 pixels along the direction and the two base corners 3 pixels behind the
    // centre, 3.5 to either side. Swapping ax and ay gives the sideways step: for left (-1, 0) the
    // corners are (cx + 3, cy - 3.5) and (cx + 3, cy + 3.5).
    fill(cv, polygon({cx + ax * 4, cy + ay * 4, cx - ax * 3 + ay * 3.5f, cy - ay * 3 + ax * 3.5f, cx - ax * 3 - ay * 3.5f,
                      cy - ay * 3 - ax * 3.5f}),
         rgb(248, 244, 236));
}

}  // namespace

Canvas titlePicture(Fonts& fonts) {
    Canvas cv(kW, kH);
    bands(cv, 0, 300, rgb(14, 10, 22), rgb(50, 32, 26), 20);
    // Stalactites along the cave roof.
    for (int k = 0; k < 9; ++k) {
        float x = 8 + F(k) * 28 + hash01(k, 1, 5) * 10, len = 14 + hash01(k, 2, 5) * 26, half = 5 + hash01(k, 3, 5) * 6;
        fill(cv, polygon({x - half, 0, x + half, 0, x + 1, len}), rgb(8, 6, 12));
    }
    // The floor of the hall.
    fill(cv, box(0, 300, 240, 320), rgb(40, 32, 28));
    for (float x = 0; x < 240; x += 30) fill(cv, box(x, 300, x + 1, 320), rgb(26, 20, 18));
    fill(cv, box(0, 300, 240, 301), rgb(70, 56, 46));
    torchOnWall(cv, 30, 206, 11);
    torchOnWall(cv, 210, 206, 12);
    // The barrow's door: a great arch over stairs going down.
    Sdf outer = unite(box(50, 196, 190, 300), circle(120, 196, 70));
    Sdf opening = unite(box(82, 200, 158, 300), circle(120, 200, 38));
    bigMasonry(cv, subtract(outer, opening), rgb(118, 108, 100), 28, 16, 31);
    fill(cv, opening, rgb(8, 6, 12));
    // Steps climb 9 pixels each, from y = 291 to y = 246, and darken from full tone to 0.25 as
    // they recede. Intersecting with `opening` keeps them inside the door.
    for (int s = 0; s < 6; ++s) {
        float y = 300 - F(s + 1) * 9;
        Rgba step = tone(rgb(96, 72, 50), 1.0f - F(s) * 0.15f);
        fill(cv, intersect(opening, box(0, y, 240, y + 9)), tone(step, 0.7f));
        fill(cv, intersect(opening, box(0, y, 240, y + 2)), step);
    }
    fill(cv, polygon({108, 126, 132, 126, 128, 142, 112, 142}), rgb(150, 140, 128));  // keystone
    fill(cv, polygon({108, 126, 132, 126, 131, 129, 109, 129}), rgb(190, 180, 166));
    sprite(cv, 32, 0, 3, 88, 240);
    sprite(cv, 5, 0, 2, 184, 262);
    sprite(cv, 4, 0, 2, 12, 262);
    // The name, as large as fits.
    int size = fittingSize(fonts.serifBold, "Barrowdeep", 40, 220);
    drawLabel(cv, fonts.serifBold, "Barrowdeep", size, 120, 68, pal::gold, Align::Centre, rgb(30, 14, 8), 2, 3);
    drawLabel(cv, fonts.sans, "a puzzle beneath the hills", 12, 120, 90, rgb(220, 200, 170), Align::Centre, rgb(14, 10, 22), 1);
    drawLabel(cv, fonts.sansBold, "Press an arrow key", 11, 120, 315, rgb(250, 230, 170), Align::Centre, rgb(20, 14, 12), 1);
    return cv;
}

Canvas controlsPicture(Fonts& fonts) {
    Canvas cv(kW, kH);
    bands(cv, 0, kH, rgb(30, 24, 34), rgb(20, 16, 22), 8);
    panelFrame(cv);
    drawLabel(cv, fonts.serifBold, "Controls", 22, 120, 38, pal::gold, Align::Centre, rgb(30, 14, 8), 1, 2);
    fill(cv, box(60, 46, 180, 47), pal::goldDark);
    struct Row {
        std::vector<std::string> keys;
        const char* what;
    };
    const Rgba text = rgb(236, 226, 206);
    float y = 54;
    // The arrows first, drawn as four caps.
    arrowCap(cv, fonts, 18, y, 0);
    // The caps read left, up, down, right, which is not the order of the direction numbers.
    arrowCap(cv, fonts, 36, y, 3);
    arrowCap(cv, fonts, 54, y, 2);
    arrowCap(cv, fonts, 72, y, 1);
    drawLabel(cv, fonts.sans, "Walk and push", 12, 118, y + 12, text, Align::Left, rgb(10, 8, 12), 0);
    // What a new player needs first; the help screen (F1) has every key as it is bound.
    const Row rows[] = {
        {{"Enter", "Space"}, "Go on"},    {{"U", "Z"}, "Undo a move"},    {{"Y"}, "Redo"},
        {{"R", "Bksp"}, "Restart level"}, {{"H"}, "Hint"},                {{"L"}, "Level list"},
        {{"F1", "?"}, "Every key"},       {{"Esc"}, "Back, pause, quit"}, {{"Click"}, "Menu"},
    };
    for (const Row& r : rows) {
        // Rows are 19 pixels apart, one more than a cap's height. The ninth starts at 225 and ends
        // at 243, just above the goal line at 253; a tenth would run across it.
        y += 19;
        float x = 18;
        for (const std::string& k : r.keys) {
            // Single letters get the minimum of 18 pixels, longer labels 5 pixels of room on
            // either side. A row's caps must end before x = 118, where its text starts.
            float w = std::max(18.0f, fonts.sansBold.measure(k, 10) + 10);
            keyCap(cv, fonts, x, y, w, k);
            x += w + 4;
        }
        drawLabel(cv, fonts.sans, r.what, 12, 118, y + 12, text, Align::Left, rgb(10, 8, 12), 0);
    }
    // The goal, told with the game's own pictures; its words stay inside the gold frame.
    const float goal = 253;
    fill(cv, box(30, goal, 210, goal + 1), tone(pal::goldDark, 0.8f));
    sprite(cv, 5, 0, 2, 20, static_cast<int>(goal) + 2);
    fill(cv, polygon({66, goal + 18, 74, goal + 23, 66, goal + 28}), pal::gold);
    sprite(cv, 4, 0, 2, 78, static_cast<int>(goal) + 2);
    fill(cv, polygon({124, goal + 18, 132, goal + 23, 124, goal + 28}), pal::gold);
    sprite(cv, 30, 1, 2, 136, static_cast<int>(goal) + 2);
    // Each caption is centred under its 42-pixel sprite: 20 + 21 = 41, 78 + 21 = 99 and 136 + 21 =
    // 157.
    drawLabel(cv, fonts.sans, "every ball", 9, 41, goal + 53, text, Align::Centre, rgb(10, 8, 12), 0);
    drawLabel(cv, fonts.sans, "in a basket", 9, 99, goal + 53, text, Align::Centre, rgb(10, 8, 12), 0);
    drawLabel(cv, fonts.sans, "then out!", 9, 157, goal + 53, text, Align::Centre, rgb(10, 8, 12), 0);
    sprite(cv, 32, 0, 2, 184, static_cast<int>(goal) + 2);
    return cv;
}

Canvas endPicture(Fonts& fonts) {
    Canvas cv(kW, kH);
    bands(cv, 0, 250, rgb(18, 14, 30), rgb(96, 62, 30), 16);
    // Light falling from a crack far above.
    for (int k = 0; k < 3; ++k) {
        float x = 96 + F(k) * 22;
        // The beams start apart at the top but overlap lower down, where k = 0 spans 106 to 156
        // and k = 2 spans 90 to 160. Their faint tints add up there, so the middle is brightest.
        fill(cv, polygon({x, 0, x + 14, 0, x + 60 - F(k) * 20, 250, x + 10 - F(k) * 30, 250}), rgb(255, 220, 150, 22));
    }
    fill(cv, box(0, 250, 240, 320), rgb(44, 34, 28));
    fill(cv, box(0, 250, 240, 251), rgb(86, 68, 52));
    // A heap of gold and an open chest.
    halo(cv, 150, 236, 70, rgb(255, 200, 80, 16), 4);
    fill(cv, polygon({84, 262, 120, 214, 150, 204, 186, 220, 224, 262}), rgb(214, 164, 44));
    fill(cv, polygon({110, 226, 150, 204, 170, 210, 128, 232}), rgb(246, 206, 84));
    for (int k = 0; k < 14; ++k) {
        float x = 100 + hash01(k, 1, 9) * 110, y = 226 + hash01(k, 2, 9) * 30;
        fill(cv, subtract(circle(x, y, 3), circle(x, y, 2)), rgb(150, 100, 24));
    }
    fill(cv, box(132, 196, 184, 228), rgb(110, 62, 32));          // chest body
    fill(cv, box(132, 196, 184, 200), rgb(150, 90, 46));
    fill(cv, polygon({132, 196, 184, 196, 178, 172, 138, 172}), rgb(76, 42, 24));  // lid, thrown back
    fill(cv, box(132, 208, 184, 212), pal::goldDark);
    fill(cv, box(154, 204, 162, 216), pal::gold);
    fill(cv, box(136, 190, 180, 196), rgb(255, 214, 90));        // gold glinting inside
    // Each sparkle is two thin crossed diamonds with arms of length r. They come after the chest
    // and heap so that they shine on top of both.
    for (auto [x, y, r] : {std::tuple{120.0f, 214.0f, 6.0f}, {196.0f, 206.0f, 5.0f}, {160.0f, 186.0f, 7.0f}, {104.0f, 244.0f, 4.0f}}) {
        fill(cv, polygon({x, y - r, x + r * 0.25f, y, x, y + r, x - r * 0.25f, y}), rgb(255, 252, 220));
        fill(cv, polygon({x - r, y, x, y - r * 0.25f, x + r, y, x, y + r * 0.25f}), rgb(255, 252, 220));
    }
    sprite(cv, 32, 0, 3, 30, 196);
    int size = fittingSize(fonts.serifBold, "The End", 40, 220);
    drawLabel(cv, fonts.serifBold, "The End", size, 120, 64, pal::gold, Align::Centre, rgb(30, 14, 8), 2, 3);
    drawLabel(cv, fonts.sans, "You have found the heart", 13, 120, 96, rgb(236, 224, 200), Align::Centre, rgb(14, 10, 22), 1);
    drawLabel(cv, fonts.sans, "of the barrow.", 13, 120, 114, rgb(236, 224, 200), Align::Centre, rgb(14, 10, 22), 1);
    drawLabel(cv, fonts.sansBold, "Thank you for playing", 12, 120, 296, rgb(250, 230, 170), Align::Centre, rgb(20, 14, 12), 1);
    return cv;
}

}  // namespace art
