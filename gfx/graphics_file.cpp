/*
 * Turns loaded images into the game's packed graphics file, and separately parses the text
 * manifest that lists image files. buildGraphicsFile has buildUnpackedGraphics lay out object
 * frames, glyphs and pictures in that fixed order, packs the result and puts the unpacked size in
 * front. Each step returns 0 at its first problem and leaves the reason in error; the output
 * vector may then hold part of the data, so callers must look at the result first.
 */
#include "gfx/graphics_file.h"

#include <cstdlib>
#include <sstream>

#include "gfx/pack.h"

namespace bd {

// Rounds to the nearest multiple of 8, halves upward: 3 becomes 0, 4 becomes 8. From 252 up the
// sum rounds to 256, which the cast would turn into 0, hence the cap at 248.
uint8_t quantiseRed(uint8_t r) {
    int v = (r + 4) & ~7;
    return static_cast<uint8_t>(v > 248 ? 248 : v);
}

// The same in steps of 4, as green keeps six bits: 1 becomes 0, 2 becomes 4, and 254 would reach
// 256 but is capped at 252.
uint8_t quantiseGreen(uint8_t g) {
    int v = (g + 2) & ~3;
    return static_cast<uint8_t>(v > 252 ? 252 : v);
}

namespace {

void putInt(std::vector<uint8_t>& out, int32_t v) {
    // Lowest byte first, whatever the machine's own order: 240 is written as 240, 0, 0, 0.
    // Unsigned, so the shifts are well defined for a negative value too.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

int putImage(std::vector<uint8_t>& out, const GraphicsImage& image, const std::string& what, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = what + ": missing or empty image";
        return 0;
    }
    if (image.width > kSpriteMaxWidth) {
        error = what + ": " + std::to_string(image.width) + " pixels wide, the game draws at most 320";
        return 0;
    }
    // Both sides are known to be positive here, so the conversion to size_t cannot turn a negative
    // size into a huge one.
    const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.rgba.size() != bytes) {
        error = what + ": pixel data does not match its size";
        return 0;
    }
    putInt(out, image.width);
    putInt(out, image.height);
    for (size_t i = 0; i < bytes; i += 4) {
        out.push_back(quantiseRed(image.rgba[i]));
        out.push_back(quantiseGreen(image.rgba[i + 1]));
        // Blue and alpha go in unrounded: the drawing code shifts away blue's low three bits
        // itself, and blending uses all eight bits of alpha.
        out.push_back(image.rgba[i + 2]);
        out.push_back(image.rgba[i + 3]);
    }
    return 1;
}

}  // namespace

int buildUnpackedGraphics(const GraphicsSources& sources, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    putInt(out, kGraphicsTypeCount);
    for (int t = 0; t < kObjectTypeCount; ++t) {
        const auto& frames = sources.frames[t];
        const int32_t want = ObjectTypeTable[t].frames;
        // The count must match the table exactly, since the number written ahead of the frames is
        // the table's, not the vector's.
        if (static_cast<int32_t>(frames.size()) != want) {
            error = "type " + std::to_string(t) + ": " + std::to_string(frames.size()) + " frames, the game has " +
                    std::to_string(want);
            return 0;
        }
        putInt(out, want);
        for (int f = 0; f < want; ++f)
            if (!putImage(out, frames[f], "type " + std::to_string(t) + " frame " + std::to_string(f), error))
                return 0;
    }
    for (int g = 0; g < kGlyphCount; ++g)
        if (!putImage(out, sources.glyphs[g], "glyph " + std::to_string(g), error)) return 0;
    for (int p = 0; p < kPictureCount; ++p) {
        const GraphicsImage& pic = sources.pictures[p];
        // Tested ahead of putImage, which would accept other sizes, while drawPicture draws
        // nothing for them.
        if (pic.width != kPictureWidth || pic.height != kPictureHeight) {
            error = "picture " + std::to_string(p) + ": " + std::to_string(pic.width) + " x " +
                    std::to_string(pic.height) + ", must be 240 x 320";
            return 0;
        }
        if (!putImage(out, pic, "picture " + std::to_string(p), error)) return 0;
    }
    // Checked once everything is laid out, so the message can give the full total and the excess.
    if (out.size() > kUnpackedMax) {
        error = "the images take " + std::to_string(out.size()) + " bytes unpacked, " +
                std::to_string(out.size() - kUnpackedMax) + " over the limit of " + std::to_string(kUnpackedMax);
        return 0;
    }
    return 1;
}

