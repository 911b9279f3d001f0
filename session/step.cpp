#include "session/step.h"

#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rules/rules.h"
#include "session/camera.h"
#include "water/water.h"

namespace bd {

namespace {

// A bit for each of the 16 codes at p that lies in [14, 55], where every code whose rule waits
// for its animation lies. Codes are 0..62.
inline uint32_t maybeTimed16(const int8_t* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(14));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(55 - 14)), v)));
#else
    uint32_t m = 0;
    for (int j = 0; j < 16; ++j) m |= static_cast<uint32_t>(p[j] >= 14 && p[j] <= 55) << j;
    return m;
#endif
}
static_assert(ruleWaitsForAnimation(14) && ruleWaitsForAnimation(55));

inline void advanceIfTimed(World& world, int i) {
    if (ruleWaitsForAnimation(world.map[i])) advanceAnimation(world.cells[i], ObjectTypeTable[world.map[i]]);
}

// Steps on the animations that some rule waits for, and no other.
void advanceTimedAnimations(World& world) {
    const int end = world.mapWidth > 0 ? mapIndex(world.mapWidth - 1, world.mapHeight - 1, kTop) + 1 : 0;
    int i = 0;
    for (; i + 16 <= end; i += 16)
        for (uint32_t m = maybeTimed16(world.map + i); m != 0; m &= m - 1) advanceIfTimed(world, i + std::countr_zero(m));
    for (; i < end; ++i) advanceIfTimed(world, i);
}

}  // namespace

void stepRulesFrame(Game& game, int32_t key) {
    stepRulesWater(game);
    stepRulesAfterWater(game, key);
}

void stepRulesWater(Game& game) { waterStep(game.water, false); }

void stepRulesAfterWater(Game& game, int32_t key) {
    takeDirectionKey(game, key);  // the key's rule step runs in this very frame
    worldTickAfterWater(game);
    advanceTimedAnimations(game.world);
}

void stepRulesAfterWater(Game& game, int32_t key, FrameChanges& changes) { stepRulesAfterWater(game, key, changes, nullptr); }

void stepRulesAfterWater(Game& game, int32_t key, FrameChanges& changes, const RuleScan* scan) {
    takeDirectionKey(game, key);  // the key's rule step runs in this very frame
    RuleChanges rule;
    rule.ruleStep = false;
    worldTickAfterWater(game, &rule, scan);
    changes.water = rule.ruleStep && rule.water;
    if (rule.ruleStep)
        std::memcpy(changes.placed, rule.placed, sizeof changes.placed);
    else
        std::memset(changes.placed, 0, sizeof changes.placed);
    // Where the timed animations are, as the rule step left them or as the frame found them.
    const uint64_t* const timed = rule.ruleStep ? rule.timed : scan != nullptr ? scan->timed : nullptr;
    if (timed == nullptr) return advanceTimedAnimations(game.world);
    for (size_t w = 0; w < std::size(rule.timed); ++w)
        for (uint64_t bits = timed[w]; bits != 0; bits &= bits - 1) {
            const int i = static_cast<int>(64 * w) + std::countr_zero(bits);
            advanceAnimation(game.world.cells[i], ObjectTypeTable[game.world.map[i]]);
        }
}

void stepFrame(Game& game, int32_t key, bool withWaterTiles) {
    followHero(game);
    takeDirectionKey(game, key);  // the key's rule step runs in this very frame
    worldTick(game, withWaterTiles);
    game.shown.effort = game.hero.effortCountdown;
    advanceAnimations(game.world, game.hero.effortCountdown);
    game.shown.banner = game.banner.bannerTicks > 0;
    if (game.shown.banner) --game.banner.bannerTicks;
}

}  // namespace bd
