#pragma once

#include <memory>

#include "graphics/TileSet.h"
#include "rules/Game.h"

// The board and the column selector as off-screen images at the tiles' own resolution.
// Every change is drawn here, one tile or one background cell at a time; the views only
// ever show these images scaled.
class GameImages {
  public:
    // Both images start empty; the first reset gives them their size.
    GameImages(const TileArray& tiles, TColor backColor);

    // An empty board, and the current player's disc over the first column of the selector.
    void ResetImages(int currentPlayer);
    void DrawBoardCell(int column, int row, int tile);
    void EraseSelectorCell(int column);
    void DrawSelectorDisc(int column, int currentPlayer);
    // Strikes a thick line from the centre of the start cell to the centre of the end cell.
    void DrawWinLine(const rules::WinSegment& segment);

    // Releases the board image, then the selector image.
    void FreeImages();

    // Nothing once the images have been released.
    const TBitmap* BoardImage() const { return boardImage_.get(); }
    const TBitmap* SelectorImage() const { return selectorImage_.get(); }

  private:
    int TileWidth() const;
    int TileHeight() const;

    const TileArray& tiles_;
    std::unique_ptr<TBitmap> boardImage_;
    std::unique_ptr<TBitmap> selectorImage_;
};

inline constexpr int WinLineWidth = 10;

// The centre of a board cell in image pixels, rounded down.
TPoint CellCentre(int tileWidth, int tileHeight, rules::Cell cell);

// What the views show: a whole image stretched over the client rectangle, whatever its shape.
void PaintBox5Paint(const GameImages& images, TCanvas& canvas, const TRect& clientRect);
void PaintBox4Paint(const GameImages& images, TCanvas& canvas, const TRect& clientRect);
// A player's swatch shows the tile that the box's tag names; any other tag paints nothing.
void PaintBox1Paint(const TileArray& tiles, int tag, TCanvas& canvas, const TRect& clientRect);
