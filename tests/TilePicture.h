#pragma once

// The built-in tile picture and the tile set cut from it.

#include "ImageTesting.h"
#include "graphics/TileSet.h"

inline const TBitmap& TilePicture() {
    static const auto picture = [] {
        auto bitmap = std::make_unique<TBitmap>();
        EXPECT_TRUE(bitmap->LoadFromFile(":/tiles.bmp"));
        return bitmap;
    }();
    return *picture;
}

inline const TileSet& BuiltInTiles() {
    static const TileSet tiles = LoadTileSet(TilePicture());
    return tiles;
}
