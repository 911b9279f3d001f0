/*
 * Puts letters and framed panels into a 16-bit back buffer, one pixel at a time. All drawing
 * except dimAll ends in blendPixel, which turns, clips and mixes the pixel, so callers may pass
 * coordinates off the screen. Measuring, wrapping and drawing step by the same glyph advances, so
 * their widths agree as long as the same face is passed to each. Two states are shared by the
 * whole file: the text size, which picks the faces, and the text log. drawPlate sets the frame
 * that later drawText calls copy into their log entries, so a plate has to be drawn before its
 * text.
 */
#include "game/text.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace bd {

namespace {

constexpr int32_t kLogRoom = 256;
struct TextLog {
    int on;
    int32_t count;
    int32_t frame[4];
    DrawnText entries[kLogRoom];
};
TextLog textLog;

// Takes the next free entry, or gives nullptr when the log is off or full, so callers must test
// the result before filling in the ink box or the cut mark.
DrawnText* logText(int32_t x, int32_t y, const char* text, int32_t n) {
    if (!textLog.on || textLog.count >= kLogRoom) return nullptr;
    DrawnText& e = textLog.entries[textLog.count++];
    // Clearing the log only resets the count, so an old cut mark or ink box would otherwise
    // survive here.
    e = DrawnText{};
    e.x = x;
    e.y = y;
    int32_t i = 0;
    for (; text[i] != '\0' && (n < 0 || i < n) && i < 63; ++i) e.text[i] = text[i];
    e.text[i] = '\0';
    e.frameX = textLog.frame[0], e.frameY = textLog.frame[1], e.frameW = textLog.frame[2], e.frameH = textLog.frame[3];
    return &e;
}

void resetFrame() {
    textLog.frame[0] = 0, textLog.frame[1] = 0, textLog.frame[2] = kScreenW, textLog.frame[3] = kScreenH;
}

}  // namespace

void enableTextLog(int on) {
    textLog.on = on;
    textLog.count = 0;
    resetFrame();
}
void clearTextLog() {
    textLog.count = 0;
    resetFrame();
}
int32_t textLogCount() { return textLog.count; }
// The index is held to the array, not to the count: an entry at or past textLogCount() may be
// blank or left from before a clear.
const DrawnText& textLogEntry(int32_t i) { return textLog.entries[i < 0 ? 0 : i < kLogRoom ? i : kLogRoom - 1]; }

// Searches in drawing order and gives the first match; x and y stay untouched when there is none.
// Cut entries are passed over because wrapText logs them for text that was left out.
int findDrawnText(const char* part, int32_t* x, int32_t* y) {
    for (int32_t i = 0; i < textLog.count; ++i)
        if (!textLog.entries[i].cut && std::strstr(textLog.entries[i].text, part) != nullptr) {
            if (x != nullptr) *x = textLog.entries[i].x;
            if (y != nullptr) *y = textLog.entries[i].y;
            return 1;
        }
    return 0;
}

namespace {

int large = 0;

}  // namespace

void setLargeText(int on) { large = on ? 1 : 0; }
int largeText() { return large; }
const ScreenFont& faceSmall() { return large ? kFontSmallLarge : kFontSmall; }
const ScreenFont& faceBold() { return large ? kFontBoldLarge : kFontBold; }
const ScreenFont& faceTitle() { return large ? kFontTitleLarge : kFontTitle; }

