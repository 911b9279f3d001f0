/*
 * Bundles PNG icons into one .ico file and writes the window icon's pixels as C++ source to be
 * compiled in. The PNGs are read back from the same folder, so they must have been saved there
 * first, one for each size. The first failure sets error and returns 0; an .ico already written by
 * then stays.
 */
#include "data/art/icon_files.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/art/icon.h"

namespace art {

namespace {

// Low byte first whatever the machine's own order, as .ico requires: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

bool writeAll(const std::string& path, const void* data, size_t size, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open leaves the stream failed and the write does nothing, so this test catches that
    // too.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

int saveIconFiles(const std::string& dir, const int* sizes, int count, int windowSize, std::string& error) {
    // The .ico: a header, one directory entry per size, then the PNG files themselves.
    std::vector<std::vector<uint8_t>> pngs;
    for (int i = 0; i < count; ++i) {
        std::string path = dir + "/barrowdeep-" + std::to_string(sizes[i]) + ".png";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path;
            return 0;
        }
        pngs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> ico;
    put16(ico, 0);
    put16(ico, 1);  // an icon
    put16(ico, static_cast<unsigned>(count));
    // The image data starts after the 6-byte header and the 16-byte entries. With three sizes the
    // first PNG is at 54; if it has 1000 bytes, the second is at 1054.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        // The field is a single byte, which cannot hold 256.
        ico.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));  // 0 means 256
        ico.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        put16(ico, 1);   // planes
        put16(ico, 32);  // bits per pixel
        put32(ico, static_cast<uint32_t>(pngs[i].size()));
        put32(ico, offset);
        offset += static_cast<uint32_t>(pngs[i].size());
    }
    // Must keep the order of the entries, whose offsets were added up in it.
    for (const auto& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
    if (!writeAll(dir + "/barrowdeep.ico", ico.data(), ico.size(), error)) return 0;

    // The window's icon, built into the desktop game.
    std::vector<uint8_t> rgba = quantised(appIcon(windowSize));
    std::string text = "// The window icon, written by bd-art --icons (data/art/icon_files.cpp).\n";
    text += "constexpr int kWindowIconSize = " + std::to_string(windowSize) + ";\n";
    text += "const unsigned char kWindowIconRgba[] = {\n";
    // The longest cell, "255,", takes five bytes with its terminator.
    char cell[8];
    for (size_t i = 0; i < rgba.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%u,", static_cast<unsigned>(rgba[i]));
        text += cell;
        // A line holds 32 values, or eight pixels.
        if (i % 32 == 31) text += '\n';
    }
    text += "};\n";
    return writeAll(dir + "/window_icon.inc", text.data(), text.size(), error) ? 1 : 0;
}

}  // namespace art
