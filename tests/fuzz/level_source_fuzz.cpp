// The level source text: parsed or refused with a reason; what parses is checked as the level
// packer checks it, and can be started and ticked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rules/rules.h"
#include "session/level_start.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "world/text_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto map = std::make_unique<bd::TextMap>();
    static auto game = std::make_unique<bd::Game>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    char error[256];
    if (!bd::parseTextMap(text.c_str(), *map, error, sizeof error)) return 0;
    bd::checkLevelSource(*map, error, sizeof error);
    *game = bd::Game{};
    bd::loadLevelIntoMap(*game, game->hero.effortCountdown, map->level.width, map->level.height, map->level.cells);
    for (int frame = 0; frame < 6; ++frame) {
        game->hero.directionRequest = frame % 5;
        bd::worldTick(*game);
    }
    return 0;
}
