/*
 * Queues sound requests and resets the tick state.
 */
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

}  // namespace bd
