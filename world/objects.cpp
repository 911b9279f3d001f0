#include "world/objects.h"

namespace bd {

// frames, ticksPerFrame, animFlags
const ObjectType ObjectTypeTable[kObjectTypeCount] = {
    {1, 0, 1},    //  0 empty
    {1, 0, 1},    //  1 wall
    {5, 0, 2},    //  2 floor (frames 1..4 are the shade masks)
    {3, 6, 1},    //  3 filled box
    {1, 0, 1},    //  4 box
    {3, 1, 1},    //  5 ball
    {2, 4, 1},    //  6 hero facing left
    {1, 0, 1},    //  7 effort mark
    {1, 0, 2},    //  8 lock
    {1, 0, 1},    //  9 key
    {2, 100, 1},  // 10 water source
    {1, 0, 1},    // 11 rubble
    {1, 0, 1},    // 12 drain
    {1, 0, 1},    // 13 switch
    {3, 6, 2},    // 14 thrown switch
    {1, 0, 1},    // 15 flame nozzle
    {3, 1, 1},    // 16 upper flame
    {1, 0, 1},    // 17 torch
    {3, 1, 1},    // 18 lit torch
    {1, 0, 1},    // 19 keg
    {3, 6, 2},    // 20 lit keg
    {5, 1, 2},    // 21 explosion
    {1, 0, 1},    // 22 breakable wall
    {1, 0, 1},    // 23 (plain)
    {2, 0, 1},    // 24 (plain)
    {7, 0, 1},    // 25 water tiles
    {3, 3, 2},    // 26 key turning
    {2, 1, 1},    // 27 lower flame
    {1, 0, 1},    // 28 exit door
    {3, 5, 2},    // 29 opening door
    {3, 3, 1},    // 30 exit
    {3, 2, 2},    // 31 ball dropping
    {2, 4, 1},    // 32 hero facing right
    {5, 1, 1},    // 33 fire
    {1, 1, 1},    // 34 burnt hero, left
    {1, 1, 1},    // 35 burnt hero, right
    {1, 2, 1},    // 36 (fixed)
    {1, 2, 1},    // 37 (fixed)
    {1, 1, 1},    // 38 (fixed, blocks water)
    {1, 1, 1},    // 39 plug
    {1, 1, 1},    // 40 plugged drain
    {1, 1, 1},    // 41 pipe piece
    {1, 1, 1},    // 42 pipe piece, mirrored
    {1, 1, 1},    // 43 pipe, across
    {1, 1, 1},    // 44 pipe, along
    {1, 1, 1},    // 45 pipe junction
    {1, 1, 1, 1}, // 46 spring: its rule alone knows it is there
    {1, 1, 1},    // 47 crate
    {2, 3, 2},    // 48 burning crate
    {1, 1, 1},    // 49 mine
    {8, 3, 1},    // 50 lava
    {1, 1, 1},    // 51 closed gate
    {1, 1, 1},    // 52 heavy block
    {1, 1, 1},    // 53 pressure plate
    {1, 1, 1},    // 54 bomb
    {6, 10, 2},   // 55 lit bomb
    {1, 1, 1},    // 56 (fixed)
    {1, 1, 1},    // 57 heavy block
    {1, 1, 1},    // 58 stained glass
    {1, 1, 1},    // 59 shattered glass
    {4, 3, 2},    // 60 open gate
    {1, 1, 1},    // 61 (fixed, blocks water)
    {1, 1, 1},    // 62 mud
};

const int32_t ObjectWeightTable[kObjectTypeCount] = {
    0,    //  0 empty
    200,  //  1 wall
    0,    //  2 floor
    50,   //  3 filled box
    30,   //  4 box
    18,   //  5 ball
    20,   //  6 hero facing left
    0,    //  7 effort mark
    200,  //  8 lock
    20,   //  9 key
    200,  // 10 water source
    0,    // 11 rubble
    200,  // 12 drain
    200,  // 13 switch
    20,   // 14 thrown switch
    0,    // 15 flame nozzle
    0,    // 16 upper flame
    20,   // 17 torch
    20,   // 18 lit torch
    30,   // 19 keg
    30,   // 20 lit keg
    18,   // 21 explosion
    200,  // 22 breakable wall
    0,    // 23 (plain)
    0,    // 24 (plain)
    0,    // 25 water tiles
    200,  // 26 key turning
    0,    // 27 lower flame
    200,  // 28 exit door
    200,  // 29 opening door
    0,    // 30 exit
    50,   // 31 ball dropping
    20,   // 32 hero facing right
    0,    // 33 fire
    20,   // 34 burnt hero, left
    20,   // 35 burnt hero, right
    200,  // 36 (fixed)
    200,  // 37 (fixed)
    200,  // 38 (fixed)
    20,   // 39 plug
    50,   // 40 plugged drain
    20,   // 41 pipe piece
    20,   // 42 pipe piece, mirrored
    200,  // 43 pipe, across
    200,  // 44 pipe, along
    200,  // 45 pipe junction
    0,    // 46 spring
    18,   // 47 crate
    18,   // 48 burning crate
    30,   // 49 mine
    0,    // 50 lava
    200,  // 51 closed gate
    50,   // 52 heavy block
    0,    // 53 pressure plate
    30,   // 54 bomb
    30,   // 55 lit bomb
    200,  // 56 (fixed)
    50,   // 57 heavy block
    200,  // 58 stained glass
    0,    // 59 shattered glass
    200,  // 60 open gate
    200,  // 61 (fixed)
    0,    // 62 mud
};

}  // namespace bd
