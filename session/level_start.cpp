/*
 * Copies a level record into the game's map and resets the state that hangs on it. startLevel
 * drives the sequence: clear, copy, cell states, water, rule state, camera. The order matters,
 * since initCellStates reads the ids and size just stored, and resetCamera computes its limits
 * from that size.
 */
#include "session/level_start.h"

#include <cstring>

#include "rules/rules.h"
#include "session/camera.h"
#include "water/water.h"

namespace bd {

void clearLevelMap(World& world, int32_t& effortCountdown) {
    effortCountdown = 0;
    world.mapWidth = 0;
    world.mapHeight = 0;
    // Both arrays are wiped whole because the later steps write only inside the new width and
    // height; a smaller level would otherwise keep cells of the last one.
    std::memset(world.map, 0, sizeof world.map);
    std::memset(world.cells, 0, sizeof world.cells);
}

void initCellStates(World& world) {
    for (int x = 0; x < world.mapWidth; ++x)
        for (int y = 0; y < world.mapHeight; ++y)
            for (int k = 0; k < kLayers; ++k) {
                int i = mapIndex(x, y, k);
                int id = world.map[i];
                CellState& s = world.cells[i];
                s.tick = 0;
                s.counter = 0;
                s.flags = static_cast<int8_t>(ObjectTypeTable[id].animFlags);
                // A gate open from the start is shown fully open and does not move.
                s.frame = static_cast<int8_t>(id == OpenGate ? ObjectTypeTable[OpenGate].frames - 1 : 0);
            }
}

void loadLevelIntoMap(Game& game, int32_t& effortCountdown, int32_t width, int32_t height,
                      const int8_t* cells) {
    World& world = game.world;
    clearLevelMap(world, effortCountdown);
    world.mapWidth = width;
    world.mapHeight = height;
    // The record packs its columns without gaps, three bytes a cell, while mapIndex gives the
    // column's place in the map. At height 15, column 2 is read from byte 90.
    for (int x = 0; x < width; ++x)
        std::memcpy(world.map + mapIndex(x, 0, 0), cells + x * height * 3, static_cast<size_t>(height) * 3);
    initCellStates(world);
    waterSetUpLevel(game.water, world);
    resetWorldTick(game);
}

void startLevel(Game& game, const LevelTable& table, int32_t n) {
    const LevelRecord& rec = table.levels[n];
    showLevelBanner(game, n, 12);
    clearLevelMap(game.world, game.hero.effortCountdown);
    loadLevelIntoMap(game, game.hero.effortCountdown, rec.width, rec.height, rec.cells);
    resetWorldTick(game);
    buildWaterTileTable(game.water.grid);
    resetCamera(game);
}

}  // namespace bd
