// Level sources (data/levels/NN-name.txt, maps written as text) and packing them into the
// level file the game loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/text_map.h"

namespace bd {

// The layers in which a code means something to the rules or the drawing: bit k for layer k.
// 0 for codes that are never map objects (the effort mark, the water tiles).
int codeLayers(int id);

// Refuses what a level must not contain or lacks: codes in a layer where nothing expects them,
// an empty map, no hero or more than one, no exit, more water sources than the game feeds, no
// title or note. Returns 1, or 0 with "line N: reason" in error.
int checkLevelSource(const TextMap& map, char* error, size_t errorSize);

// One level source of a folder.
struct LevelSource {
    std::string path;
    int number = -1;
};

// Finds DIR/NN-name.txt for NN = 00..50, sorted by number. Refuses a missing number, a number
// given twice and a .txt file that is not named so. Returns 1, or 0 with "FILE:LINE: reason".
int findLevelSources(const char* dir, std::vector<LevelSource>& out, std::string& error);

// Reads, parses and checks one source file. Returns 1, or 0 with "FILE:LINE: reason".
int readLevelSource(const std::string& path, TextMap& out, std::string& error);

// The level as a source file: its title:, note: and (when it has one) needs: line, then the
// layers that are not all empty (the middle one always), top row first. Parsed again it gives
// the same level, title, note and needs.
std::string levelSourceText(const TextMap& map);

// The level file for the 51 levels, in order: the count, then each level's width, height and
// cells column by column.
std::vector<uint8_t> levelFileBytes(const std::vector<TextMap>& levels);

// All of the above for a folder: its 51 sources as level file bytes.
int packLevelFolder(const char* dir, std::vector<uint8_t>& out, std::string& error);

}  // namespace bd
