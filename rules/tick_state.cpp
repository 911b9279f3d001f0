#include "rules/rules.h"

namespace bd {

void playSound(Game& game, int32_t id) {
    SoundRequests& s = game.sounds;
    if (s.count < kMaxSoundRequests)
        s.ids[s.count++] = id;
    else
        ++s.dropped;
}

void resetWorldTick(Game& game) {
    // From 0, the next rule step runs on the third call of worldTickAfterWater.
    game.tick.tickCounter = 0;
    game.tick.switchOn = 0;
    game.tick.noBallLeft = 0;
    game.hero.directionRequest = 0;
}

void takeDirectionKey(Game& game, int32_t key) {
    if (key < 1 || key > 4) return;
    game.hero.directionRequest = key;
    bringRuleStepForward(game);
}

// The tick counter reaches 3 at this frame's tick: the rule step runs in it.
void bringRuleStepForward(Game& game) { game.tick.tickCounter = 3; }

}  // namespace bd
