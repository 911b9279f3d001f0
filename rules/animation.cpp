/*
 * Turns per-cell ticks into frame steps across the whole map, leaving the finished mark that rules
 * poll before replacing an object.
 */
#include "rules/animation.h"

namespace bd {

void advanceAnimation(CellState& s, const ObjectType& type) {
    if (type.frames <= 1 || (s.flags & kAnimRunning) == 0) return;
    s.tick = static_cast<int8_t>(static_cast<uint8_t>(s.tick) + 1);  // 255 + 1 gives 0
    // With 3 ticks per frame, calls leave 1, 2, then 0, and the frame changes on the third.
    if (s.tick != type.ticksPerFrame) return;
    s.tick = 0;
    if (s.frame + 1 < type.frames) {
        s.frame = static_cast<int8_t>(s.frame + 1);
    } else if (s.flags & kAnimOneShot) {
        // Overwriting the flags also drops kAnimRunning, so later calls return early until
        // placeObject restarts the record.
        s.flags = kAnimFinished;  // stops on the last frame
    } else {
        s.frame = 0;
    }
}

void advanceAnimations(World& world, int32_t& effortCountdown) {
    for (int k = 0; k < kLayers; ++k)
        for (int32_t x = 0; x < world.mapWidth; ++x)
            for (int32_t y = 0; y < world.mapHeight; ++y) {
                const int i = mapIndex(x, y, k);
                const int id = world.map[i];
                if (id == Empty || !isObjectCode(id)) continue;
                advanceAnimation(world.cells[i], ObjectTypeTable[id]);
                if (isHero(id) && effortCountdown > 0) --effortCountdown;
            }
}

}  // namespace bd
