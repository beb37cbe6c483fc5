#include "graphics/TileSet.h"

TileSet LoadTileSet(const TBitmap& picture) {
    TileSet set;
    set.BackColor = picture.Canvas().Pixels(0, 0).value_or(TColor{});
    set.TileWidth = picture.Width() / TileCount;
    set.TileHeight = picture.Height();
    set.Tiles = CutTiles(picture, set.TileWidth, set.TileHeight);
    return set;
}

TileArray CutTiles(const TBitmap& picture, int tileWidth, int tileHeight) {
    TileArray tiles;
    for (int i = 0; i < TileCount; ++i) {
        auto tile = std::make_unique<TBitmap>();
        tile->SetHeight(tileHeight);
        tile->SetWidth(tileWidth);
        tile->Canvas().CopyRect({0, 0, tileWidth, tileHeight}, picture.Canvas(),
                                {i * tileWidth, 0, (i + 1) * tileWidth, tileHeight});
        tiles[i] = std::move(tile);
    }
    return tiles;
}

const TBitmap* TileAt(const TileArray& tiles, int index) {
    if (index < 0 || index >= TileCount) {
        return nullptr;
    }
    return tiles[index].get();
}
