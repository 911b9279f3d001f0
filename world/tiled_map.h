// Level maps for the Tiled map editor, out and back: a map of ours written as a TMX file (three
// tile layers ground, middle and top, one tileset of our sprites whose every tile names its
// legend character in a "legend" property, the title, note and needs as map properties), and a
// Tiled map read back, as TMX with CSV layer data or as Tiled's JSON map format.
//
// A Tiled file is untrusted: the readers are small and strict, bounded in size, depth and count,
// and refuse what they do not take (base64 or compressed layer data, external tilesets, infinite
// maps, flipped tiles, other layers) with the line and the reason.
#pragma once

#include <cstddef>
#include <string>

#include "world/text_map.h"

namespace bd {

// The largest Tiled file read (a level of ours is about 8 KB as TMX, 19 KB as Tiled's JSON).
inline constexpr size_t kTiledFileMax = 1 << 20;

// The tiles of our tileset: tile k stands for object code tiledTileCode(k), every code that may
// stand on a map (empty, the effort mark and the water tiles aside), by code.
int tiledTileCount();
int tiledTileCode(int tile);

// The tileset's picture, a PNG beside the map: `columns` tiles of `tileSize` pixels a row.
struct TiledTileImage {
    std::string file;  // as the map names it, relative to the map's folder
    int width = 0;
    int height = 0;
    int columns = 0;
    int tileSize = 0;
};

// The map as a TMX file (CSV layer data, the tileset in the map).
std::string tiledMapXml(const TextMap& map, const TiledTileImage& image);

// Reads a Tiled map, TMX or JSON by its first character, into out, and checks it as a level
// source is checked. 1, or 0 with "line N: reason" in error (N a line of the Tiled file; a cell
// named by its layer and its x, y as Tiled counts them, from 0 at the top left).
int readTiledMap(const char* text, size_t size, TextMap& out, std::string& error);

}  // namespace bd
