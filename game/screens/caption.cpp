// What is written over a level in play for a while: its title under the banner, its note (the
// first three levels' with the controls they teach), and a line told to the player about his files.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/settings.h"
#include "gfx/compose.h"

namespace bd::screens {

namespace {

// The title's plate under the banner on row `row` (above it at the foot of the picture); w 0
// when the level has no title.
Rect titlePlateAt(const Game& game, const Screens& s, int32_t row) {
    const char* title = titleOf(s, game.progress.level);
    if (title[0] == '\0') return Rect{0, 0, 0, 0};
    const int32_t w = textWidth(kFontBold, title) + 16;
    const int32_t bannerY = 239 - row * s.bannerGlyphH - game.camera.camY;  // the banner's bottom row
    int32_t y = bannerY + 3;
    if (y + 16 > 238) y = bannerY - 40;
    return Rect{160 - w / 2, y, w, 16};
}

// Whether anything of the map but bare floor and plain wall lies under the rectangle.
bool coversAnObject(const Game& game, const Rect& r) {
    const World& w = game.world;
    for (int32_t x = 0; x < w.mapWidth; ++x)
        for (int32_t y = 0; y < w.mapHeight; ++y) {
            const int ground = w.map[mapIndex(x, y, kGround)], middle = w.map[mapIndex(x, y, kMiddle)];
            const bool bare = (ground == Empty || ground == Floor) && (middle == Empty || middle == Wall) &&
                              w.map[mapIndex(x, y, kTop)] == Empty;
            if (!bare && overlaps(cellRect(game, x, y), r)) return true;
        }
    return false;
}

// The first levels teach the controls as they become useful, in the player's own way of playing:
// level 0 walking and undo (its box can jam the way), level 1 restart, level 2 redo. Empty for
// every other level.
void keyLine(const Screens& s, int32_t level, char* out, size_t size) {
    out[0] = '\0';
    if (level < 0 || level > 2) return;
    if (s.byTouch) {
        static const char* const kTouch[3] = {
            "The pad walks and pushes. Tap the picture for the menu: Undo takes a move back; levels, a hint.",
            "In the menu, Restart starts the level again.",
            "Undo takes back one move at each tap, as many as you like.",
        };
        std::snprintf(out, size, "%s", kTouch[level]);
        return;
    }
    if (s.settings == nullptr) return;
    char one[40], two[40];
    if (level == 0) {
        const Settings& st = *s.settings;
        keysOf(s, ActUndo, one, sizeof one);
        keysOf(s, ActHelp, two, sizeof two);
        const bool arrows = st.keys[ActWalkUp][0] == 38 && st.keys[ActWalkLeft][0] == 37;
        const bool wasd = st.keys[ActWalkUp][1] == 'W' && st.keys[ActWalkLeft][1] == 'A';
        std::snprintf(out, size, "Keys: %s walk and push, %s undoes a move, %s shows every key.",
                      arrows ? (wasd ? "the arrows or WASD" : "the arrows") : "your walking keys", one, two);
    } else if (level == 1) {
        keysOf(s, ActRestart, one, sizeof one);
        std::snprintf(out, size, "Keys: %s starts the level again.", one);
    } else {
        keysOf(s, ActUndo, one, sizeof one);
        keysOf(s, ActRedo, two, sizeof two);
        std::snprintf(out, size, "Keys: %s undoes as many moves as you like, %s redoes them.", one, two);
    }
}

}  // namespace

void placeBanner(const Game& game, Screens& s, const SpriteBank& bank) {
    // The glyphs are drawn on a grid of their own size (a map cell's, in our art).
    const Sprite& glyph = bank.glyphs[0];
    const int32_t gw = glyph.width > 0 ? glyph.width : 21, gh = glyph.height > 0 ? glyph.height : 21;
    s.bannerGlyphH = gh;
    const int32_t own = bannerRowOf(game), h = game.world.mapHeight * 21 / gh;
    const int32_t gx = bannerColumnOf(game), count = bannerGlyphsOf(game);
    // Its own row first, then the rows nearest to it, below before above (row 0 is the bottom).
    for (int32_t k = 0; k <= 2 * h; ++k) {
        const int32_t row = own + (k % 2 == 0 ? -(k / 2) : (k + 1) / 2);  // own, own - 1, own + 1, ...
        if (row < 0 || row >= h) continue;
        const Rect glyphs{gx * gw + game.camera.camX, kScreenH - row * gh - game.camera.camY - gh, count * gw, gh};
        const Rect plate = titlePlateAt(game, s, row);
        if (!coversAnObject(game, glyphs) && (plate.w == 0 || !coversAnObject(game, plate))) {
            s.bannerRow = row;
            return;
        }
    }
    s.bannerRow = -1;  // nowhere free: the note names the level
}

void drawTitlePlate(const Game& game, const Screens& s, const Ink& ink) {
    if (s.bannerRow < 0) return;
    const Rect p = titlePlateAt(game, s, s.bannerRow);
    if (p.w == 0) return;
    const char* title = titleOf(s, game.progress.level);
    const int32_t x = p.x, y = p.y, w = p.w;
    fillRect(ink, x, y, w, 16, colour::slab, 230);
    fillRect(ink, x, y, w, 1, colour::goldDark);
    fillRect(ink, x, y + 15, w, 1, colour::goldDark);
    drawTextAligned(ink, kFontBold, 160, y + 12, title, colour::pale, Align::Centre);
}

Rect drawCaption(const Game& game, const Screens& s, const Ink& ink) {
    const int32_t level = game.progress.level;
    const char* title = titleOf(s, level);
    const char* note = s.texts != nullptr ? s.texts->note[level] : "";
    char head[96];
    std::snprintf(head, sizeof head, "Level %d%s%s", static_cast<int>(level), title[0] ? "  \x06  " : "", title);
    char keys[240] = "";
    keyLine(s, level, keys, sizeof keys);
    int32_t starts[8], lengths[8], keyStarts[3], keyLengths[3];
    const int32_t lines = wrapText(kFontSmall, note, 288, starts, lengths, 8);
    const int32_t keyLines = keys[0] ? wrapText(kFontSmall, keys, 288, keyStarts, keyLengths, 3) : 0;
    const int32_t h = 22 + (lines + keyLines) * 11 + 10;
    // Away from the hero: the bottom unless he stands there.
    Rect r{8, 240 - h - 6, 304, h};
    if (coversWhatMatters(game, ink, r)) r.y = 6;
    int32_t alpha = 235;
    if (s.captionFrames < 10 && !reducedMotion(s)) alpha = 235 * s.captionFrames / 10;  // fades out
    drawPlate(ink, r.x, r.y, r.w, r.h, alpha);
    drawText(ink, kFontBold, r.x + 8, r.y + 15, head, colour::gold);
    int32_t y = r.y + 28;
    for (int32_t i = 0; i < lines; ++i, y += 11)
        drawText(ink, kFontSmall, r.x + 8, y, note + starts[i], colour::parchment, 0, lengths[i]);
    for (int32_t i = 0; i < keyLines; ++i, y += 11)
        drawText(ink, kFontSmall, r.x + 8, y, keys + keyStarts[i], colour::pale, 0, keyLengths[i]);
    char hint[64];
    if (s.byTouch) std::snprintf(hint, sizeof hint, "a tap or a button: close");
    else std::snprintf(hint, sizeof hint, "any key: close   %s: show again", firstKey(s, ActInfo, "I"));
    drawTextAligned(ink, kFontSmall, r.x + r.w - 8, r.y + r.h - 5, hint, colour::dim, Align::Right, 0);
    return r;
}

// A line told to the player (a file of his that could not be read or written), near the top
// for a few seconds: below the status strip's top corners, and below the note when the note is
// up there too.
void drawTold(GameData& data, const Screens& s, const Ink& ink, const Rect& caption) {
    if (data.toldFrames <= 0) return;
    --data.toldFrames;
    int32_t starts[3], lengths[3];
    const int32_t lines = wrapText(kFontSmall, data.toldLine, 288, starts, lengths, 3);
    const int32_t h = 8 + lines * 11;
    int32_t y = 18;
    if (caption.h > 0 && caption.y < 120) y = caption.y + caption.h + 4;
    int32_t alpha = 235;
    if (data.toldFrames < 10 && !reducedMotion(s)) alpha = 235 * data.toldFrames / 10;  // fades out
    drawPlate(ink, 8, y, 304, h, alpha);
    for (int32_t i = 0; i < lines; ++i)
        drawText(ink, kFontSmall, 16, y + 13 + i * 11, data.toldLine + starts[i], colour::pale, 0, lengths[i]);
}

}  // namespace bd::screens
