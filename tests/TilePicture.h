#pragma once

// The built-in tile picture and the tile set cut from it, and the same picture drawn finer.

#include <map>

#include "ImageTesting.h"
#include "assets/TilePicture.h"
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

// A part of the tile picture drawn `scale` times finer, as the program draws it.
inline std::unique_ptr<TBitmap> DrawFinerPicture(int scale, const TRect& part) {
    auto bitmap = std::make_unique<TBitmap>();
    EXPECT_TRUE(bitmap->LoadFromBmp(assets::TilePictureBmp(scale, part.Left, part.Width())))
        << "at scale " << scale;
    return bitmap;
}

// The whole picture drawn finer, once for all the tests of a program.
inline const TBitmap& FinerPicture(int scale) {
    static std::map<int, std::unique_ptr<TBitmap>> pictures;
    auto& picture = pictures[scale];
    if (!picture) {
        picture = std::make_unique<TBitmap>();
        EXPECT_TRUE(picture->LoadFromBmp(assets::TilePictureBmp(scale))) << "at scale " << scale;
    }
    return *picture;
}
