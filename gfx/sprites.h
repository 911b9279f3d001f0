// The sprite bank: every picture the game draws, loaded once from the graphics file.
//
// The graphics file: a 32-bit little-endian unpacked size (at most kUnpackedMax) and the packed
// stream (gfx/unpack.h); the whole file is at most kGraphicsFileMax bytes. Unpacked, it holds
// 32-bit little-endian integers and pixels without gaps: the type count 63; for each object type
// 0..62 its frame count (which must equal the type's `frames`) and that many images; 13 glyph
// images; 3 picture images. An image is its width W, its height H and W * H RGBA pixels, top
// row first. Bytes after the last picture are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "world/objects.h"

namespace bd {

struct Sprite {
    int32_t width;
    int32_t height;
    uint8_t* pixels;      // width * height * 4 bytes (R, G, B, A); row 0 is the BOTTOM row
    uint8_t translucent;  // 1 when some pixel has alpha below 255
};

inline constexpr int kGlyphCount = 13;
inline constexpr int kPictureCount = 3;
inline constexpr int kPictureWidth = 240;
inline constexpr int kPictureHeight = 320;
// The widest sprite whose rows the loader can turn (one row of 320 pixels).
inline constexpr int kSpriteMaxWidth = 320;

struct SpriteBank {
    Sprite objects[kObjectTypeCount][kMaxFrames];  // only the first `frames` of each type are filled
    Sprite glyphs[kGlyphCount];                    // 0..9 the digits, 10..12 the banner's label
    Sprite pictures[kPictureCount];                // 240 x 320 portrait: title, second screen, end
    int32_t tooWide;  // a sprite wider than 320 pixels was loaded: the game cannot show it
};

inline constexpr size_t kGraphicsFileMax = 256000;
inline constexpr size_t kUnpackedMax = 1228800;
inline constexpr int32_t kGraphicsTypeCount = 63;

// Fills an empty bank from "GrDataC.dat" in the data folder. 1 when the whole bank was loaded;
// 0 on any failure (the file cannot be read, is too long, is damaged or does not match the
// type table; its sizes run past the unpacked data; memory runs out). A failed load keeps
// what it loaded up to the failure. A sprite wider than 320 pixels marks the bank (tooWide)
// and loading goes on.
int loadSpriteBank(SpriteBank& bank);
// The same from an explicit path (tools and tests).
int loadSpriteBankFrom(SpriteBank& bank, const char* path);
// The same from the bytes of a whole graphics file in memory.
int loadSpriteBankFromBytes(SpriteBank& bank, const uint8_t* file, size_t size);

// Gives back every pixel array of the bank and leaves it empty. The game never does this (the
// bank lives for the whole run); tools and tests that load more than once do.
void freeSpriteBank(SpriteBank& bank);

// The loader's two buffers, allocated on first use and kept: the whole file, and its unpacked
// data with the length the stream announced.
struct GraphicsBuffers {
    uint8_t* file;           // kGraphicsFileMax bytes
    uint8_t* unpacked;       // kUnpackedMax bytes
    size_t unpackedLength;   // bytes of unpacked data in use
};
GraphicsBuffers& graphicsBuffers();

// Reads the file `name` of the data folder and unpacks it into the unpacked buffer. 1 or 0.
int loadGraphicsFile(const char* name);
// The same from an explicit path.
int loadGraphicsFileFrom(const char* path);
// The same from bytes in memory (at most kGraphicsFileMax of them).
int loadGraphicsBytes(const uint8_t* file, size_t size);

// The length of an open file in bytes (seek to the end, take the position, seek back to the
// start); -1 when it cannot be told.
long fileSize(FILE* file);

// A read position in the unpacked data, with its end.
struct UnpackedCursor {
    const uint8_t* at;
    const uint8_t* end;
};

// Copies size * count bytes from the cursor into dst and advances the cursor. Returns 0, and
// copies nothing, when that would read past the end.
int readUnpacked(void* dst, size_t size, size_t count, UnpackedCursor& cursor);

// Reverses the order of the sprite's rows in place. A sprite wider than 320 pixels is left as
// it is.
void flipSpriteRows(Sprite& sprite);

// Sets the sprite's translucent flag: 1 when some pixel's alpha is below 255.
void markTranslucent(Sprite& sprite);

}  // namespace bd
