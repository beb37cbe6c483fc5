#include "TilePicture.h"

namespace {

constexpr TColor kBackColor{0, 41, 224};

TEST(TileSet, TakesItsSizeAndBackgroundFromThePicture) {
    const TileSet& set = BuiltInTiles();
    EXPECT_EQ(set.TileWidth, 96);
    EXPECT_EQ(set.TileHeight, 98);
    EXPECT_EQ(set.BackColor, kBackColor);
}

TEST(TileSet, EachTileIsItsColumnsOfThePictureAndStartsOnTheBackground) {
    const TileSet& set = BuiltInTiles();
    for (int i = 0; i < TileCount; ++i) {
        const TBitmap& tile = *set.Tiles[i];
        ASSERT_EQ(tile.Width(), set.TileWidth);
        ASSERT_EQ(tile.Height(), set.TileHeight);
        EXPECT_TRUE(RegionEquals(TilePicture(), i * set.TileWidth, 0, tile)) << "tile " << i;
        EXPECT_EQ(PixelOf(tile, 0, 0), set.BackColor) << "tile " << i;
    }
}

TEST(TileSet, ColumnsBeyondThreeWholeTilesBelongToNoTile) {
    // Eight columns make tiles two wide; the last two columns are marked and must not show.
    auto picture = FilledBitmap(8, 2, kBackColor);
    for (int x = 0; x < 8; ++x) {
        picture->Canvas().SetPixel(x, 1, TColor{uint8_t(10 * x), 0, 0});
    }

    const TileSet set = LoadTileSet(*picture);

    EXPECT_EQ(set.TileWidth, 2);
    for (int i = 0; i < TileCount; ++i) {
        EXPECT_TRUE(RegionEquals(*picture, 2 * i, 0, *set.Tiles[i]));
        for (const TColor unused : {TColor{60, 0, 0}, TColor{70, 0, 0}}) {
            EXPECT_EQ(ColorsOf(*set.Tiles[i]).count(ColorKey(unused)), 0u);
        }
    }
}

}  // namespace
