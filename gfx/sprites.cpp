/*
 * Turns a packed graphics file into a bank of sprites. A bank loader first puts the file's bytes
 * in one shared buffer and unpacks them into a second, then walks the unpacked data once, front to
 * back, with a cursor that moves past each value read. Images get pixel arrays of their own, so a
 * later load can reuse the buffers without disturbing a filled bank. The buffers and the unpacked
 * length are a single static object, so loads must run one at a time.
 */
#include "gfx/sprites.h"

#include <cstring>
#include <new>

#include "gfx/unpack.h"
#include "world/data_file.h"
#include "world/datafolder.h"

namespace bd {

GraphicsBuffers& graphicsBuffers() {
    static GraphicsBuffers buffers{};
    return buffers;
}

namespace {

// The two buffers are allocated once, on the first load, and never given back.
bool haveBuffers() {
    GraphicsBuffers& b = graphicsBuffers();
    // A failed allocation gives null instead of throwing, and a buffer already obtained is kept,
    // so the next call retries only the missing one.
    if (b.file == nullptr) b.file = new (std::nothrow) uint8_t[kGraphicsFileMax];
    if (b.unpacked == nullptr) b.unpacked = new (std::nothrow) uint8_t[kUnpackedMax];
    return b.file != nullptr && b.unpacked != nullptr;
}

int32_t readInt32(const uint8_t* p) {
    // Widening to unsigned before shifting keeps the top byte out of a signed sign bit; bytes 3F
    // 00 00 00 give 63.
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

// The file is in the file buffer: check its size word and unpack it.
int unpackFileBuffer(size_t size) {
    GraphicsBuffers& b = graphicsBuffers();
    b.unpackedLength = 0;
    // This also keeps size - 4 below from wrapping around.
    if (size < 4) return 0;
    if (readInt32(b.file) > static_cast<int32_t>(kUnpackedMax)) return 0;
    if (!unpackGraphics(b.file + 4, size - 4, b.unpacked, kUnpackedMax)) return 0;
    // Unpacking succeeded, so the stream has a length between 1 and kUnpackedMax and the -1 result
    // cannot occur here.
    b.unpackedLength = static_cast<size_t>(packedStreamLength(b.file + 4, size - 4));
    return 1;
}

int readInt(int32_t& v, UnpackedCursor& cursor) {
    uint8_t bytes[4];
    if (!readUnpacked(bytes, 4, 1, cursor)) return 0;
    v = readInt32(bytes);
    return 1;
}

// Reads one image into sprite: its size, then its pixels into a new array of their own.
int readImage(Sprite& sprite, UnpackedCursor& cursor) {
    int32_t w = 0, h = 0;
    if (!readInt(w, cursor) || !readInt(h, cursor)) return 0;
    if (w < 0 || h < 0) return 0;
    // With both sides at most 2^31 - 1, the product stays just under 2^64, so the comparison below
    // sees the true size.
    const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
    // Sizes that run past the unpacked data are refused before anything is allocated.
    if (bytes > static_cast<uint64_t>(cursor.end - cursor.at)) return 0;
    uint8_t* pixels = nullptr;
    // An image with a zero side succeeds with null pixels.
    if (bytes > 0) {
        pixels = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
        if (pixels == nullptr) return 0;
        if (!readUnpacked(pixels, 4, static_cast<size_t>(bytes / 4), cursor)) {
            delete[] pixels;
            return 0;
        }
    }
    // The sprite is written only once its pixels are complete. Its old pointer is overwritten
    // without being freed, hence the need for an empty bank.
    sprite.width = w;
    sprite.height = h;
    sprite.pixels = pixels;
    sprite.translucent = 0;
    flipSpriteRows(sprite);
    return 1;
}

int fillBank(SpriteBank& bank) {
    const GraphicsBuffers& b = graphicsBuffers();
    UnpackedCursor cursor{b.unpacked, b.unpacked + b.unpackedLength};
    int32_t types = 0;
    if (!readInt(types, cursor) || types != kGraphicsTypeCount) return 0;
    for (int t = 0; t < kObjectTypeCount; ++t) {
        int32_t frames = 0;
        // Requiring the table's count also means the file cannot choose how far f runs in the
        // bank's row.
        if (!readInt(frames, cursor) || frames != ObjectTypeTable[t].frames) return 0;
        for (int f = 0; f < frames; ++f) {
            Sprite& s = bank.objects[t][f];
            if (!readImage(s, cursor)) return 0;
            if (s.width > kSpriteMaxWidth) bank.tooWide = 1;
            markTranslucent(s);
        }
    }
    // Glyphs and pictures are always drawn as they are: their translucent flag stays 0.
    for (Sprite& g : bank.glyphs) {
        if (!readImage(g, cursor)) return 0;
        if (g.width > kSpriteMaxWidth) bank.tooWide = 1;
    }
    for (Sprite& p : bank.pictures) {
        if (!readImage(p, cursor)) return 0;
        if (p.width > kSpriteMaxWidth) bank.tooWide = 1;
    }
    return 1;
}

}  // namespace

long fileSize(FILE* file) {
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

int loadGraphicsFileFrom(const char* path) {
    if (path == nullptr || !haveBuffers()) return 0;
    FILE* f = openDataFile(path);
    if (f == nullptr) return 0;
    long size = fileSize(f);
    // The negative case must be tested first, because the cast would turn -1 into a huge size.
    if (size < 0 || static_cast<unsigned long>(size) > kGraphicsFileMax) {
        std::fclose(f);
        return 0;
    }
    size_t got = std::fread(graphicsBuffers().file, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    if (got != static_cast<size_t>(size)) return 0;
    return unpackFileBuffer(got);
}

int loadGraphicsFile(const char* name) {
    char path[kPathMax];
    if (!dataFilePath(path, name)) return 0;
    return loadGraphicsFileFrom(path);
}

int loadGraphicsBytes(const uint8_t* file, size_t size) {
    if (file == nullptr || size > kGraphicsFileMax || !haveBuffers()) return 0;
    std::memcpy(graphicsBuffers().file, file, size);
    return unpackFileBuffer(size);
}

int readUnpacked(void* dst, size_t size, size_t count, UnpackedCursor& cursor) {
    const size_t room = static_cast<size_t>(cursor.end - cursor.at);
    // Dividing avoids an overflow in size * count. With 10 bytes left and size 4, 10 / 4 is 2: a
    // count of 2 passes and leaves 2 bytes, a count of 3 is refused.
    if (size != 0 && count > room / size) return 0;
    const size_t bytes = size * count;
    if (bytes > 0) std::memcpy(dst, cursor.at, bytes);
    cursor.at += bytes;
    return 1;
}

void flipSpriteRows(Sprite& sprite) {
    uint8_t row[kSpriteMaxWidth * 4];
    if (sprite.width > kSpriteMaxWidth) return;
    if (sprite.pixels == nullptr || sprite.width <= 0) return;
    const size_t r = static_cast<size_t>(sprite.width) * 4;
    // Swaps row pairs from the outside in; with height 5 it swaps 0 with 4 and 1 with 3, and row 2
    // stays. Heights 0 and 1 swap nothing.
    for (int32_t i = 0; i < sprite.height - 1 - i; ++i) {
        uint8_t* a = sprite.pixels + r * static_cast<size_t>(i);
        uint8_t* b = sprite.pixels + r * static_cast<size_t>(sprite.height - 1 - i);
        std::memcpy(row, a, r);
        std::memcpy(a, b, r);
        std::memcpy(b, row, r);
    }
}

void markTranslucent(Sprite& sprite) {
    sprite.translucent = 0;
    if (sprite.pixels == nullptr || sprite.width <= 0 || sprite.height <= 0) return;
    const size_t n = static_cast<size_t>(sprite.width) * static_cast<size_t>(sprite.height);
    for (size_t i = 0; i < n; ++i) {
        // Alpha is the fourth byte of a pixel; the first one below 255 settles the answer.
        if (sprite.pixels[i * 4 + 3] < 255) {
            sprite.translucent = 1;
            return;
        }
    }
}

int loadSpriteBankFrom(SpriteBank& bank, const char* path) {
    if (!loadGraphicsFileFrom(path)) return 0;
    return fillBank(bank);
}

int loadSpriteBank(SpriteBank& bank) {
    if (!loadGraphicsFile("GrDataC.dat")) return 0;
    return fillBank(bank);
}

int loadSpriteBankFromBytes(SpriteBank& bank, const uint8_t* file, size_t size) {
    if (!loadGraphicsBytes(file, size)) return 0;
    return fillBank(bank);
}

void freeSpriteBank(SpriteBank& bank) {
    auto release = [](Sprite& s) {
        delete[] s.pixels;
        // Clearing the pointer lets the bank be freed twice or loaded again.
        s = Sprite{};
    };
    for (auto& type : bank.objects)
        for (Sprite& s : type) release(s);
    for (Sprite& g : bank.glyphs) release(g);
    for (Sprite& p : bank.pictures) release(p);
    bank.tooWide = 0;
}

}  // namespace bd