namespace {

// The turned-over picture is drawn half a turn round, so that it reads upright for the player.
bool place(const Ink& ink, int32_t& x, int32_t& y) {
    if (ink.turned) {
        x = kScreenW - 1 - x;
        y = kScreenH - 1 - y;
    }
    // The half turn maps the screen onto itself, so one range test after it serves both cases.
    return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH;
}

// Mixes each RGB565 channel by itself. The weights a and 255 - a add up to 255, so no channel can
// spill into its neighbour: red 31 over red 0 at a = 128 gives 31 * 128 / 255 = 15.
uint16_t blend(uint16_t d, uint16_t s, int32_t a) {
    const int32_t r = ((s >> 11) * a + (d >> 11) * (255 - a)) / 255;
    const int32_t g = (((s >> 5) & 63) * a + ((d >> 5) & 63) * (255 - a)) / 255;
    const int32_t b = ((s & 31) * a + (d & 31) * (255 - a)) / 255;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

}  // namespace

void blendPixel(const Ink& ink, int32_t x, int32_t y, uint16_t colour, int32_t alpha) {
    if (alpha <= 0 || !place(ink, x, y)) return;
    uint16_t& d = ink.back->pixels[y * kScreenW + x];
    d = alpha >= 255 ? colour : blend(d, colour, alpha);
}

void fillRect(const Ink& ink, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, int32_t alpha) {
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i) blendPixel(ink, i, j, colour, alpha);
}

void dimAll(BackBuffer& back, int32_t keep) {
    for (uint16_t& p : back.pixels) {
        // keep has to stay within 0..256: 128 takes a red of 31 to 15, 256 changes nothing, and
        // more could overflow a channel into the next.
        const int32_t r = (p >> 11) * keep >> 8, g = ((p >> 5) & 63) * keep >> 8, b = (p & 31) * keep >> 8;
        p = static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
}

namespace {

const FontGlyph& glyphOf(const ScreenFont& font, char c) {
    // Through unsigned char, codes from 128 up index the upper half of the table instead of
    // becoming negative where char is signed.
    const unsigned char u = static_cast<unsigned char>(c);
    // A code the faces have no letter for shows as a question mark.
    return font.glyphs[u >= 128 && font.glyphs[u].advance == 0 ? '?' : u];
}

void drawGlyph(const Ink& ink, const ScreenFont& font, const FontGlyph& g, int32_t x, int32_t y, uint16_t colour) {
    // The mask holds width bytes per row without padding, one coverage value per pixel.
    const uint8_t* mask = font.alpha + g.offset;
    for (int32_t r = 0; r < g.height; ++r)
        for (int32_t c = 0; c < g.width; ++c)
            blendPixel(ink, x + g.left + c, y - g.top + r, colour, mask[r * g.width + c]);
}

}  // namespace

int32_t textWidth(const ScreenFont& font, const char* text, int32_t n) {
    int32_t w = 0;
    for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) w += glyphOf(font, text[i]).advance;
    return w;
}

int32_t drawText(const Ink& ink, const ScreenFont& font, int32_t x, int32_t y, const char* text, uint16_t colour,
                 int rim, int32_t n) {
    if (DrawnText* e = logText(x, y, text, n)) {
        // The ink box starts inside out so that the first glyph with a mask sets all four sides.
        // It covers the letters without their rim, and all the text drawn even where the logged
        // copy is shortened.
        e->left = e->top = INT32_MAX;
        e->right = e->bottom = INT32_MIN;
        int32_t pen = x;
        for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) {
            const FontGlyph& g = glyphOf(font, text[i]);
            if (g.width > 0 && g.height > 0) {
                e->left = std::min(e->left, pen + g.left);
                e->right = std::max(e->right, pen + g.left + g.width);
                e->top = std::min(e->top, y - g.top);
                e->bottom = std::max(e->bottom, y - g.top + g.height);
            }
            pen += g.advance;
        }
        // No glyph had a mask, as with spaces or empty text: the box shrinks to an empty one at
        // the pen's start.
        if (e->left > e->right) e->left = e->right = x, e->top = e->bottom = y;
    }
    if (rim) {
        // The rim first, all round, so the letters stand out on any floor.
        static constexpr int32_t kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        // All eight shifted copies of the whole text go down before any letter in its own colour;
        // done letter by letter, the rim of one would darken the edge of the letter before it.
        for (const auto& d : kAround) {
            int32_t pen = x;
            for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) {
                const FontGlyph& g = glyphOf(font, text[i]);
                drawGlyph(ink, font, g, pen + d[0], y + d[1], colour::ink);
                pen += g.advance;
            }
        }
    }
    int32_t pen = x;
    for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) {
        const FontGlyph& g = glyphOf(font, text[i]);
        drawGlyph(ink, font, g, pen, y, colour);
        pen += g.advance;
    }
    return pen - x;
}

