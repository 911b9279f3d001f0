// Maps written as text: the form of our level sources and of the maps in tests.
//
//   title: Two boxes
//   note: Push both boxes aside.
//   needs: b
//   ground:
//   ____
//   ____
//   middle:
//   #>b.
//   ####
//   top:
//   ...x
//   ....
//
// Each layer is a grid of one character per cell, the top line being the top row of the map.
// A layer that is left out is empty. Every layer given must have the same size. Lines starting
// with ';' are comments. One legend serves all layers (see kLegend).
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/state.h"

namespace bd {

// The character of each object code 0..62. ' ' is accepted as empty too.
extern const char kLegend[kObjectTypeCount + 1];

// The object code written as c, or -1 when c stands for nothing.
int legendCode(char c);

struct TextMap {
    LevelRecord level;   // width, height and the cells packed as in the level file
    char title[128];
    char note[512];
    // What the level's idea rests on, for the designer's checks: legend characters separated
    // by spaces ("k L"); each one taken out of the map must leave the level unsolvable.
    char needs[64];
    // Where things stood in the text, for messages about them: rowLine[k][y] is the line of
    // map row y of layer k (0 where the layer was left out); the lines of the title and the
    // note are 0 when they are absent.
    int32_t rowLine[kLayers][kMapMaxHeight];
    int32_t titleLine;
    int32_t noteLine;
    int32_t needsLine;
};

// Parses text into out. Returns 1 on success; on failure 0, with "line N: reason" in error.
int parseTextMap(const char* text, TextMap& out, char* error, size_t errorSize);

// Writes layer k of a world as text, top row first, one line per row.
// Returns the number of characters written (without the terminator).
size_t layerToText(const World& world, int layer, char* out, size_t outSize);

}  // namespace bd
