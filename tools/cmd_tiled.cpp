// barrowdeep-tool tiled: a level out to the Tiled map editor and back.
//
//   tiled export LEVEL.txt OUT.tmx [--data DIR]   the map as TMX, its tileset's picture beside it
//   tiled import IN.tmx|IN.tmj OUT.txt            a Tiled map (TMX with CSV data, or JSON) as a level source
//
// The tileset is drawn from the game's own sprites (GrDataC.dat of the data folder: --data DIR,
// else the one the game finds). A Tiled file is read as untrusted input (world/tiled_map.h); what
// it holds that is not a level of ours is refused as "FILE:LINE: reason" (exit 2).
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "data/png_io.h"
#include "gfx/sprites.h"
#include "tools/level_measures.h"
#include "tools/tool.h"
#include "world/datafolder.h"
#include "world/level_pack.h"
#include "world/safe_file.h"
#include "world/tiled_map.h"

namespace {

using bd::tool::fail;

constexpr int kTile = 21;      // a sprite's size, and so a tile's
constexpr int kColumns = 10;   // tiles a row in the tileset's picture
const char* const kTilesFile = "barrowdeep-tiles.png";

// "line N: reason" of the reader becomes "FILE:N: reason".
std::string withFile(const std::string& path, const std::string& message) {
    int line = 0, used = 0;
    if (std::sscanf(message.c_str(), "line %d: %n", &line, &used) == 1 && used > 0)
        return path + ":" + std::to_string(line) + ": " + message.substr(static_cast<size_t>(used));
    return path + ": " + message;
}

// A tile's picture: the object's first frame, upright, over nothing (Tiled shows the layers below
// through it). A sprite the game never shows (the spring) is marked by a dotted square.
void drawTile(bd::png::Image& img, const bd::Sprite& s, int tile) {
    const int x0 = (tile % kColumns) * kTile, y0 = (tile / kColumns) * kTile;
    bool seen = false;
    for (int y = 0; y < kTile && y < s.height; ++y)
        for (int x = 0; x < kTile && x < s.width; ++x) {
            const uint8_t* p = &s.pixels[(static_cast<size_t>(s.height - 1 - y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4];
            uint8_t* d = &img.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(img.width) + static_cast<size_t>(x0 + x)) * 4];
            std::memcpy(d, p, 4);
            seen = seen || p[3] != 0;
        }
    if (seen) return;
    for (int i = 1; i < kTile - 1; i += 2) {
        const int edge[4][2] = {{i, 1}, {i, kTile - 2}, {1, i}, {kTile - 2, i}};
        for (const auto& e : edge) {
            uint8_t* d = &img.rgba[(static_cast<size_t>(y0 + e[1]) * static_cast<size_t>(img.width) + static_cast<size_t>(x0 + e[0])) * 4];
            d[0] = 120, d[1] = 220, d[2] = 255, d[3] = 255;
        }
    }
}

int runExport(const char* levelPath, const char* outPath, const char* dataDir) {
    auto map = std::make_unique<bd::TextMap>();
    std::string error;
    if (!bd::readLevelSource(levelPath, *map, error)) {
        bd::tool::sayError(error);
        return 2;
    }
    std::string graphics;
    if (dataDir != nullptr) {
        graphics = std::string(dataDir) + "/GrDataC.dat";
    } else {
        char folder[bd::kPathMax];
        bd::getDataFolder(folder);
        if (folder[0] == '\0') return fail("tiled: no data folder for the sprites (%s); give --data DIR", bd::dataFolderProblem());
        graphics = std::string(folder) + "GrDataC.dat";
    }
    auto bank = std::make_unique<bd::SpriteBank>();
    if (!bd::loadSpriteBankFrom(*bank, graphics.c_str())) {
        bd::freeSpriteBank(*bank);
        return fail("tiled: %s: the game cannot load this graphics file", graphics.c_str());
    }
    bd::png::Image tiles;
    bd::TiledTileImage image;
    image.file = kTilesFile;
    image.columns = kColumns;
    image.tileSize = kTile;
    image.width = tiles.width = kColumns * kTile;
    image.height = tiles.height = (bd::tiledTileCount() + kColumns - 1) / kColumns * kTile;
    tiles.rgba.assign(static_cast<size_t>(tiles.width) * static_cast<size_t>(tiles.height) * 4, 0);
    for (int t = 0; t < bd::tiledTileCount(); ++t) drawTile(tiles, bank->objects[bd::tiledTileCode(t)][0], t);
    bd::freeSpriteBank(*bank);

    const std::filesystem::path folder = std::filesystem::path(outPath).parent_path();
    const std::string pngPath = (folder.empty() ? std::filesystem::path(kTilesFile) : folder / kTilesFile).string();
    if (!bd::png::writePng(pngPath, tiles, error)) return fail("tiled: cannot write %s", error.c_str());
    const std::string xml = bd::tiledMapXml(*map, image);
    return bd::tool::writeWholeFile("tiled", outPath, xml.data(), xml.size());
}

int runImport(const char* inPath, const char* outPath) {
    std::string text, why;
    switch (bd::readFileSafely(inPath, bd::kTiledFileMax, text, why)) {
        case bd::ReadResult::Read: break;
        case bd::ReadResult::Missing: return fail("tiled: %s is missing", inPath);
        case bd::ReadResult::Refused: return fail("tiled: %s %s", inPath, why.c_str());
    }
    auto map = std::make_unique<bd::TextMap>();
    std::string error;
    if (!bd::readTiledMap(text.data(), text.size(), *map, error)) {
        bd::tool::sayError(withFile(inPath, error));
        return 2;
    }
    const std::string source = bd::levelSourceText(*map);
    return bd::tool::writeWholeFile("tiled", outPath, source.data(), source.size());
}

int runTiled(int argc, char** argv) {
    const char* dataDir = nullptr;
    const char* args[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) dataDir = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1] != '\0') return fail("tiled: unknown option '%s'", argv[i]);
        else if (count < 3) args[count++] = argv[i];
        else return fail("tiled: unexpected argument '%s'", argv[i]);
    }
    if (count == 3 && std::strcmp(args[0], "export") == 0) return runExport(args[1], args[2], dataDir);
    if (count == 3 && std::strcmp(args[0], "import") == 0 && dataDir == nullptr) return runImport(args[1], args[2]);
    return fail("tiled: tiled export LEVEL.txt OUT.tmx [--data DIR] | tiled import IN.tmx|IN.tmj OUT.txt");
}

bd::tool::ToolCommand tiled{"tiled",
                            "tiled export LEVEL.txt OUT.tmx [--data DIR] | import IN.tmx|IN.tmj OUT.txt   a level out to the Tiled map editor and back",
                            runTiled};

}  // namespace
