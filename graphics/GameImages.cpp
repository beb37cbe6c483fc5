#include "graphics/GameImages.h"

#include "platform/Stretch.h"

namespace {

bool IsBoardColumn(int column) {
    return rules::OnBoard(rules::TopRow, column);
}

void StretchOver(TCanvas& canvas, const TRect& clientRect, const TBitmap* image) {
    if (image) {
        canvas.StretchDraw(clientRect, *image);
    }
}

// The scale at which a view shows the image, or 1 when there is no image.
int ScaleShown(const TBitmap* image, const ViewPixels& view) {
    return image ? PictureScale(image->Width(), image->Height(), view) : 1;
}

int ScaleShown(const TBitmap* image, const TCanvas& canvas, const TRect& clientRect) {
    return ScaleShown(image, ViewPixelsOf(canvas, clientRect));
}

}  // namespace

GameImages::GameImages(const TileArray& tiles, TColor backColor, FinerTilePicture finerPicture)
    : tiles_(tiles),
      boardImage_(std::make_unique<TBitmap>()),
      selectorImage_(std::make_unique<TBitmap>()),
      finer_(tiles, backColor, std::move(finerPicture)) {
    boardImage_->Canvas().Pen.Width = WinLineWidth;
    selectorImage_->Canvas().Brush.Color = backColor;
    selectorImage_->Canvas().Pen.Color = backColor;
}

int GameImages::TileWidth() const {
    return tiles_[EmptyTile] ? tiles_[EmptyTile]->Width() : 0;
}

int GameImages::TileHeight() const {
    return tiles_[EmptyTile] ? tiles_[EmptyTile]->Height() : 0;
}

void GameImages::ResetImages(int currentPlayer) {
    TCanvas& selector = selectorImage_->Canvas();
    const TRect whole = selector.ClipRect();
    selector.Rectangle(whole.Left, whole.Top, whole.Right, whole.Bottom);

    boardImage_->SetWidth(rules::Columns * TileWidth());
    boardImage_->SetHeight(rules::Rows * TileHeight());
    selectorImage_->SetWidth(rules::Columns * TileWidth());
    selectorImage_->SetHeight(TileHeight());

    DrawSelectorDisc(0, currentPlayer);
    for (int column = 0; column < rules::Columns; ++column) {
        for (int row = 0; row < rules::Rows; ++row) {
            DrawBoardCell(column, row, EmptyTile);
        }
    }
    finer_.ResetImages(currentPlayer);
}

void GameImages::DrawBoardCell(int column, int row, int tile) {
    const TBitmap* picture = TileAt(tiles_, tile);
    if (!picture || !rules::OnBoard(row, column)) {
        return;
    }
    boardImage_->Canvas().Draw(column * TileWidth(), row * TileHeight(), *picture);
    finer_.DrawBoardCell(column, row, tile);
}

void GameImages::EraseSelectorCell(int column) {
    if (!IsBoardColumn(column)) {
        return;
    }
    selectorImage_->Canvas().Rectangle(column * TileWidth(), 0, (column + 1) * TileWidth(),
                                       TileHeight());
    finer_.EraseSelectorCell(column);
}

void GameImages::DrawSelectorDisc(int column, int currentPlayer) {
    const TBitmap* disc = TileAt(tiles_, currentPlayer);
    if (!disc || !IsBoardColumn(column)) {
        return;
    }
    selectorImage_->Canvas().Draw(column * TileWidth(), 0, *disc);
    finer_.DrawSelectorDisc(column, currentPlayer);
}

void GameImages::DrawWinLine(const rules::WinSegment& segment) {
    const TPoint start = CellCentre(TileWidth(), TileHeight(), segment.Start);
    const TPoint end = CellCentre(TileWidth(), TileHeight(), segment.End);
    TCanvas& board = boardImage_->Canvas();
    board.MoveTo(start.X, start.Y);
    board.LineTo(end.X, end.Y);
    finer_.DrawWinLine(segment);
}

void GameImages::FreeImages() {
    boardImage_.reset();
    selectorImage_.reset();
    finer_.FreeImages();
}

const TBitmap* GameImages::BoardImageAt(int scale) {
    const TBitmap* finer = scale > 1 && boardImage_ ? finer_.BoardImage(scale) : nullptr;
    return finer ? finer : boardImage_.get();
}

const TBitmap* GameImages::SelectorImageAt(int scale) {
    const TBitmap* finer = scale > 1 && selectorImage_ ? finer_.SelectorImage(scale) : nullptr;
    return finer ? finer : selectorImage_.get();
}

const TBitmap* GameImages::TileImageAt(int index, int scale) {
    const TBitmap* tile = TileAt(tiles_, index);
    const TBitmap* finer = scale > 1 && tile ? finer_.Tile(index, scale) : nullptr;
    return finer ? finer : tile;
}

TPoint CellCentre(int tileWidth, int tileHeight, rules::Cell cell) {
    return {(2 * cell.Column + 1) * tileWidth / 2, (2 * cell.Row + 1) * tileHeight / 2};
}

ViewPixels ViewPixelsOf(const TCanvas& canvas, const TRect& clientRect) {
    const TRect device = canvas.ToDevice(clientRect);
    return {device.Width(), device.Height(), canvas.PixelRatio()};
}

int PictureScale(int imageWidth, int imageHeight, const ViewPixels& view) {
    if (view.Ratio <= 1) {
        return 1;
    }
    int scale = 1;
    while (scale < FinestScale &&
           (imageWidth * scale < view.Width || imageHeight * scale < view.Height)) {
        ++scale;
    }
    return scale;
}

void DrawAhead(GameImages& images, const ViewPixels& boardView, const ViewPixels& strip) {
    const int boardScale = ScaleShown(images.BoardImage(), boardView);
    const int selectorScale = ScaleShown(images.SelectorImage(), strip);
    images.BoardImageAt(boardScale);
    images.SelectorImageAt(selectorScale);
    for (int tile = 0; tile < TileCount; ++tile) {
        images.TileImageAt(tile, boardScale);
        images.TileImageAt(tile, selectorScale);
    }
}

void PaintBox5Paint(GameImages& images, TCanvas& canvas, const TRect& clientRect) {
    const int scale = ScaleShown(images.BoardImage(), canvas, clientRect);
    StretchOver(canvas, clientRect, images.BoardImageAt(scale));
}

void PaintBox4Paint(GameImages& images, TCanvas& canvas, const TRect& clientRect) {
    const int scale = ScaleShown(images.SelectorImage(), canvas, clientRect);
    StretchOver(canvas, clientRect, images.SelectorImageAt(scale));
}

void PaintBox1Paint(GameImages& images, int tag, TCanvas& canvas, const TRect& clientRect) {
    const int scale = ScaleShown(images.TileImageAt(tag, 1), canvas, clientRect);
    StretchOver(canvas, clientRect, images.TileImageAt(tag, scale));
}
