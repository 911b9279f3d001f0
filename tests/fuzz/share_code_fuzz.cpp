// Share codes as pasted or linked: refused with a reason, or a level that loads as a source
// does, whose code is the very text handed over, and which can be started and ticked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "rules/rules.h"
#include "session/level_start.h"
#include "session/share_code.h"
#include "world/level.h"
#include "world/level_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto shared = std::make_unique<bd::SharedLevel>();
    static auto game = std::make_unique<bd::Game>();
    bd::ShareCodeRefusal refusal;
    if (!bd::decodeShareCode(reinterpret_cast<const char*>(data), size, *shared, refusal)) {
        if (refusal.reason.empty() || refusal.position == 0 || refusal.position > size + 1) std::abort();
        return 0;
    }
    // One form per level: the level and solution encode to the code handed over (white space
    // around it aside).
    std::string again, error;
    if (!bd::encodeShareCode(shared->map, shared->hasSolution ? &shared->solution : nullptr, again, error)) std::abort();
    const std::string given(reinterpret_cast<const char*>(data), size);
    if (given.find(again) == std::string::npos) std::abort();
    *game = bd::Game{};
    bd::loadLevelIntoMap(*game, game->hero.effortCountdown, shared->map.level.width, shared->map.level.height,
                         shared->map.level.cells);
    for (int frame = 0; frame < 6; ++frame) {
        game->hero.directionRequest = frame % 5;
        bd::worldTick(*game);
    }
    return 0;
}
