// Object animations: every animated cell steps on by a frame in each frame of play. Most of them
// only show, but some rules wait for an animation to end (a keg's fuse, a key turning), so the
// animation step is part of the rules; drawing reads the frames it leaves.
#pragma once

#include <cstdint>

#include "world/objects.h"
#include "world/state.h"

namespace bd {

// The objects whose rules wait for their animation to end (or read its frame): for them the
// animation is part of what happens; for every other object it only shows.
constexpr bool ruleWaitsForAnimation(int id) {
    switch (id) {
        case ThrownSwitch:   // springs back when done
        case LitKeg:         // explodes when the fuse is out
        case LitBomb:
        case Explosion:      // spreads at its third frame, vanishes when done
        case KeyTurning:     // leaves the lock open when done
        case OpeningDoor:    // shows the exit when done
        case BallDropping:   // becomes a filled box when done
        case BurningCrate:   // burns away when done
            return true;
        default:
            return false;
    }
}

// Steps one cell's animation on by a frame (only for a running animation of several frames):
// the 8-bit tick counts up to the type's ticks per frame; then the frame steps on, loops, or
// for a one-shot animation stops on its last frame with the record marked finished.
void advanceAnimation(CellState& state, const ObjectType& type);

// Every object's animation on the map by one frame, layer by layer, column by column, bottom row
// first; each hero met while the effort countdown runs counts it down by one.
void advanceAnimations(World& world, int32_t& effortCountdown);

}  // namespace bd
