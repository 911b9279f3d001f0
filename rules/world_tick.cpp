// The world tick: the water flows on every call, and every third call (or at once after a
// direction key) one rule step visits the level from the bottom row up, left to right, and runs
// the ground, middle-layer, top-layer and heat rules of each cell in that order.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BD_NIBBLE_LOOKUP 1
#endif

#include "rules/animation.h"
#include "rules/rules.h"
#include "rules/visits.h"
#include "water/water.h"
#include "world/level.h"

namespace bd {

namespace {

inline CellState& stateAt(Game& g, int x, int y, int k) { return g.world.cells[mapIndex(x, y, k)]; }
inline bool finished(Game& g, int x, int y, int k) { return stateAnimDone(stateAt(g, x, y, k)) != 0; }
inline int32_t weightOf(int id) { return ObjectWeightTable[id]; }

// Raises a rule counter and returns its value from before.
inline int raiseCounter(CellState& s) {
    const int old = s.counter;
    s.counter = static_cast<int8_t>(old + 1);
    return old;
}

// A weight this heavy loads a pressure plate.
constexpr int32_t kPlateLoad = 20;
// Rule steps that lava holds an object before carrying it one cell left, and with what strength.
constexpr int kLavaHold = 6;
constexpr int32_t kLavaStrength = 50;
constexpr int32_t kExplosionStrength = 180;
constexpr int32_t kCrateRiseStrength = 85;
constexpr int32_t kCrateFallStrength = 20;
// Rule steps a spring waits before flooding its cell again.
constexpr int kSpringWait = 14;

bool topRowFull(const Water& water, int x, int y) {
    return waterInTopRow(water, x, y, 0) && waterInTopRow(water, x, y, 1) && waterInTopRow(water, x, y, 2);
}

bool bottomRowWet(const Water& water, int x, int y) {
    return waterInBottomRow(water, x, y, 0) || waterInBottomRow(water, x, y, 1) || waterInBottomRow(water, x, y, 2);
}

// ---- The first scan: what holds for the whole level at this step ----

// The codes the survey reads, whatever their layer: cells holding none of them change nothing.
constexpr bool surveyed(int code) { return code == PressurePlate || code == Ball || isAnyHero(code); }

// Looks at map byte i, one that may hold a surveyed code. heroKey orders hero cells as the
// row-by-row scan meets them (bottom row first, left to right): the last one met is kept.
inline void surveyByte(const Game& g, int i, RuleScan& scan) {
    const int x = i / 39, y = (i % 39) / 3, k = i % 3;
    if (y >= g.world.mapHeight) return;
    const int code = g.world.map[i];
    if (k == kGround) {
        if (code == PressurePlate && weightOf(g.world.map[i + 1]) < kPlateLoad) scan.platesLoaded = 0;
    } else if (k == kMiddle) {
        if (code == Ball) scan.noBallLeft = 0;
        if (isAnyHero(code) && y * kMapMaxWidth + x > scan.heroKey) scan.heroKey = y * kMapMaxWidth + x;
    }
}

// ---- Ground rules ----

// While a switch is on, a nozzle not drowned at its mouth burns with a flame two cells high;
// when the switch goes off the flame dies.
void runFlameNozzle(Game& g, int x, int y) {
    const bool above = insideLevel(g.world, x, y + 1);
    if (g.tick.switchOn == 1 && !waterInTopRow(g.water, x, y, 1)) {
        if (above) placeObject(g, x, y + 1, kTop, UpperFlame);
        placeObject(g, x, y, kTop, LowerFlame);
    } else if (g.tick.switchOn == 0 && layerAt(g, x, y, kTop) == LowerFlame) {
        if (above) placeObject(g, x, y + 1, kTop, Empty);
        placeObject(g, x, y, kTop, Empty);
    }
}

// Lava holds what stands on it for a while and then carries it one cell to the left.
void carryOnLava(Game& g, int x, int y) {
    const int middle = layerAt(g, x, y, kMiddle);
    if (weightOf(middle) == 0 || middle == Explosion) return;
    CellState& lava = stateAt(g, x, y, kGround);
    if (lava.counter < kLavaHold) {
        ++lava.counter;
        return;
    }
    lava.counter = 0;
    int32_t strength = kLavaStrength;
    pushObject(g, x, y, -1, 0, strength, middle);
}

// An open gate closes while some plate is bare, unless something stands in it; a mine caught in
// the closing gate goes off instead.
void closeGate(Game& g, int x, int y) {
    if (g.tick.platesLoaded != 0) return;
    const int middle = layerAt(g, x, y, kMiddle);
    if (middle == Empty) {
        placeObject(g, x, y, kGround, Floor);
        placeObject(g, x, y, kMiddle, ClosedGate);
    } else if (middle == Mine) {
        placeObject(g, x, y, kMiddle, Explosion);
    }
}

// What a visit does for the code in a layer of its cell; hot is raised for the heat rules.
using Rule = void (*)(Game& g, int x, int y, bool& hot);
// The rule of each code in one layer; codes with none are left empty.
struct LayerRules {
    Rule of[256]{};
    constexpr void set(int code, Rule rule) { of[code] = rule; }
};

constexpr LayerRules kGroundRules = [] {
    LayerRules r;
    r.set(FlameNozzle, [](Game& g, int x, int y, bool&) { runFlameNozzle(g, x, y); });
    r.set(Lava, [](Game& g, int x, int y, bool& hot) {
        hot = true;
        carryOnLava(g, x, y);
    });
    r.set(OpenGate, [](Game& g, int x, int y, bool&) { closeGate(g, x, y); });
    return r;
}();

// ---- Middle-layer rules ----

// A thrown switch keeps the nozzles burning while it swings, and springs back when done.
void runThrownSwitch(Game& g, int x, int y) {
    if (finished(g, x, y, kMiddle)) {
        placeObject(g, x, y, kMiddle, Switch);
        g.tick.switchOn = 0;
    } else {
        g.tick.switchOn = 1;
    }
}

void douseTorch(Game& g, int x, int y) {
    if (waterInTopRow(g.water, x, y, 0) || waterInTopRow(g.water, x, y, 1))
        placeObject(g, x, y, kMiddle, Torch);
}

// A lit keg or bomb explodes when its fuse has burnt down.
void explodeWhenBurntDown(Game& g, int x, int y) {
    if (finished(g, x, y, kMiddle)) placeObject(g, x, y, kMiddle, Explosion);
}

// What the blast does to the middle layer of a neighbour before pushing into it.
struct BlastChange {
    int8_t from;
    int8_t to;
};
constexpr BlastChange kBlastChanges[] = {
    {LitTorch, Torch},  // blown out
    {Keg, LitKeg},
    {Bomb, LitBomb},
};

void blastNeighbour(Game& g, int nx, int ny) {
    const int middle = layerAt(g, nx, ny, kMiddle);
    for (const BlastChange& c : kBlastChanges)
        if (middle == c.from) placeObject(g, nx, ny, kMiddle, c.to);
    if (middle == StainedGlass) {
        placeObject(g, nx, ny, kMiddle, Empty);
        placeObject(g, nx, ny, kGround, ShatteredGlass);
        noteWaterChange();
        waterClearCell(g.water, nx, ny);
    }
    if (layerAt(g, nx, ny, kTop) == BreakableWall) {
        placeObject(g, nx, ny, kGround, Rubble);
        if (layerAt(g, nx, ny, kMiddle) == Wall) placeObject(g, nx, ny, kMiddle, Empty);
        placeObject(g, nx, ny, kTop, Empty);
        noteWaterChange();
        waterClearCell(g.water, nx, ny);
    }
}

// An explosion spreads once, at its third frame, into each neighbour it can push its way into;
// it stays where it is too, and vanishes when its animation is over.
void spreadExplosion(Game& g, int x, int y) {
    if (finished(g, x, y, kMiddle)) {
        placeObject(g, x, y, kMiddle, Empty);
        return;
    }
    CellState& s = stateAt(g, x, y, kMiddle);
    if (s.counter != 0 || s.frame < 2) return;
    s.counter = 1;  // the copies it leaves in its neighbours never spread again
    const CellState kept = s;
    for (int d = 0; d < 4; ++d) {
        const int nx = x + kDirX[d], ny = y + kDirY[d];
        if (!insideLevel(g.world, nx, ny)) continue;
        blastNeighbour(g, nx, ny);
        int32_t strength = kExplosionStrength;
        pushObject(g, x, y, kDirX[d], kDirY[d], strength, Explosion);
        g.world.map[mapIndex(x, y, kMiddle)] = Explosion;
        stateAt(g, x, y, kMiddle) = kept;
    }
    noteWaterChange();
    waterMarkDrains(g.water, g.world);
}

void finishKeyTurning(Game& g, int x, int y) {
    if (!finished(g, x, y, kMiddle)) return;
    placeObject(g, x, y, kMiddle, Empty);
    noteWaterChange();
    waterClearCell(g.water, x, y);
}

void openExitDoor(Game& g, int x, int y) {
    if (g.tick.noBallLeft != 1) return;
    placeObject(g, x, y, kMiddle, OpeningDoor);
    noteWaterChange();
    waterClearCell(g.water, x, y);
}

void revealExit(Game& g, int x, int y) {
    if (!finished(g, x, y, kMiddle)) return;
    placeObject(g, x, y, kMiddle, Empty);
    placeObject(g, x, y, kTop, Exit);
    noteWaterChange();
    waterMarkDrains(g.water, g.world);
}

void fillBox(Game& g, int x, int y) {
    if (finished(g, x, y, kMiddle)) placeObject(g, x, y, kMiddle, FilledBox);
}

// A crate floats up through water that fills its top and sinks through anything that does not
// hold it; rising against a mine sets the mine off.
void floatOrSinkCrate(Game& g, int x, int y) {
    if (topRowFull(g.water, x, y)) {
        if (!insideLevel(g.world, x, y + 1)) return;
        const int above = layerAt(g, x, y + 1, kMiddle);
        if (above == Mine) {
            placeObject(g, x, y + 1, kMiddle, Explosion);
        } else if (above != Explosion) {
            int32_t strength = kCrateRiseStrength;
            pushObject(g, x, y, 0, +1, strength, Crate);
        }
        return;
    }
    if (!insideLevel(g.world, x, y - 1) || topRowFull(g.water, x, y - 1)) return;
    int32_t strength = kCrateFallStrength;
    pushObject(g, x, y, 0, -1, strength, Crate);
}

void burnOutCrate(Game& g, int x, int y) {
    if (finished(g, x, y, kMiddle)) placeObject(g, x, y, kMiddle, Empty);
}

void openGate(Game& g, int x, int y) {
    if (g.tick.platesLoaded != 1) return;
    placeObject(g, x, y, kGround, OpenGate);
    placeObject(g, x, y, kMiddle, Empty);
}

constexpr LayerRules kMiddleRules = [] {
    LayerRules r;
    constexpr Rule hero = [](Game& g, int x, int y, bool&) { walkHero(g, x, y); };
    r.set(HeroLeft, hero);
    r.set(HeroRight, hero);
    r.set(ThrownSwitch, [](Game& g, int x, int y, bool&) { runThrownSwitch(g, x, y); });
    r.set(LitTorch, [](Game& g, int x, int y, bool&) { douseTorch(g, x, y); });
    constexpr Rule fuse = [](Game& g, int x, int y, bool&) { explodeWhenBurntDown(g, x, y); };
    r.set(LitKeg, fuse);
    r.set(LitBomb, fuse);
    r.set(Explosion, [](Game& g, int x, int y, bool&) { spreadExplosion(g, x, y); });
    r.set(KeyTurning, [](Game& g, int x, int y, bool&) { finishKeyTurning(g, x, y); });
    r.set(ExitDoor, [](Game& g, int x, int y, bool&) { openExitDoor(g, x, y); });
    r.set(OpeningDoor, [](Game& g, int x, int y, bool&) { revealExit(g, x, y); });
    r.set(BallDropping, [](Game& g, int x, int y, bool&) { fillBox(g, x, y); });
    constexpr Rule burnt = [](Game& g, int x, int y, bool&) { recoverBurntHero(g, x, y); };
    r.set(BurntHeroLeft, burnt);
    r.set(BurntHeroRight, burnt);
    r.set(Crate, [](Game& g, int x, int y, bool&) { floatOrSinkCrate(g, x, y); });
    r.set(BurningCrate, [](Game& g, int x, int y, bool&) { burnOutCrate(g, x, y); });
    r.set(ClosedGate, [](Game& g, int x, int y, bool&) { openGate(g, x, y); });
    return r;
}();

// ---- Top-layer rules ----

// The exit takes away whatever stands on it; the hero on his feet so finishes the level.
void takeAwayOnExit(Game& g, int x, int y) {
    const int middle = layerAt(g, x, y, kMiddle);
    if (isHero(middle)) g.progress.advanceRequest = 1;
    if (middle == Empty) return;
    placeObject(g, x, y, kMiddle, Empty);
    playSound(g, SoundTelep);
}

// Fire goes out at the second step with water at its foot.
void quenchFire(Game& g, int x, int y) {
    if (!bottomRowWet(g.water, x, y)) return;
    if (raiseCounter(stateAt(g, x, y, kTop)) >= 1) placeObject(g, x, y, kTop, Empty);
}

void runSpring(Game& g, int x, int y) {
    CellState& s = stateAt(g, x, y, kTop);
    if (raiseCounter(s) < kSpringWait) return;
    noteWaterChange();
    waterSetCellBits(g.water, x, y, true, kWaterFull);
    s.counter = 0;
}

constexpr LayerRules kTopRules = [] {
    LayerRules r;
    constexpr Rule flame = [](Game&, int, int, bool& hot) { hot = true; };
    r.set(UpperFlame, flame);
    r.set(LowerFlame, flame);
    r.set(Exit, [](Game& g, int x, int y, bool&) { takeAwayOnExit(g, x, y); });
    r.set(Fire, [](Game& g, int x, int y, bool& hot) {
        quenchFire(g, x, y);
        hot = true;  // even on the step it goes out
    });
    r.set(Spring, [](Game& g, int x, int y, bool&) { runSpring(g, x, y); });
    return r;
}();

// ---- Heat rules ----

// What a hot cell does to its middle-layer object: after more than `steps` rule steps in heat
// over its life, it becomes `becomes`.
struct Burning {
    int8_t code;
    int8_t steps;
    int8_t becomes;
};
constexpr Burning kBurnings[] = {
    {Torch, 3, LitTorch},
    {Keg, 3, LitKeg},
    {Crate, 2, BurningCrate},
    {Mine, 6, Explosion},
    {Bomb, 3, LitBomb},
};

void heatRule(Game& g, int x, int y) {
    const int middle = layerAt(g, x, y, kMiddle);
    if (isHero(middle)) {
        escapeHeat(g, x, y);
        return;
    }
    for (const Burning& b : kBurnings) {
        if (middle != b.code) continue;
        if (raiseCounter(stateAt(g, x, y, kMiddle)) >= b.steps) placeObject(g, x, y, kMiddle, b.becomes);
        return;
    }
}

// For each code, a bit for each layer whose rules act on it (1 ground, 2 middle, 4 top), read
// off the rule tables themselves.
constexpr std::array<uint8_t, 256> kActsOn = [] {
    std::array<uint8_t, 256> acts{};
    for (int c = 0; c < 256; ++c)
        acts[c] = static_cast<uint8_t>((kGroundRules.of[c] ? 1 : 0) | (kMiddleRules.of[c] ? 2 : 0) | (kTopRules.of[c] ? 4 : 0));
    return acts;
}();

inline Rule ruleOf(const LayerRules& rules, const Game& g, int x, int y, int k) {
    return rules.of[static_cast<uint8_t>(layerAt(g, x, y, k))];
}

// Each rule reads its layer afresh, so it sees what the rules before it did in this visit. A cell
// none of whose three codes has a rule is left at once: nothing runs there and nothing gets hot.
void visitCell(Game& g, int x, int y) {
    const int8_t* cell = g.world.map + mapIndex(x, y, kGround);
    const auto acts = [](int8_t code, int bit) { return kActsOn[static_cast<uint8_t>(code)] & bit; };
    if ((acts(cell[kGround], 1) | acts(cell[kMiddle], 2) | acts(cell[kTop], 4)) == 0) return;
    bool hot = false;
    if (const Rule r = ruleOf(kGroundRules, g, x, y, kGround)) r(g, x, y, hot);
    if (const Rule r = ruleOf(kMiddleRules, g, x, y, kMiddle)) r(g, x, y, hot);
    if (const Rule r = ruleOf(kTopRules, g, x, y, kTop)) r(g, x, y, hot);
    if (hot) heatRule(g, x, y);
}

// ---- The first scan: what holds for the whole level at this step, and where rules act ----

constexpr bool hasRule(int code) { return code >= 0 && code < 256 && kActsOn[static_cast<size_t>(code)] != 0; }

// Map byte i holds a code with a rule (in some layer: the visit looks again, layer by layer).
inline void noteRuleAt(const Game& g, int i, RuleScan& scan) {
    const int x = i / 39, y = (i % 39) / 3;
    if (y >= g.world.mapHeight) return;
    const int key = y * kMapMaxWidth + x;
    scan.cells[key >> 6] |= uint64_t{1} << (key & 63);
}

inline void noteTimed(uint64_t* timed, int i, bool on) {
    const uint64_t bit = uint64_t{1} << (i & 63);
    timed[i >> 6] = on ? timed[i >> 6] | bit : timed[i >> 6] & ~bit;
}

#if defined(BD_NIBBLE_LOOKUP)
// A set of codes 0..63 as 16 bytes, one for each low four bits of a code, with a bit for each
// high two: a byte shuffle looks up sixteen codes at once.
struct NibbleSet {
    alignas(16) uint8_t lo[16];
};
constexpr NibbleSet nibbleSet(bool (*in)(int)) {
    NibbleSet n{};
    for (int code = 0; code < 64; ++code)
        if (in(code)) n.lo[code & 15] = static_cast<uint8_t>(n.lo[code & 15] | (1 << (code >> 4)));
    return n;
}
constexpr NibbleSet kRuleCodes = nibbleSet(hasRule);
constexpr NibbleSet kSurveyCodes = nibbleSet(surveyed);
constexpr bool timed(int code) { return ruleWaitsForAnimation(code); }
constexpr NibbleSet kTimedCodes = nibbleSet(timed);
constexpr bool setsHoldEveryCode() {
    for (int code = 64; code < 256; ++code)
        if (hasRule(code) || surveyed(code) || ruleWaitsForAnimation(code)) return false;
    return true;
}
static_assert(setsHoldEveryCode(), "a code past 63 would be missed by the lookup");

// Sixteen map bytes at a time: the cells holding a code with a rule, and the bytes the survey reads.
__attribute__((target("ssse3"))) void scanMapNibbles(const Game& g, int end, int& i, RuleScan& scan) {
    const int8_t* const map = g.world.map;
    const __m128i ruleLo = _mm_load_si128(reinterpret_cast<const __m128i*>(kRuleCodes.lo));
    const __m128i surveyLo = _mm_load_si128(reinterpret_cast<const __m128i*>(kSurveyCodes.lo));
    const __m128i timedLo = _mm_load_si128(reinterpret_cast<const __m128i*>(kTimedCodes.lo));
    const __m128i bitOfHigh = _mm_setr_epi8(1, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i low4 = _mm_set1_epi8(0x0f);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= end; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + i));
        const __m128i lo = _mm_and_si128(c, low4);
        // A byte of 64 or more (or below 0) finds no bit here, and so is in neither set.
        const __m128i bit = _mm_shuffle_epi8(bitOfHigh, _mm_and_si128(_mm_srli_epi16(c, 4), low4));
        const __m128i ruleHit = _mm_and_si128(_mm_shuffle_epi8(ruleLo, lo), bit);
        const __m128i surveyHit = _mm_and_si128(_mm_shuffle_epi8(surveyLo, lo), bit);
        uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(ruleHit, zero))) ^ 0xffffu;
        for (; m != 0; m &= m - 1) noteRuleAt(g, i + std::countr_zero(m), scan);
        m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(surveyHit, zero))) ^ 0xffffu;
        for (; m != 0; m &= m - 1) surveyByte(g, i + std::countr_zero(m), scan);
        const __m128i timedHit = _mm_and_si128(_mm_shuffle_epi8(timedLo, lo), bit);
        m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(timedHit, zero))) ^ 0xffffu;
        for (; m != 0; m &= m - 1) noteTimed(scan.timed, i + std::countr_zero(m), true);
    }
}
const bool kNibbleLookup = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

