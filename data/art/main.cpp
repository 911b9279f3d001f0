// bd-art: draws every picture of the game and writes them as PNG files with a manifest that
// the graphics file writer reads:
//
//   bd-art --out DIR [--fonts FONTDIR]
//   bd-art --icons DIR     the desktop icon at 16, 32, 48, 64, 128 and 256 pixels
//                          (DIR/barrowdeep-N.png), all of them in DIR/barrowdeep.ico for
//                          Windows, and the 64-pixel one as DIR/window_icon.inc for the window
//
// FONTDIR holds DejaVuSerif-Bold.ttf, DejaVuSans.ttf and DejaVuSans-Bold.ttf (by default the
// folder the build found them in). Everything is drawn from fixed numbers, so two runs write
// identical files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/art/icon.h"
#include "data/art/icon_files.h"
#include "data/art/pictures.h"
#include "data/art/sprites.h"
#include "world/objects.h"

namespace {

// Prints the reason and returns 1, so that a caller can write `return fail(...)` and hand the exit
// status straight to the shell.
int fail(const std::string& message) {
    std::fprintf(stderr, "bd-art: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, fontDir = BD_FONT_DIR, icons;
    // Options are read as name and value pairs, and the loop stops when no value is left. A lone
    // `--out` therefore leaves `out` empty and ends at the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--icons") == 0) icons = argv[i + 1];
        else if (std::strcmp(argv[i], "--fonts") == 0) fontDir = argv[i + 1];
        else return fail(std::string("unknown option ") + argv[i]);
    }
    // `--icons` takes precedence over `--out`: this branch returns before any font is opened, so
    // icons can be drawn without a font folder.
    if (!icons.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(icons, ec);
        if (ec) return fail("cannot create " + icons + ": " + ec.message());
        std::string error;
        const int sizes[] = {16, 32, 48, 64, 128, 256};
        for (int size : sizes)
            if (!art::savePng(art::appIcon(size), icons + "/barrowdeep-" + std::to_string(size) + ".png", error))
                return fail(error);
        // The PNG files must exist by now, because the .ico is assembled from them. The 6 repeats
        // the length of `sizes` and has to change with it.
        if (!art::saveIconFiles(icons, sizes, 6, 64, error)) return fail(error);
        return 0;
    }
    if (out.empty() || fontDir.empty()) return fail("usage: bd-art --out DIR [--fonts FONTDIR] | --icons DIR");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) return fail("cannot create " + out + ": " + ec.message());

    art::Fonts fonts;
    std::string error;
    if (!fonts.serifBold.open(fontDir + "/DejaVuSerif-Bold.ttf", error) || !fonts.sans.open(fontDir + "/DejaVuSans.ttf", error) ||
        !fonts.sansBold.open(fontDir + "/DejaVuSans-Bold.ttf", error))
        return fail(error);

    std::string manifest = "# The game's pictures, written by bd-art. Paths are relative to this file.\n";
    // A failed save leaves its reason in the shared `error`, which the callers below pass on to
    // `fail`.
    auto save = [&](const art::Canvas& cv, const std::string& name) {
        if (!art::savePng(cv, out + "/" + name, error)) return false;
        return true;
    };
    char name[64];
    for (int id = 0; id < bd::kObjectTypeCount; ++id) {
        std::vector<art::Canvas> frames = art::objectFrames(id);
        // A wrong frame count stops the run before this type's files are written and before the
        // manifest is.
        if (static_cast<int>(frames.size()) != bd::ObjectTypeTable[id].frames)
            return fail("type " + std::to_string(id) + " has " + std::to_string(frames.size()) + " frames, the game expects " +
                        std::to_string(bd::ObjectTypeTable[id].frames));
        // One line per type, with the number padded in the file name but not in the key: type 7
        // with two frames gives `type 7 type07_0.png type07_1.png`.
        manifest += "type " + std::to_string(id);
        for (size_t f = 0; f < frames.size(); ++f) {
            std::snprintf(name, sizeof name, "type%02d_%zu.png", id, f);
            if (!save(frames[f], name)) return fail(error);
            manifest += std::string(" ") + name;
        }
        manifest += "\n";
    }
    std::vector<art::Canvas> glyphs = art::bannerGlyphs(fonts.sansBold);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        std::snprintf(name, sizeof name, "glyph%02zu.png", g);
        if (!save(glyphs[g], name)) return fail(error);
        manifest += "glyph " + std::to_string(g) + " " + name + "\n";
    }
    // The position in this array is the picture number in the manifest, so `pictureNames` must
    // keep the same order.
    const art::Canvas pictures[3] = {art::titlePicture(fonts), art::controlsPicture(fonts), art::endPicture(fonts)};
    const char* pictureNames[3] = {"picture0_title.png", "picture1_controls.png", "picture2_end.png"};
    for (int p = 0; p < 3; ++p) {
        if (!save(pictures[p], pictureNames[p])) return fail(error);
        manifest += "picture " + std::to_string(p) + " " + pictureNames[p] + "\n";
    }
    // The manifest comes last, once the images it names have been saved. Binary mode keeps its
    // line ends as plain `\n` on Windows too.
    FILE* f = std::fopen((out + "/manifest.txt").c_str(), "wb");
    if (f == nullptr) return fail("cannot write " + out + "/manifest.txt");
    bool ok = std::fwrite(manifest.data(), 1, manifest.size(), f) == manifest.size();
    // `fclose` stands before `&& ok` so that the file is closed even after a short write, and a
    // failed final flush also counts as an error.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return fail("cannot write " + out + "/manifest.txt");
    return 0;
}
