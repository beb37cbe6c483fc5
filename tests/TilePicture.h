#pragma once

// The built-in tile picture and the tile set cut from it, and the same picture drawn finer.

#include <map>

#include "ImageTesting.h"
#include "assets/TilePicture.h"
#include "graphics/FinerImages.h"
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

// The whole picture drawn finer, as the program draws its parts, once for all the tests of a
// program.
inline const TBitmap& FinerPicture(int scale) {
    static std::map<int, std::unique_ptr<TBitmap>> pictures;
    auto& picture = pictures[scale];
    if (!picture) {
        picture = DrawFinerTilePicture(
            scale, {0, 0, assets::TilePictureWidth * scale, assets::TilePictureHeight * scale});
    }
    return *picture;
}
