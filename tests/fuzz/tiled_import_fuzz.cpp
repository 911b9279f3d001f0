// A Tiled map (TMX or JSON): read as a level or refused with a one-line reason; what reads is
// written out as TMX again and reads back as the same level, and can be started and ticked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "rules/rules.h"
#include "session/level_start.h"
#include "world/level.h"
#include "world/tiled_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto map = std::make_unique<bd::TextMap>();
    static auto game = std::make_unique<bd::Game>();
    std::string error;
    if (!bd::readTiledMap(reinterpret_cast<const char*>(data), size, *map, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    static auto again = std::make_unique<bd::TextMap>();
    const bd::TiledTileImage image{"tiles.png", 210, 126, 10, 21};
    const std::string xml = bd::tiledMapXml(*map, image);
    if (!bd::readTiledMap(xml.data(), xml.size(), *again, error)) std::abort();
    const size_t cells = static_cast<size_t>(map->level.width) * static_cast<size_t>(map->level.height) * 3;
    if (again->level.width != map->level.width || again->level.height != map->level.height ||
        std::memcmp(again->level.cells, map->level.cells, cells) != 0 || std::strcmp(again->title, map->title) != 0 ||
        std::strcmp(again->note, map->note) != 0 || std::strcmp(again->needs, map->needs) != 0)
        std::abort();
    *game = bd::Game{};
    bd::loadLevelIntoMap(*game, game->hero.effortCountdown, map->level.width, map->level.height, map->level.cells);
    for (int frame = 0; frame < 6; ++frame) {
        game->hero.directionRequest = frame % 5;
        bd::worldTick(*game);
    }
    return 0;
}
