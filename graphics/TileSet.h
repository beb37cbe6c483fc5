#pragma once

#include <array>
#include <memory>

#include "platform/Graphics.h"

// The tiles are indexed by cell value: the empty cell, then each player's disc.
inline constexpr int TileCount = 3;
inline constexpr int EmptyTile = 0;

using TileArray = std::array<std::unique_ptr<TBitmap>, TileCount>;

struct TileSet {
    TColor BackColor;
    int TileWidth = 0;
    int TileHeight = 0;
    TileArray Tiles;
};

// Cuts the tile picture into three tiles side by side; a width that is not a multiple
// of three leaves its last columns unused. The background colour is read off the
// picture's top-left pixel.
TileSet LoadTileSet(const TBitmap& picture);

// The tile with that index, or nothing when no tile has it.
const TBitmap* TileAt(const TileArray& tiles, int index);
