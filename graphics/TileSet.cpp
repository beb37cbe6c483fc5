#include "graphics/TileSet.h"

TileSet LoadTileSet(const TBitmap& picture) {
    TileSet set;
    set.BackColor = picture.Canvas().Pixels(0, 0).value_or(TColor{});
    set.TileWidth = picture.Width() / TileCount;
    set.TileHeight = picture.Height();
    for (int i = 0; i < TileCount; ++i) {
        auto tile = std::make_unique<TBitmap>();
        tile->SetHeight(set.TileHeight);
        tile->SetWidth(set.TileWidth);
        tile->Canvas().CopyRect({0, 0, set.TileWidth, set.TileHeight}, picture.Canvas(),
                                {i * set.TileWidth, 0, (i + 1) * set.TileWidth, set.TileHeight});
        set.Tiles[i] = std::move(tile);
    }
    return set;
}

const TBitmap* TileAt(const TileArray& tiles, int index) {
    if (index < 0 || index >= TileCount) {
        return nullptr;
    }
    return tiles[index].get();
}