int32_t drawTextAligned(const Ink& ink, const ScreenFont& font, int32_t x, int32_t y, const char* text,
                        uint16_t colour, Align align, int rim) {
    const int32_t w = textWidth(font, text);
    // For Right, x is where the advance ends; for Centre, half the width is rounded down, so a
    // width of 41 at x = 100 starts at 80.
    const int32_t left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    return drawText(ink, font, left, y, text, colour, rim);
}

int32_t wrapText(const ScreenFont& font, const char* text, int32_t width, int32_t* starts, int32_t* lengths,
                 int32_t maxLines) {
    int32_t lines = 0, i = 0;
    while (text[i] != '\0' && lines < maxLines) {
        while (text[i] == ' ') ++i;
        if (text[i] == '\0') break;
        const int32_t start = i;
        int32_t lastBreak = -1, w = 0, j = i;
        while (text[j] != '\0') {
            const int32_t adv = glyphOf(font, text[j]).advance;
            // The first character is taken even when it is wider than the line, so every pass
            // moves on and the outer loop ends.
            if (w + adv > width && j > start) break;
            if (text[j] == ' ') lastBreak = j;
            w += adv;
            ++j;
        }
        // With advances of 10 and a width of 50, "abc defg" stops at the "e" and goes back to the
        // space: the line is "abc", and the next starts at "d". Without a space the line ends at
        // j, and the word goes on in the next line with no character lost.
        int32_t end = text[j] == '\0' || lastBreak < 0 ? j : lastBreak;
        starts[lines] = start;
        lengths[lines] = end - start;
        ++lines;
        i = end;
    }
    while (text[i] == ' ') ++i;
    if (text[i] != '\0')
        if (DrawnText* e = logText(0, 0, text + i, -1)) e->cut = 1;  // more lines than there is room for
    return lines;
}

void drawPlate(const Ink& ink, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha) {
    // Kept even while the log is off; it stays the frame for later text until the next plate or a
    // log reset.
    textLog.frame[0] = x, textLog.frame[1] = y, textLog.frame[2] = w, textLog.frame[3] = h;
    fillRect(ink, x, y, w, h, colour::slab, alpha);
    // The rim: a gold line, a darker one inside it.
    fillRect(ink, x, y, w, 1, colour::goldDark);
    fillRect(ink, x, y + h - 1, w, 1, colour::goldDark);
    fillRect(ink, x, y, 1, h, colour::goldDark);
    fillRect(ink, x + w - 1, y, 1, h, colour::goldDark);
    const uint16_t inner = rgb565(110, 76, 24);
    fillRect(ink, x + 2, y + 2, w - 4, 1, inner);
    fillRect(ink, x + 2, y + h - 3, w - 4, 1, inner);
    fillRect(ink, x + 2, y + 2, 1, h - 4, inner);
    fillRect(ink, x + w - 3, y + 2, 1, h - 4, inner);
    // Gold studs on the corners, as on the pictures' frames.
    const int32_t cx[2] = {x, x + w - 1}, cy[2] = {y, y + h - 1};
    // Each stud is a diamond of the pixels at most two steps from the corner, with a dark centre,
    // so it reaches two pixels outside the plate.
    for (int32_t px : cx)
        for (int32_t py : cy)
            for (int32_t d = -2; d <= 2; ++d)
                for (int32_t e = -2; e <= 2; ++e)
                    if ((d < 0 ? -d : d) + (e < 0 ? -e : e) <= 2)
                        blendPixel(ink, px + d, py + e, d == 0 && e == 0 ? rgb565(90, 60, 20) : colour::gold, 255);
}

}  // namespace bd
