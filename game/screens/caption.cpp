// What is written over a level in play for a while: its title under the banner, its note (the
// first three levels' with the controls they teach), and a line told to the player about his files.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/language.h"
#include "game/settings.h"
#include "gfx/compose.h"

namespace bd::screens {

namespace {

// The title's plate under the banner on row `row` (above it at the foot of the picture); w 0
// when the level has no title.
Rect titlePlateAt(const Game& game, const Screens& s, int32_t row) {
    const char* title = titleOf(s, game.progress.level);
    if (title[0] == '\0') return Rect{0, 0, 0, 0};
    const int32_t w = textWidth(faceBold(), title) + 16;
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
    drawTextAligned(ink, faceBold(), 160, y + 12, title, colour::pale, Align::Centre);
}

void noteHead(const Game& game, const Screens& s, char* out, size_t room) {
    const int32_t level = game.progress.level;
    const char* title = titleOf(s, level);
    char number[32];
    std::snprintf(number, sizeof number, tr("Level %d"), static_cast<int>(level));
    std::snprintf(out, room, "%s%s%s", number, title[0] ? "  \x06  " : "", title);
}

void noteKeys(const Game& game, const Screens& s, char* out, size_t size) {
    // The first three levels teach the keys as they become useful, in the player's own way of
    // playing: walking and undo, then restart, then undoing many moves and redo.
    const int32_t level = game.progress.level;
    out[0] = '\0';
    if (level < 0 || level > 2) return;
    if (s.byTouch) {
        static const char* const kTouch[3] = {
            tx("The pad walks and pushes. Tap the picture for the menu: Undo takes a move back; levels, a hint."),
            tx("In the menu, Restart starts the level again."),
            tx("Undo takes back one move at each tap, as many as you like."),
        };
        std::snprintf(out, size, "%s", tr(kTouch[level]));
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
        // TRANSLATORS: the first %s is "the arrows", "the arrows or WASD" or "your walking keys".
        std::snprintf(out, size, tr("Keys: %s walk and push, %s undoes a move, %s shows every key."),
                      arrows ? (wasd ? tr("the arrows or WASD") : tr("the arrows")) : tr("your walking keys"), one, two);
    } else if (level == 1) {
        keysOf(s, ActRestart, one, sizeof one);
        std::snprintf(out, size, tr("Keys: %s starts the level again."), one);
    } else {
        keysOf(s, ActUndo, one, sizeof one);
        keysOf(s, ActRedo, two, sizeof two);
        std::snprintf(out, size, tr("Keys: %s undoes as many moves as you like, %s redoes them."), one, two);
    }
}

Rect drawCaption(const Game& game, const Screens& s, const Ink& ink) {
    const int32_t level = game.progress.level;
    const char* title = titleOf(s, level);
    const char* note = s.texts != nullptr ? s.texts->note[level] : "";
    char head[96], keys[240], number[32];
    std::snprintf(number, sizeof number, tr("Level %d"), static_cast<int>(level));
    noteHead(game, s, head, sizeof head);
    noteKeys(game, s, keys, sizeof keys);
    int32_t starts[12], lengths[12], keyStarts[4], keyLengths[4];
    const int32_t lines = wrapText(faceSmall(), note, 288, starts, lengths, 12);
    const int32_t keyLines = keys[0] ? wrapText(faceSmall(), keys, 288, keyStarts, keyLengths, 4) : 0;
    // The heading, the lines, and the foot's line, spaced for the text size in effect.
    const int large = largeText();
    const int32_t lh = faceSmall().lineHeight + 1, headBase = large ? 20 : 15, firstBase = large ? 38 : 28;
    // A heading too wide for the plate puts the title on a line of its own.
    const bool twoHeads = textWidth(faceBold(), head) > 288;
    const int32_t headLh = faceBold().lineHeight + 1, more = twoHeads ? headLh : 0;
    const int32_t h = firstBase - 6 + more + (lines + keyLines) * lh + (large ? 16 : 10);
    // Away from the hero: the bottom unless he stands there.
    Rect r{8, 240 - h - 6, 304, h};
    if (coversWhatMatters(game, ink, r)) r.y = 6;
    int32_t alpha = 235;
    if (s.captionFrames < 10 && !reducedMotion(s)) alpha = 235 * s.captionFrames / 10;  // fades out
    drawPlate(ink, r.x, r.y, r.w, r.h, alpha);
    if (twoHeads) {
        drawText(ink, faceBold(), r.x + 8, r.y + headBase, number, colour::gold);
        drawText(ink, faceBold(), r.x + 8, r.y + headBase + headLh, title, colour::gold);
    } else {
        drawText(ink, faceBold(), r.x + 8, r.y + headBase, head, colour::gold);
    }
    int32_t y = r.y + firstBase + more;
    for (int32_t i = 0; i < lines; ++i, y += lh)
        drawText(ink, faceSmall(), r.x + 8, y, note + starts[i], colour::parchment, 0, lengths[i]);
    for (int32_t i = 0; i < keyLines; ++i, y += lh)
        drawText(ink, faceSmall(), r.x + 8, y, keys + keyStarts[i], colour::pale, 0, keyLengths[i]);
    char hint[64];
    if (s.byTouch) std::snprintf(hint, sizeof hint, "%s", tr("a tap or a button: close"));
    else std::snprintf(hint, sizeof hint, tr("any key: close   %s: show again"), firstKey(s, ActInfo, "I"));
    drawTextAligned(ink, faceSmall(), r.x + r.w - 8, r.y + r.h - (large ? 6 : 5), hint, colour::dim, Align::Right, 0);
    return r;
}

// A line told to the player (a file of his that could not be read or written), near the top
// for a few seconds: below the status strip's top corners, and below the note when the note is
// up there too.
void drawTold(GameData& data, const Screens& s, const Ink& ink, const Rect& caption, bool besideMenu) {
    if (data.toldFrames <= 0) return;
    --data.toldFrames;
    // Across the picture; beside the touch menu, in the column right of its buttons (x 228 on).
    const int32_t x = besideMenu ? 228 : 8, w = besideMenu ? 88 : 304;
    int32_t starts[16], lengths[16];
    const int32_t lines = wrapText(faceSmall(), data.toldLine, w - 16, starts, lengths, besideMenu ? 16 : 5);
    const int32_t lh = faceSmall().lineHeight + 1;
    const int32_t h = 8 + lines * lh + (largeText() ? 3 : 0);
    int32_t y = 18;
    if (caption.h > 0 && caption.y < 120) y = caption.y + caption.h + 4;
    int32_t alpha = 235;
    if (data.toldFrames < 10 && !reducedMotion(s)) alpha = 235 * data.toldFrames / 10;  // fades out
    drawPlate(ink, x, y, w, h, alpha);
    for (int32_t i = 0; i < lines; ++i)
        drawText(ink, faceSmall(), x + 8, y + 4 + faceSmall().ascent + i * lh, data.toldLine + starts[i], colour::pale, 0, lengths[i]);
}

Rect drawMenuClose(const Ink& ink) {
    const Rect r{282, 14, 30, 30};  // below the finishable light
    drawPlate(ink, r.x, r.y, r.w, r.h, 240);
    // An X of two strokes, three pixels thick.
    for (int32_t i = 0; i < 14; ++i)
        for (int32_t t = -1; t <= 1; ++t) {
            fillRect(ink, r.x + 8 + i + t, r.y + 8 + i, 1, 1, colour::pale);
            fillRect(ink, r.x + 21 - i + t, r.y + 8 + i, 1, 1, colour::pale);
        }
    return r;
}

}  // namespace bd::screens
