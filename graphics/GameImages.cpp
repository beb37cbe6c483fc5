#include "graphics/GameImages.h"

namespace {

bool IsBoardColumn(int column) {
    return rules::OnBoard(rules::TopRow, column);
}

void StretchOver(TCanvas& canvas, const TRect& clientRect, const TBitmap* image) {
    if (image) {
        canvas.StretchDraw(clientRect, *image);
    }
}

}  // namespace

GameImages::GameImages(const TileArray& tiles, TColor backColor)
    : tiles_(tiles),
      boardImage_(std::make_unique<TBitmap>()),
      selectorImage_(std::make_unique<TBitmap>()) {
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
}

void GameImages::DrawBoardCell(int column, int row, int tile) {
    const TBitmap* picture = TileAt(tiles_, tile);
    if (!picture || !rules::OnBoard(row, column)) {
        return;
    }
    boardImage_->Canvas().Draw(column * TileWidth(), row * TileHeight(), *picture);
}

void GameImages::EraseSelectorCell(int column) {
    if (!IsBoardColumn(column)) {
        return;
    }
    selectorImage_->Canvas().Rectangle(column * TileWidth(), 0, (column + 1) * TileWidth(),
                                       TileHeight());
}

void GameImages::DrawSelectorDisc(int column, int currentPlayer) {
    const TBitmap* disc = TileAt(tiles_, currentPlayer);
    if (!disc || !IsBoardColumn(column)) {
        return;
    }
    selectorImage_->Canvas().Draw(column * TileWidth(), 0, *disc);
}

void GameImages::DrawWinLine(const rules::WinSegment& segment) {
    const TPoint start = CellCentre(TileWidth(), TileHeight(), segment.Start);
    const TPoint end = CellCentre(TileWidth(), TileHeight(), segment.End);
    TCanvas& board = boardImage_->Canvas();
    board.MoveTo(start.X, start.Y);
    board.LineTo(end.X, end.Y);
}

void GameImages::FreeImages() {
    boardImage_.reset();
    selectorImage_.reset();
}

TPoint CellCentre(int tileWidth, int tileHeight, rules::Cell cell) {
    return {(2 * cell.Column + 1) * tileWidth / 2, (2 * cell.Row + 1) * tileHeight / 2};
}

void PaintBox5Paint(const GameImages& images, TCanvas& canvas, const TRect& clientRect) {
    StretchOver(canvas, clientRect, images.BoardImage());
}

void PaintBox4Paint(const GameImages& images, TCanvas& canvas, const TRect& clientRect) {
    StretchOver(canvas, clientRect, images.SelectorImage());
}

void PaintBox1Paint(const TileArray& tiles, int tag, TCanvas& canvas, const TRect& clientRect) {
    StretchOver(canvas, clientRect, TileAt(tiles, tag));
}
