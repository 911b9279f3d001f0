// composeFrame on its own, so that the drawing above links without the rules.
#include "gfx/compose.h"
#include "rules/rules.h"

namespace bd {

void composeFrame(Game& game, const SpriteBank& bank, BackBuffer& buffer, int32_t& effortCountdown) {
    worldTick(game);
    animateAndDrawMap(game, bank, buffer, effortCountdown);
}

}  // namespace bd
