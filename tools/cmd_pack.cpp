// barrowdeep-tool pack / unpack / pack-graphics: the packed stream and the graphics file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/graphics_file.h"
#include "gfx/pack.h"
#include "gfx/sprites.h"
#include "gfx/unpack.h"
#include "data/png_io.h"
#include "tools/tool.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads in 64 KiB chunks until fread returns 0, so the size need not be known beforehand. An empty
// file is a success with an empty out; after a read error the result is false and out keeps the
// part already read.
bool readWhole(const char* path, Bytes& out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    out.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it has to be asked before fclose ends the stream.
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

int runPack(int argc, char** argv) {
    // argv[0] counts too, so 3 means exactly IN and OUT.
    if (argc != 3) return bd::tool::fail("usage: pack IN OUT");
    Bytes in;
    if (!readWhole(argv[1], in)) return bd::tool::fail("cannot read %s", argv[1]);
    // Both bounds are checked before packing, so an empty input is refused here and not written as
    // an empty stream.
    if (in.empty() || in.size() > bd::kPackMaxInput)
        return bd::tool::fail("%s: %zu bytes; a stream carries 1 to %zu", argv[1], in.size(), bd::kPackMaxInput);
    Bytes out = bd::packGraphics(in.data(), in.size());
    return bd::tool::writeWholeFile(argv[0], argv[2], out.data(), out.size());
}

int runUnpack(int argc, char** argv) {
    if (argc != 3) return bd::tool::fail("usage: unpack IN OUT");
    Bytes in;
    if (!readWhole(argv[1], in)) return bd::tool::fail("cannot read %s", argv[1]);
    // The stream itself tells its unpacked length. Zero or less is refused before the cast below,
    // which would turn a negative length into a huge allocation.
    int64_t length = bd::packedStreamLength(in.data(), in.size());
    if (length <= 0) return bd::tool::fail("%s: not a packed stream (no length)", argv[1]);
    Bytes out(static_cast<size_t>(length));
    // The output buffer has exactly the announced length, and nothing is written to OUT unless the
    // whole stream unpacks.
    if (!bd::unpackGraphics(in.data(), in.size(), out.data(), out.size()))
        return bd::tool::fail("%s: malformed packed stream", argv[1]);
    return bd::tool::writeWholeFile(argv[0], argv[2], out.data(), out.size());
}

// Returns 1 on success and 0 on failure, with error passed to the PNG reader to fill. The pixels
// are moved out of the local PNG, not copied.
int loadImage(const std::filesystem::path& path, bd::GraphicsImage& image, std::string& error) {
    bd::png::Image png;
    if (!bd::png::readPng(path.string(), png, error)) return 0;
    image.width = png.width;
    image.height = png.height;
    image.rgba = std::move(png.rgba);
    return 1;
}

int runPackGraphics(int argc, char** argv) {
    const char* manifestPath = nullptr;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) {
            manifestPath = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outPath = argv[++i];
        } else {
            return bd::tool::fail("usage: pack-graphics --manifest DIR/manifest.txt --out FILE");
        }
    }
    if (manifestPath == nullptr || outPath == nullptr)
        return bd::tool::fail("usage: pack-graphics --manifest DIR/manifest.txt --out FILE");
    Bytes text;
    if (!readWhole(manifestPath, text)) return bd::tool::fail("cannot read %s", manifestPath);
    std::vector<bd::ManifestEntry> entries;
    std::string error;
    if (!bd::parseGraphicsManifest(std::string(text.begin(), text.end()), entries, error))
        return bd::tool::fail("%s: %s", manifestPath, error.c_str());

    // Image names count from the manifest's folder, not from the working directory. For a bare
    // manifest.txt the parent is empty and the names are used as they stand.
    const std::filesystem::path folder = std::filesystem::path(manifestPath).parent_path();
    auto sources = std::make_unique<bd::GraphicsSources>();
    for (const bd::ManifestEntry& e : entries) {
        for (const std::string& name : e.files) {
            bd::GraphicsImage image;
            if (!loadImage(folder / name, image, error))
                return bd::tool::fail("%s: line %d: %s", manifestPath, e.line, error.c_str());
            // A type entry gathers its images as frames in the order its files are listed, so that
            // order sets the frame numbers. A glyph or picture has one slot per index, and a later
            // image for the same index replaces the earlier one.
            switch (e.kind) {
                case bd::ManifestEntry::TypeEntry: sources->frames[e.index].push_back(std::move(image)); break;
                case bd::ManifestEntry::GlyphEntry: sources->glyphs[e.index] = std::move(image); break;
                case bd::ManifestEntry::PictureEntry: sources->pictures[e.index] = std::move(image); break;
            }
        }
    }
    Bytes file;
    if (!bd::buildGraphicsFile(*sources, file, error)) return bd::tool::fail("%s", error.c_str());
    if (bd::tool::writeWholeFile(argv[0], outPath, file.data(), file.size()) != 0) return 2;
    std::printf("%s: %zu bytes packed, %zu bytes of headroom under %zu\n", outPath, file.size(),
                bd::kGraphicsFileMax - file.size(), bd::kGraphicsFileMax);
    return 0;
}

bd::tool::ToolCommand pack{"pack", "pack IN OUT   pack a raw byte stream", runPack};
bd::tool::ToolCommand unpack{"unpack", "unpack IN OUT   unpack a packed stream (refuses a malformed one)", runUnpack};
bd::tool::ToolCommand packGraphics{"pack-graphics",
                                   "pack-graphics --manifest DIR/manifest.txt --out FILE   build the graphics file",
                                   runPackGraphics};

}  // namespace