thread_local RuleVisits* tRuleVisits = nullptr;

// The survey of the whole level (plates loaded, a ball left, where the hero is), the cells
// holding a code with a rule and the timed animations, in one pass over the map.
void scanRuleStep(const Game& g, RuleScan& scan) {
    scan = RuleScan{};
    scan.platesLoaded = 1;
    scan.noBallLeft = 1;
    scan.heroKey = -1;
    const World& w = g.world;
    const int end = w.mapWidth > 0 && w.mapHeight > 0 ? mapIndex(w.mapWidth - 1, w.mapHeight - 1, kTop) + 1 : 0;
    int i = 0;
#if defined(BD_NIBBLE_LOOKUP)
    if (kNibbleLookup) scanMapNibbles(g, end, i, scan);
#endif
    for (; i < end; ++i) {
        if (hasRule(w.map[i])) noteRuleAt(g, i, scan);
        if (surveyed(w.map[i])) surveyByte(g, i, scan);
        if (ruleWaitsForAnimation(w.map[i])) noteTimed(scan.timed, i, true);
    }
}

void worldTick(Game& game, bool withWaterTiles) {
    waterStep(game.water, withWaterTiles);
    worldTickAfterWater(game);
}

void worldTickAfterWater(Game& game) { worldTickAfterWater(game, nullptr, nullptr); }

