// Build step: renders the screens' three faces, in the normal and the large text size, with FreeType and writes them as a C++ source of
// 8-bit coverage masks, so the game draws its text without the graphics file (which has no room
// to spare) and without a font library at run time.
//
//   make_screen_font SANS.ttf SANS-BOLD.ttf SERIF-BOLD.ttf OUT.cpp
//
// Each face holds the printable ASCII characters, a few marks on the control codes 1..7, the
// Latin-1 letters and signs on 160..255 and the other letters the translations use on 128..135
// (the game's text encoding, game/catalog.h).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "game/catalog.h"

namespace {

// The marks the screens use, on codes that never appear in text.
struct Mark {
    int code;
    unsigned long unicode;
};
constexpr Mark kMarks[] = {
    {1, 0x2713},  // check mark: a finished level
    {2, 0x2605},  // star: a new best
    {3, 0x25B6},  // pointer right
    {4, 0x25C0},  // pointer left
    {5, 0x2022},  // bullet
    {6, 0x00B7},  // middle dot
    {7, 0x2026},  // ellipsis
};

struct Face {
    const char* name;
    int pixels;
};

int fail(const std::string& m) {
    std::fprintf(stderr, "make_screen_font: %s\n", m.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage: make_screen_font SANS.ttf SANS-BOLD.ttf SERIF-BOLD.ttf OUT.cpp");
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return fail("cannot start FreeType");
    // The normal faces, then the large ones (the large text size: half as large again, and more).
    const Face faces[6] = {{"kFontSmall", 9},       {"kFontBold", 10},      {"kFontTitle", 16},
                           {"kFontSmallLarge", 14}, {"kFontBoldLarge", 15}, {"kFontTitleLarge", 24}};
    std::string out =
        "// Made by game/font/make_screen_font.cpp at build time. Do not edit.\n"
        "#include \"game/text.h\"\n\nnamespace bd {\n\n";
    char buf[160];
    for (int f = 0; f < 6; ++f) {
        FT_Face face = nullptr;
        const char* file = argv[1 + f % 3];
        if (FT_New_Face(lib, file, 0, &face) != 0) return fail(std::string("cannot read the font ") + file);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(faces[f].pixels));
        std::vector<uint8_t> alpha;
        std::string glyphs;
        for (int code = 0; code < 256; ++code) {
            unsigned long uni = (code >= 32 && code < 127) || code >= 160 ? static_cast<unsigned long>(code) : 0;
            for (const Mark& m : kMarks)
                if (m.code == code) uni = m.unicode;
            if (code >= 128 && code < 128 + static_cast<int>(std::size(bd::kGameLetters)))
                uni = bd::kGameLetters[code - 128];
            int left = 0, top = 0, w = 0, h = 0, adv = 0;
            size_t offset = alpha.size();
            if (uni != 0) {
                FT_UInt gi = FT_Get_Char_Index(face, uni);
                if (gi != 0 && FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
                    FT_GlyphSlot g = face->glyph;
                    left = g->bitmap_left;
                    top = g->bitmap_top;
                    w = static_cast<int>(g->bitmap.width);
                    h = static_cast<int>(g->bitmap.rows);
                    adv = static_cast<int>((g->advance.x + 32) >> 6);
                    for (int r = 0; r < h; ++r)
                        for (int c = 0; c < w; ++c) alpha.push_back(g->bitmap.buffer[r * g->bitmap.pitch + c]);
                }
            }
            // Every letter a catalog may hold must be there: a translation must never show a gap.
            const bool wanted = (code >= 32 && code < 127) || code >= 161 || (code >= 128 && uni != 0);
            if (wanted && code != 0xAD && adv == 0) {
                std::snprintf(buf, sizeof buf, "the face %s has no letter U+%04lX (code %d)", file, uni, code);
                return fail(buf);
            }
            std::snprintf(buf, sizeof buf, "    {%d, %d, %d, %d, %d, %zu},\n", left, top, w, h, adv, offset);
            glyphs += buf;
        }
        const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        const int line = static_cast<int>((face->size->metrics.height + 32) >> 6);
        std::snprintf(buf, sizeof buf, "static const uint8_t %sAlpha[%zu] = {", faces[f].name, alpha.size() + 1);
        out += buf;
        for (size_t i = 0; i < alpha.size(); ++i) {
            if (i % 24 == 0) out += "\n    ";
            out += std::to_string(alpha[i]) + ",";
        }
        out += "0};\n\n";
        std::snprintf(buf, sizeof buf, "const ScreenFont %s = {%d, %d, %sAlpha, {\n", faces[f].name, ascent, line, faces[f].name);
        out += buf;
        out += glyphs;
        out += "}};\n\n";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    out += "}  // namespace bd\n";
    FILE* written = std::fopen(argv[4], "wb");
    if (written == nullptr || std::fwrite(out.data(), 1, out.size(), written) != out.size() || std::fclose(written) != 0)
        return fail(std::string("cannot write ") + argv[4]);
    return 0;
}
