// Text and plates for the player's screens, drawn straight into the landscape back buffer in the
// game's colours: the faces are rendered from fonts at build time (game/font/), the plates are the
// dark slab with the gold rim of the pictures.
#pragma once

#include <cstdint>

#include "gfx/draw.h"

namespace bd {

struct FontGlyph {
    int8_t left;       // from the pen to the mask's left column
    int8_t top;        // from the baseline up to the mask's top row
    uint8_t width;
    uint8_t height;
    uint8_t advance;
    uint32_t offset;   // of the mask in the face's coverage bytes (top row first)
};

struct ScreenFont {
    int32_t ascent;
    int32_t lineHeight;
    const uint8_t* alpha;
    FontGlyph glyphs[256];  // by character code (the game's text encoding, game/catalog.h); 1..7 are marks
};

extern const ScreenFont kFontSmall;  // 9 px, for notes and the small print
extern const ScreenFont kFontBold;   // 10 px bold, for titles and entries
extern const ScreenFont kFontTitle;  // 16 px bold serif, for the headings
// The same for the large text size (14, 15 and 24 px).
extern const ScreenFont kFontSmallLarge;
extern const ScreenFont kFontBoldLarge;
extern const ScreenFont kFontTitleLarge;

// The text size the screens draw in (the player's setting, put into effect by the screens each
// frame), and the faces of that size.
void setLargeText(int on);
int largeText();
const ScreenFont& faceSmall();
const ScreenFont& faceBold();
const ScreenFont& faceTitle();
// A length of the normal layout in the text size in effect (half as large again when large).
inline int32_t scaled(int32_t normal, int large) { return large ? normal * 3 / 2 : normal; }

// Marks in the faces, on codes that never appear in text.
inline constexpr char kMarkCheck = '\x01';
inline constexpr char kMarkStar = '\x02';
inline constexpr char kMarkRight = '\x03';
inline constexpr char kMarkLeft = '\x04';
inline constexpr char kMarkBullet = '\x05';
inline constexpr char kMarkDot = '\x06';
inline constexpr char kMarkEllipsis = '\x07';

// RGB565 from 8-bit components.
constexpr uint16_t rgb565(int r, int g, int b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

namespace colour {
inline constexpr uint16_t gold = rgb565(240, 192, 64);
inline constexpr uint16_t goldDark = rgb565(150, 100, 24);
inline constexpr uint16_t parchment = rgb565(236, 226, 206);
inline constexpr uint16_t pale = rgb565(250, 230, 170);
inline constexpr uint16_t dim = rgb565(150, 138, 130);
inline constexpr uint16_t ink = rgb565(16, 10, 12);
inline constexpr uint16_t slab = rgb565(26, 20, 30);
inline constexpr uint16_t highlight = rgb565(88, 60, 40);
inline constexpr uint16_t green = rgb565(120, 210, 110);
}  // namespace colour

// Where the screens draw: the back buffer, turned by half a turn when the window shows the
// turned-over picture as it stands, so that text always reads upright.
struct Ink {
    BackBuffer* back;
    int32_t turned;
};

// One pixel blended over the buffer with coverage 0..255; outside the buffer nothing.
void blendPixel(const Ink& ink, int32_t x, int32_t y, uint16_t colour, int32_t alpha);
// A rectangle, plain (alpha 255) or see-through.
void fillRect(const Ink& ink, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, int32_t alpha = 255);
// Darkens the whole buffer to `keep` / 256 of its brightness (what lies behind a screen).
void dimAll(BackBuffer& back, int32_t keep);

// Width in pixels of text (up to its end or `n` characters).
int32_t textWidth(const ScreenFont& font, const char* text, int32_t n = -1);
// Draws text with its baseline at y, starting at x, with a one-pixel dark rim when `rim` is set;
// returns the width drawn.
int32_t drawText(const Ink& ink, const ScreenFont& font, int32_t x, int32_t y, const char* text, uint16_t colour,
                 int rim = 1, int32_t n = -1);
enum class Align : int { Left, Centre, Right };
int32_t drawTextAligned(const Ink& ink, const ScreenFont& font, int32_t x, int32_t y, const char* text,
                        uint16_t colour, Align align, int rim = 1);

// Breaks text into lines no wider than `width`, at spaces; writes the start and length of each
// line (at most `maxLines`) and returns how many there are. A word wider than the line is cut.
int32_t wrapText(const ScreenFont& font, const char* text, int32_t width, int32_t* starts, int32_t* lengths,
                 int32_t maxLines);

// The screens' plate: a dark slab (see-through by `alpha`) with a gold rim and corner studs.
void drawPlate(const Ink& ink, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha = 235);

// A record of the text drawn, for tests: off unless enabled; nothing is allocated (the first
// 256 pieces of text are kept, each cut to 63 characters). With each piece: where its letters'
// ink lies, the plate it was drawn on (the last one drawn before it; the whole screen when there
// is none), and whether it is a text that wrapText could not fit (lines left over).
struct DrawnText {
    int32_t x;
    int32_t y;  // baseline
    char text[64];
    int32_t left, top, right, bottom;  // the ink, right and bottom exclusive (empty for a space)
    int32_t frameX, frameY, frameW, frameH;
    int32_t cut;
};
void enableTextLog(int on);
void clearTextLog();
int32_t textLogCount();
const DrawnText& textLogEntry(int32_t i);
// Whether text containing `part` was drawn since the log was cleared; its place in x, y.
int findDrawnText(const char* part, int32_t* x = nullptr, int32_t* y = nullptr);

}  // namespace bd