int buildGraphicsFile(const GraphicsSources& sources, std::vector<uint8_t>& file, std::string& error) {
    std::vector<uint8_t> unpacked;
    if (!buildUnpackedGraphics(sources, unpacked, error)) return 0;
    std::vector<uint8_t> stream = packGraphics(unpacked.data(), unpacked.size());
    if (stream.empty()) {
        error = "the images cannot be packed";
        return 0;
    }
    // Cleared only now, so a failure in building or packing leaves the caller's vector untouched.
    file.clear();
    putInt(file, static_cast<int32_t>(unpacked.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    // The four bytes of the size in front count towards this limit.
    if (file.size() > kGraphicsFileMax) {
        error = "the packed graphics take " + std::to_string(file.size()) + " bytes, " +
                std::to_string(file.size() - kGraphicsFileMax) + " over the limit of " +
                std::to_string(kGraphicsFileMax);
        return 0;
    }
    return 1;
}

int parseGraphicsManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error) {
    entries.clear();
    bool typeSeen[kObjectTypeCount] = {};
    bool glyphSeen[kGlyphCount] = {};
    bool pictureSeen[kPictureCount] = {};
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    // Returns 0 so that a caller can report and leave in one statement; number counts blank and
    // comment lines too, so it matches a text editor.
    auto failAt = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return 0;
    };
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        // A # cuts the line wherever it stands, and words end at white space, so a file name can
        // contain neither.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind, index;
        if (!(words >> kind)) continue;
        ManifestEntry e{};
        e.line = number;
        int limit = 0;
        bool* seen = nullptr;
        if (kind == "type") {
            e.kind = ManifestEntry::TypeEntry, limit = kObjectTypeCount, seen = typeSeen;
        } else if (kind == "glyph") {
            e.kind = ManifestEntry::GlyphEntry, limit = kGlyphCount, seen = glyphSeen;
        } else if (kind == "picture") {
            e.kind = ManifestEntry::PictureEntry, limit = kPictureCount, seen = pictureSeen;
        } else {
            return failAt("unknown entry '" + kind + "' (type, glyph or picture)");
        }
        if (!(words >> index)) return failAt(kind + " without a number");
        char* end = nullptr;
        long v = std::strtol(index.c_str(), &end, 10);
        // Any leftover character fails, so "3x" is refused, as is a word with no digits. A number
        // too big for long comes back as the largest or smallest long and fails the range test.
        if (*end != '\0' || v < 0 || v >= limit)
            return failAt(kind + " number '" + index + "' is not 0.." + std::to_string(limit - 1));
        // Keyed by value, not spelling: "7" and "07" are the same entry.
        if (seen[v]) return failAt(kind + " " + index + " is listed twice");
        seen[v] = true;
        e.index = static_cast<int32_t>(v);
        std::string file;
        while (words >> file) e.files.push_back(file);
        if (e.files.empty()) return failAt(kind + " " + index + " names no file");
        // A type may name several files; their count is not compared with ObjectTypeTable here.
        if (e.kind != ManifestEntry::TypeEntry && e.files.size() != 1) return failAt(kind + " " + index + " takes one file");
        entries.push_back(e);
    }
    auto missing = [&](const char* kind, int n) {
        error = std::string(kind) + " " + std::to_string(n) + " is not listed";
        return 0;
    };
    // With repeats refused above, passing these three loops means each number is listed exactly
    // once. Entries keep the order of the text, not of their numbers.
    for (int t = 0; t < kObjectTypeCount; ++t)
        if (!typeSeen[t]) return missing("type", t);
    for (int g = 0; g < kGlyphCount; ++g)
        if (!glyphSeen[g]) return missing("glyph", g);
    for (int p = 0; p < kPictureCount; ++p)
        if (!pictureSeen[p]) return missing("picture", p);
    return 1;
}

}  // namespace bd
