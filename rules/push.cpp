// Placing objects and the push chain: every change the rules make to the map goes through here.
#include "rules/rules.h"
#include "rules/visits.h"
#include "water/water.h"

namespace bd {

namespace {

inline int8_t& layerAt(World& world, int x, int y, int k) { return world.map[mapIndex(x, y, k)]; }
inline int layerAt(const World& world, int x, int y, int k) { return world.map[mapIndex(x, y, k)]; }
inline CellState& stateAt(World& world, int x, int y, int k) { return world.cells[mapIndex(x, y, k)]; }

// Objects that meet in a push and become one: the source vanishes into the target.
struct Joining {
    int8_t source;
    int8_t target;
    int8_t becomes;
};
constexpr Joining kJoinings[] = {
    {Box, Ball, BallDropping},
    {Ball, Box, BallDropping},
    {Key, Lock, KeyTurning},
    {Plug, Drain, PluggedDrain},
};

// A lit torch meeting something that burns. litSource: the source catches fire, else the target.
struct Ignition {
    int8_t source;
    int8_t target;
    bool litSource;
    int8_t becomes;
};
constexpr Ignition kIgnitions[] = {
    {Torch, LitTorch, true, LitTorch},
    {LitTorch, Torch, false, LitTorch},
    {LitTorch, Keg, false, LitKeg},
};

// The cost of the joining and of throwing a switch.
constexpr int32_t kMeetingCost = 10;
// A link needs at least this much strength left before it is looked at.
constexpr int32_t kLeastStrength = 10;

bool litTorchUnderWater(const Water& water, int x, int y) {
    return waterInTopRow(water, x, y, 0) || waterInTopRow(water, x, y, 1) || waterInTopRow(water, x, y, 2);
}

}  // namespace

namespace {

// The sound that placing each of these codes asks for; every other code is placed silently.
struct PlacementSound {
    int8_t code;
    int8_t sound;
};
constexpr PlacementSound kPlacementSounds[] = {
    {ThrownSwitch, SoundSwitch},   {LitTorch, SoundEnflam},       {Explosion, SoundExplose},
    {KeyTurning, SoundSerrure},    {OpeningDoor, SoundDoorEnd},   {BallDropping, SoundBallBox},
    {BurntHeroLeft, SoundInFire},  {BurntHeroRight, SoundInFire}, {ClosedGate, SoundGrilleC},
    {ShatteredGlass, SoundVitrail}, {OpenGate, SoundGrille},
};

struct SoundByCode {
    int8_t sound[kObjectTypeCount];
};
constexpr SoundByCode soundByCode() {
    SoundByCode t{};
    for (const PlacementSound& p : kPlacementSounds) t.sound[p.code] = p.sound;
    return t;
}
constexpr SoundByCode kSoundByCode = soundByCode();

}  // namespace

void placeObject(Game& game, int x, int y, int layer, int id) {
    CellState& s = stateAt(game.world, x, y, layer);
    s.tick = 0;
    s.frame = 0;
    s.counter = 0;
    s.flags = static_cast<int8_t>(ObjectTypeTable[id].animFlags | kAnimRunning);
    layerAt(game.world, x, y, layer) = static_cast<int8_t>(id);
    noteChangedCell(x, y);
    if (kSoundByCode.sound[id] != SoundSilence) playSound(game, kSoundByCode.sound[id]);
}

int pushObject(Game& game, int x, int y, int dx, int dy, int32_t& strength, int32_t pusherKind) {
    World& world = game.world;
    const int s = layerAt(world, x, y, kMiddle);
    const int32_t w = ObjectWeightTable[s];
    if (w == 0) return 1;  // nothing to move; whatever weightless thing is here gets overwritten
    if (strength < kLeastStrength) return 0;

    const int tx = x + dx, ty = y + dy;
    if (!insideLevel(world, tx, ty) || layerAt(world, tx, ty, kTop) == BreakableWall) {
        strength = 0;
        return 0;
    }

    const int t = layerAt(world, tx, ty, kMiddle);
    // A switch is thrown only by a push moving left into it; nothing moves.
    if (t == Switch && dx == -1) {
        placeObject(game, tx, ty, kMiddle, ThrownSwitch);
        strength -= kMeetingCost;
        return 0;
    }

    for (const Joining& j : kJoinings) {
        if (s != j.source || t != j.target) continue;
        placeObject(game, tx, ty, kMiddle, j.becomes);
        if (j.becomes == PluggedDrain) {
            noteWaterChange();
            waterMarkDrains(game.water, world);
        }
        strength -= kMeetingCost;
        return 1;  // the source stays for the pusher to move over
    }

    for (const Ignition& ig : kIgnitions) {
        if (s != ig.source || t != ig.target) continue;
        if (ig.litSource)
            placeObject(game, x, y, kMiddle, ig.becomes);
        else
            placeObject(game, tx, ty, kMiddle, ig.becomes);
        // The hero walking left, up or down stops at lighting; otherwise the push goes on.
        if (pusherKind == HeroLeft) return 0;
        break;
    }

    strength -= w;
    if (strength < 0) return 0;
    if (!pushObject(game, tx, ty, dx, dy, strength, pusherKind)) return 0;

    // The chain has made room: move, taking the record along so the animation carries on.
    const int moved = layerAt(world, x, y, kMiddle);
    layerAt(world, tx, ty, kMiddle) = static_cast<int8_t>(moved);
    noteChangedCell(tx, ty);
    stateAt(world, tx, ty, kMiddle) = stateAt(world, x, y, kMiddle);
    placeObject(game, x, y, kMiddle, Empty);

    if (moved == LitTorch && litTorchUnderWater(game.water, tx, ty))
        placeObject(game, tx, ty, kMiddle, Torch);
    if (moved == Drain) {
        noteWaterChange();
        waterMarkDrains(game.water, world);
    } else if (moved == PipePiece || moved == PipePieceMirrored) {
        noteWaterChange();
        waterOpenPipes(game.water, world);
    }
    return 1;
}

int cellIsOpen(const Game& game, int x, int y) {
    const World& world = game.world;
    if (!insideLevel(world, x, y)) return 0;
    const int ground = layerAt(world, x, y, kGround);
    if (ground == Fire || ground == Lava) return 0;
    return layerAt(world, x, y, kMiddle) == Empty;
}

}  // namespace bd