void worldTickAfterWater(Game& game, RuleChanges* changes) { worldTickAfterWater(game, changes, nullptr); }

void worldTickAfterWater(Game& game, RuleChanges* changes, const RuleScan* scanned) {
    if (++game.tick.tickCounter < 3) return;
    game.tick.tickCounter = 0;
    RuleScan own;
    if (scanned == nullptr) {
        scanRuleStep(game, own);
        scanned = &own;
    }
    game.tick.platesLoaded = scanned->platesLoaded;
    game.tick.noBallLeft = scanned->noBallLeft;
    if (scanned->heroKey >= 0) {
        game.hero.heroCellX = scanned->heroKey % kMapMaxWidth;
        game.hero.heroCellY = scanned->heroKey / kMapMaxWidth;
    }
    RuleVisits visits{};
    std::memcpy(visits.todo, scanned->cells, sizeof visits.todo);
    // Row by row from the bottom up, left to right: an object moved right or up is met again.
    // Only cells with a rule are visited, and those an object comes into before their turn.
    RuleVisits* const outer = tRuleVisits;
    tRuleVisits = &visits;
    for (size_t w = 0; w < std::size(visits.todo); ++w)
        while (visits.todo[w] != 0) {
            const int key = static_cast<int>(64 * w) + std::countr_zero(visits.todo[w]);
            visits.todo[w] &= visits.todo[w] - 1;
            visits.current = key;
            visitCell(game, key % kMapMaxWidth, key / kMapMaxWidth);
        }
    tRuleVisits = outer;
    if (changes == nullptr) return;
    changes->ruleStep = true;
    changes->water = visits.water;
    std::memcpy(changes->placed, visits.placed, sizeof changes->placed);
    // Codes change only where an object was placed or came in (an explosion that stays where it
    // is writes its own code again).
    std::memcpy(changes->timed, scanned->timed, sizeof changes->timed);
    for (size_t w = 0; w < std::size(visits.placed); ++w)
        for (uint64_t bits = visits.placed[w]; bits != 0; bits &= bits - 1) {
            const int cell = static_cast<int>(64 * w) + std::countr_zero(bits);
            const int i = mapIndex(cell % kMapMaxWidth, cell / kMapMaxWidth, kGround);
            for (int k = i; k < i + kLayers; ++k) noteTimed(changes->timed, k, ruleWaitsForAnimation(game.world.map[k]));
        }
}

}  // namespace bd
