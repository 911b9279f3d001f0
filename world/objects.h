// Object codes, the four directions and the built-in per-type tables.
#pragma once

#include <cstdint>

namespace bd {

// What stands in one layer of a cell. Codes 0..62; every per-type table has 63 rows.
enum ObjectId : int8_t {
    Empty = 0,
    Wall = 1,
    Floor = 2,
    FilledBox = 3,
    Box = 4,
    Ball = 5,
    HeroLeft = 6,
    EffortMark = 7,      // not a map object: frame 0 is the effort sprite
    Lock = 8,
    Key = 9,
    WaterSource = 10,
    Rubble = 11,
    Drain = 12,
    Switch = 13,
    ThrownSwitch = 14,
    FlameNozzle = 15,
    UpperFlame = 16,
    Torch = 17,
    LitTorch = 18,
    Keg = 19,
    LitKeg = 20,
    Explosion = 21,
    BreakableWall = 22,
    Plain23 = 23,
    Plain24 = 24,
    WaterTiles = 25,     // not a map object: frames are the seven water tiles
    KeyTurning = 26,
    LowerFlame = 27,
    ExitDoor = 28,
    OpeningDoor = 29,
    Exit = 30,
    BallDropping = 31,
    HeroRight = 32,
    Fire = 33,
    BurntHeroLeft = 34,
    BurntHeroRight = 35,
    Fixed36 = 36,
    Fixed37 = 37,
    Fixed38 = 38,        // blocks water
    Plug = 39,
    PluggedDrain = 40,
    PipePiece = 41,
    PipePieceMirrored = 42,
    PipeAcross = 43,
    PipeAlong = 44,
    PipeJunction = 45,
    Spring = 46,
    Crate = 47,
    BurningCrate = 48,
    Mine = 49,
    Lava = 50,
    ClosedGate = 51,
    HeavyBlock = 52,
    PressurePlate = 53,
    Bomb = 54,
    LitBomb = 55,
    Fixed56 = 56,
    HeavyBlock57 = 57,
    StainedGlass = 58,
    ShatteredGlass = 59,
    OpenGate = 60,
    Fixed61 = 61,        // blocks water
    Mud = 62,
};

inline constexpr int kObjectTypeCount = 63;
inline constexpr int kMaxFrames = 8;

// Neighbour order used everywhere: left, right, down, up.
inline constexpr int32_t kDirX[4] = {-1, +1, 0, 0};
inline constexpr int32_t kDirY[4] = {0, 0, -1, +1};

// Animation flags of a type and of a cell record.
inline constexpr int8_t kAnimRunning = 1;
inline constexpr int8_t kAnimOneShot = 2;
inline constexpr int8_t kAnimFinished = 4;

struct ObjectType {
    int32_t frames;         // animation frames, 1..8; the graphics file holds exactly this many
    int32_t ticksPerFrame;  // frames of the frame loop per animation frame (0: once every 256)
    int32_t animFlags;      // 1 loops, 2 plays once and stops on its last frame
    int32_t hidden = 0;     // 1: never drawn, on the map nor on the whole map (the spring)
};

extern const ObjectType ObjectTypeTable[kObjectTypeCount];
extern const int32_t ObjectWeightTable[kObjectTypeCount];

// True for a code the per-type tables have a row for.
inline bool isObjectCode(int v) { return v >= 0 && v < kObjectTypeCount; }

constexpr bool isHero(int id) { return id == HeroLeft || id == HeroRight; }
constexpr bool isAnyHero(int id) {
    return id == HeroLeft || id == HeroRight || id == BurntHeroLeft || id == BurntHeroRight;
}

}  // namespace bd
