#include "session/step.h"

#include <cstring>

#include "rules/rules.h"
#include "session/camera.h"
#include "water/water.h"

namespace bd {

namespace {

inline uint64_t load8(const int8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether any of the eight codes in v lies in [14, 55], where every code whose rule waits for
// its animation lies. Codes are 0..62, so no byte carries into the next.
inline bool maybeTimed(uint64_t v) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t atLeast = (v + ones * (128 - 14)) & high;  // x >= 14 sets the high bit
    const uint64_t atMost = ~(v + ones * (127 - 55)) & high;  // x <= 55 keeps it clear
    return (atLeast & atMost) != 0;
}
static_assert(ruleWaitsForAnimation(14) && ruleWaitsForAnimation(55));

// Steps on the animations that some rule waits for, and no other.
void advanceTimedAnimations(World& world) {
    const int end = world.mapWidth > 0 ? mapIndex(world.mapWidth - 1, world.mapHeight - 1, kTop) + 1 : 0;
    int i = 0;
    for (; i + 8 <= end; i += 8) {
        if (!maybeTimed(load8(world.map + i))) continue;
        for (int j = i; j < i + 8; ++j)
            if (ruleWaitsForAnimation(world.map[j])) advanceAnimation(world.cells[j], ObjectTypeTable[world.map[j]]);
    }
    for (; i < end; ++i)
        if (ruleWaitsForAnimation(world.map[i])) advanceAnimation(world.cells[i], ObjectTypeTable[world.map[i]]);
}

}  // namespace

void stepRulesFrame(Game& game, int32_t key) {
    stepRulesWater(game);
    stepRulesAfterWater(game, key);
}

void stepRulesWater(Game& game) { waterStep(game.water, false); }

void stepRulesAfterWater(Game& game, int32_t key) {
    if (key >= 1 && key <= 4) {
        game.hero.directionRequest = key;
        game.tick.tickCounter = 3;  // the key's rule step runs in this very frame
    }
    worldTickAfterWater(game);
    advanceTimedAnimations(game.world);
}

void stepFrame(Game& game, int32_t key, bool withWaterTiles) {
    followHero(game);
    if (key >= 1 && key <= 4) {
        game.hero.directionRequest = key;
        game.tick.tickCounter = 3;  // the key's rule step runs in this very frame
    }
    worldTick(game, withWaterTiles);
    game.shown.effort = game.hero.effortCountdown;
    advanceAnimations(game.world, game.hero.effortCountdown);
    game.shown.banner = game.banner.bannerTicks > 0;
    if (game.shown.banner) --game.banner.bannerTicks;
}

}  // namespace bd
