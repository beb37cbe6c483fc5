#pragma once

// The board and selector images and the tiles, drawn a whole number of times finer than the
// tiles' own resolution, for views that have more device pixels than the game's images have
// pixels. A copy is made when a view first asks for it, from tiles cut from the tile picture
// drawn as many times finer (each drawn alone when it is first needed), and from then on it
// takes every drawing the game's images take, at its scale: tiles s times their size, and the
// winning line s times as wide between the cells' centres at that scale. A copy made in the
// middle of a game catches up from a record of what has been drawn since the images were last
// reset.

#include <array>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "graphics/TileSet.h"
#include "rules/Game.h"

// A part of the tile picture drawn `scale` times finer than the one the tiles were cut from,
// given in pixels of the finer picture, or nothing.
using FinerTilePicture = std::function<std::unique_ptr<TBitmap>(int scale, const TRect& part)>;

// A part of the built-in tile picture drawn `scale` times finer, from the same design
// (assets/TilePicture.h), for screens with more device pixels than logical ones: the columns
// of the part, all rows.
std::unique_ptr<TBitmap> DrawFinerTilePicture(int scale, const TRect& part);

// Finer copies than this would cost more memory than any screen's sharpness is worth.
inline constexpr int FinestScale = 3;

class FinerImages {
  public:
    // The tiles are the game's own, whose size the copies multiply.
    FinerImages(const TileArray& tiles, TColor backColor, FinerTilePicture drawPicture);

    // The drawings of the game's images, each on every copy there is, and in the record.
    // Cells, columns and tiles must be on the board.
    void ResetImages(int currentPlayer);
    void DrawBoardCell(int column, int row, int tile);
    void EraseSelectorCell(int column);
    void DrawSelectorDisc(int column, int currentPlayer);
    void DrawWinLine(const rules::WinSegment& segment);
    // Releases every copy and finer tile.
    void FreeImages();

    // The copy at a scale from 2 to FinestScale, made now if there is none at that scale, in
    // place of the one before; nothing when no finer picture can be had.
    const TBitmap* BoardImage(int scale);
    const TBitmap* SelectorImage(int scale);
    // A tile at such a scale, drawn when it is first asked for; one whose drawing failed is
    // not asked for again, and is nothing, until the images are released.
    const TBitmap* Tile(int index, int scale);

  private:
    // A cell of the board or, in row 0, of the selector, given a tile or, with NoTile, erased.
    struct CellDrawing {
        int Column = 0;
        int Row = 0;
        int Tile = 0;
    };
    using Drawing = std::variant<CellDrawing, rules::WinSegment>;
    struct Copy {
        int Scale = 0;
        std::unique_ptr<TBitmap> Image;
    };
    static constexpr int NoTile = -1;

    // Draws on a copy at its scale.
    void Draw(TBitmap& board, int scale, const Drawing& drawing);
    void DrawSelectorCell(TBitmap& selector, int scale, int column, int tile);
    void ResetBoard(TBitmap& board, int scale);
    void ResetSelector(TBitmap& selector, int scale);
    std::unique_ptr<TBitmap> MakeBoard(int scale);
    std::unique_ptr<TBitmap> MakeSelector(int scale);

    const TileArray& tiles_;
    TColor backColor_;
    FinerTilePicture drawPicture_;
    // Indexed by scale; a tile not drawn yet is missing, and so is one that failed to draw.
    std::array<TileArray, FinestScale + 1> finerTiles_;
    std::array<std::array<bool, TileCount>, FinestScale + 1> failedTiles_{};
    Copy board_;
    Copy selector_;
    // What the game's images show: nothing before the first reset, then what has been drawn
    // since the last, leaving out the drawings that a later one covers whole.
    bool reset_ = false;
    std::vector<Drawing> boardDrawings_;
    std::array<int, rules::Columns> selectorTiles_{};
};
