#pragma once

#include <memory>

#include "graphics/FinerImages.h"
#include "graphics/TileSet.h"
#include "rules/Game.h"

// The board and the column selector as off-screen images at the tiles' own resolution.
// Every change is drawn here, one tile or one background cell at a time; the views only
// ever show these images scaled, or their finer copies.
class GameImages {
  public:
    // Both images start empty; the first reset gives them their size. Finer copies can be
    // had when a finer tile picture can be drawn.
    GameImages(const TileArray& tiles, TColor backColor, FinerTilePicture finerPicture = {});

    // An empty board, and the current player's disc over the first column of the selector.
    void ResetImages(int currentPlayer);
    void DrawBoardCell(int column, int row, int tile);
    void EraseSelectorCell(int column);
    void DrawSelectorDisc(int column, int currentPlayer);
    // Strikes a thick line from the centre of the start cell to the centre of the end cell.
    void DrawWinLine(const rules::WinSegment& segment);

    // Releases the board image, then the selector image, then their finer copies.
    void FreeImages();

    // Nothing once the images have been released.
    const TBitmap* BoardImage() const { return boardImage_.get(); }
    const TBitmap* SelectorImage() const { return selectorImage_.get(); }

    // The images and the tiles as drawn `scale` times finer (see FinerImages); at scale 1,
    // or when there is no finer picture, the game's own.
    const TBitmap* BoardImageAt(int scale);
    const TBitmap* SelectorImageAt(int scale);
    const TBitmap* TileImageAt(int index, int scale);

  private:
    int TileWidth() const;
    int TileHeight() const;

    const TileArray& tiles_;
    std::unique_ptr<TBitmap> boardImage_;
    std::unique_ptr<TBitmap> selectorImage_;
    FinerImages finer_;
};

inline constexpr int WinLineWidth = 10;

// The centre of a board cell in image pixels, rounded down.
TPoint CellCentre(int tileWidth, int tileHeight, rules::Cell cell);

// A view's size in device pixels, and how many of them its window has to a logical pixel.
struct ViewPixels {
    int Width = 0;
    int Height = 0;
    double Ratio = 1;
};

ViewPixels ViewPixelsOf(const TCanvas& canvas, const TRect& clientRect);

// The scale of the picture a view shows of an image. At a ratio of 1 or less, the image
// itself, as the views have always shown it. Above, the coarsest scale at which the picture
// has at least as many pixels as the view has device pixels in both directions, so that no
// pixel of it is stretched over two device pixels, or the finest there is.
int PictureScale(int imageWidth, int imageHeight, const ViewPixels& view);

// Draws ahead what the moves draw on, for a board view and a strip of these device pixels: the
// board and selector images at the scales the views show them, and every tile at both scales,
// so that no move waits for a finer picture to be drawn. Nothing is drawn twice, and nothing
// at all where the views show the images at their own resolution.
void DrawAhead(GameImages& images, const ViewPixels& boardView, const ViewPixels& strip);

// What the views show: a whole image stretched over the client rectangle, whatever its
// shape, at the scale that suits the view's device pixels.
void PaintBox5Paint(GameImages& images, TCanvas& canvas, const TRect& clientRect);
void PaintBox4Paint(GameImages& images, TCanvas& canvas, const TRect& clientRect);
// A player's swatch shows the tile that the box's tag names; any other tag paints nothing.
void PaintBox1Paint(GameImages& images, int tag, TCanvas& canvas, const TRect& clientRect);
