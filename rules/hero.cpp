// The hero: walking and pushing on request, getting burnt, recovering, fleeing the heat, and
// the WATER sound while he is under water.
#include "rules/rules.h"
#include "water/water.h"

namespace bd {

namespace {

constexpr int32_t kWalkStrength = 60;
constexpr int32_t kMudStrength = 30;
constexpr int32_t kEscapeStrength = 60;
// Less strength than this left after a walk shows the effort sprite.
constexpr int32_t kEffortBelow = 30;
// The WATER sound comes when the count under water passes this, and leaving water resets it.
constexpr int32_t kSubmergedLimit = 20;
constexpr int32_t kSubmergedRestart = 15;
// Rule steps a burnt hero needs before he is back on his feet, less one.
constexpr int kBurntSteps = 2;

// One walk by directionRequest: the step, the way he faces for it (Empty: as he is) and the
// pusher he counts as (only walking right lets a lit torch carry on past what it lit).
struct Walk {
    int8_t dx;
    int8_t dy;
    int8_t facing;
    int8_t pusherKind;
};
constexpr Walk kWalks[5] = {
    {0, 0, Empty, Empty},              // 0: no request
    {+1, 0, HeroRight, HeroRight},     // 1: right
    {-1, 0, HeroLeft, HeroLeft},       // 2: left
    {0, +1, Empty, HeroLeft},          // 3: up
    {0, -1, Empty, HeroLeft},          // 4: down
};

inline int burntForm(int facing) { return facing == HeroRight ? BurntHeroRight : BurntHeroLeft; }

// Fire over a cell or lava under it: the hero will not step there and is burnt instead.
bool dangerous(const Game& g, int x, int y) {
    return insideLevel(g.world, x, y) && (layerAt(g, x, y, kTop) == Fire || layerAt(g, x, y, kGround) == Lava);
}

void paceWaterSound(Game& g, int x, int y) {
    Hero& hero = g.hero;
    if (waterInTopRow(g.water, x, y, 0) && waterInTopRow(g.water, x, y, 2)) {
        if (++hero.submergedCounter > kSubmergedLimit) {
            playSound(g, SoundWater);
            hero.submergedCounter = 0;
        }
    } else {
        hero.submergedCounter = kSubmergedRestart;
    }
}

}  // namespace

void walkHero(Game& g, int x, int y) {
    paceWaterSound(g, x, y);
    int32_t strength = layerAt(g, x, y, kGround) == Mud ? kMudStrength : kWalkStrength;
    const int request = g.hero.directionRequest;
    if (request >= 1 && request <= 4) {
        const Walk& walk = kWalks[request];
        const int form = layerAt(g, x, y, kMiddle);
        const int facing = walk.facing != Empty ? walk.facing : form;
        if (dangerous(g, x + walk.dx, y + walk.dy)) {
            placeObject(g, x, y, kMiddle, burntForm(facing));
        } else {
            if (facing != form) placeObject(g, x, y, kMiddle, facing);
            pushObject(g, x, y, walk.dx, walk.dy, strength, walk.pusherKind);
        }
    }
    if (strength < kEffortBelow) g.hero.effortCountdown = 1;
    g.hero.directionRequest = 0;
}

void recoverBurntHero(Game& g, int x, int y) {
    CellState& s = g.world.cells[mapIndex(x, y, kMiddle)];
    const int old = s.counter;
    s.counter = static_cast<int8_t>(old + 1);
    if (old >= kBurntSteps)
        placeObject(g, x, y, kMiddle, layerAt(g, x, y, kMiddle) == BurntHeroLeft ? HeroLeft : HeroRight);
}

// Into the first open neighbour (left, right, down, up), or burnt where he stands.
void escapeHeat(Game& g, int x, int y) {
    for (int d = 0; d < 4; ++d) {
        if (!cellIsOpen(g, x + kDirX[d], y + kDirY[d])) continue;
        int32_t strength = kEscapeStrength;
        pushObject(g, x, y, kDirX[d], kDirY[d], strength, HeroRight);
        playSound(g, SoundInFire);
        return;
    }
    placeObject(g, x, y, kMiddle, BurntHeroRight);
}

}  // namespace bd
