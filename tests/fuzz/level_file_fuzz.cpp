// The level file: any bytes either load or are refused; every level that loads can be started,
// ticked and drawn with the game's own pictures.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/compose.h"
#include "rules/rules.h"
#include "tests/fuzz/fuzz_support.h"
#include "session/level_start.h"
#include "world/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto table = std::make_unique<bd::LevelTable>();
    static auto game = std::make_unique<bd::Game>();
    static auto back = std::make_unique<bd::BackBuffer>();
    char why[160];
    if (!bd::loadLevelBytes(*table, data, size, why, sizeof why)) return 0;
    const bd::SpriteBank* bank = bd::fuzz::gameSprites();
    // A few levels per input: the first, the last and one the input picks.
    const int32_t picks[] = {0, bd::kLevelCount - 1, size > 4 ? data[4] % bd::kLevelCount : 1};
    for (int32_t n : picks) {
        *game = bd::Game{};
        bd::startLevel(*game, *table, n);
        for (int frame = 0; frame < 6; ++frame) {
            game->hero.directionRequest = frame % 5;
            if (bank != nullptr) bd::composeFrame(*game, *bank, *back, game->hero.effortCountdown);
            else bd::worldTick(*game);
        }
    }
    return 0;
}
