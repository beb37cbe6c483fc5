#include "graphics/FinerImages.h"

#include <algorithm>

#include "graphics/GameImages.h"

namespace {

bool IsFinerScale(int scale) {
    return scale > 1 && scale <= FinestScale;
}

}  // namespace

FinerImages::FinerImages(const TileArray& tiles, TColor backColor, FinerTilePicture drawPicture)
    : tiles_(tiles), backColor_(backColor), drawPicture_(std::move(drawPicture)) {}

void FinerImages::ResetImages(int currentPlayer) {
    reset_ = true;
    boardDrawings_.clear();
    selectorTiles_.fill(NoTile);
    if (TileAt(tiles_, currentPlayer)) {
        selectorTiles_[0] = currentPlayer;
    }
    if (board_.Image) {
        ResetBoard(*board_.Image, finerTiles_[board_.Scale]);
    }
    if (selector_.Image) {
        ResetSelector(*selector_.Image, finerTiles_[selector_.Scale]);
    }
}

void FinerImages::DrawBoardCell(int column, int row, int tile) {
    std::erase_if(boardDrawings_, [&](const Drawing& drawing) {
        const auto* cell = std::get_if<CellDrawing>(&drawing);
        return cell && cell->Column == column && cell->Row == row;
    });
    boardDrawings_.push_back(CellDrawing{column, row, tile});
    if (board_.Image) {
        Draw(*board_.Image, finerTiles_[board_.Scale], boardDrawings_.back());
    }
}

void FinerImages::EraseSelectorCell(int column) {
    DrawSelectorDisc(column, NoTile);
}

void FinerImages::DrawSelectorDisc(int column, int currentPlayer) {
    selectorTiles_[column] = currentPlayer;
    if (selector_.Image) {
        DrawSelectorCell(*selector_.Image, finerTiles_[selector_.Scale], column, currentPlayer);
    }
}

void FinerImages::DrawWinLine(const rules::WinSegment& segment) {
    boardDrawings_.push_back(segment);
    if (board_.Image) {
        Draw(*board_.Image, finerTiles_[board_.Scale], boardDrawings_.back());
    }
}

void FinerImages::FreeImages() {
    board_ = {};
    selector_ = {};
    finerTiles_ = {};
}

const TBitmap* FinerImages::BoardImage(int scale) {
    if (board_.Scale != scale || !board_.Image) {
        board_ = {scale, MakeBoard(scale)};
    }
    return board_.Image.get();
}

const TBitmap* FinerImages::SelectorImage(int scale) {
    if (selector_.Scale != scale || !selector_.Image) {
        selector_ = {scale, MakeSelector(scale)};
    }
    return selector_.Image.get();
}

const TBitmap* FinerImages::Tile(int index, int scale) {
    const TileArray* tiles = TilesAt(scale);
    return tiles ? TileAt(*tiles, index) : nullptr;
}

// The finer tiles are cut from the finer picture where the game's tiles were cut from theirs,
// each as many times larger.
const TileArray* FinerImages::TilesAt(int scale) {
    const TBitmap* tile = TileAt(tiles_, EmptyTile);
    if (!IsFinerScale(scale) || !tile) {
        return nullptr;
    }
    TileArray& tiles = finerTiles_[scale];
    if (!tiles[EmptyTile] && drawPicture_) {
        if (const auto picture = drawPicture_(scale)) {
            tiles = CutTiles(*picture, tile->Width() * scale, tile->Height() * scale);
        }
    }
    return tiles[EmptyTile] ? &tiles : nullptr;
}

void FinerImages::Draw(TBitmap& board, const TileArray& tiles, const Drawing& drawing) {
    const int tileWidth = tiles[EmptyTile]->Width();
    const int tileHeight = tiles[EmptyTile]->Height();
    TCanvas& canvas = board.Canvas();
    if (const auto* cell = std::get_if<CellDrawing>(&drawing)) {
        canvas.Draw(cell->Column * tileWidth, cell->Row * tileHeight, *tiles[cell->Tile]);
        return;
    }
    const auto& segment = std::get<rules::WinSegment>(drawing);
    const TPoint start = CellCentre(tileWidth, tileHeight, segment.Start);
    const TPoint end = CellCentre(tileWidth, tileHeight, segment.End);
    canvas.MoveTo(start.X, start.Y);
    canvas.LineTo(end.X, end.Y);
}

void FinerImages::DrawSelectorCell(TBitmap& selector, const TileArray& tiles, int column,
                                   int tile) {
    const TBitmap& empty = *tiles[EmptyTile];
    if (tile == NoTile) {
        selector.Canvas().Rectangle(column * empty.Width(), 0, (column + 1) * empty.Width(),
                                    empty.Height());
    } else {
        selector.Canvas().Draw(column * empty.Width(), 0, *tiles[tile]);
    }
}

// As the game's board is now: empty cells from the reset on, then every drawing since, in turn.
void FinerImages::ResetBoard(TBitmap& board, const TileArray& tiles) const {
    if (!reset_) {
        return;
    }
    const TBitmap& empty = *tiles[EmptyTile];
    board.SetWidth(rules::Columns * empty.Width());
    board.SetHeight(rules::Rows * empty.Height());
    for (int column = 0; column < rules::Columns; ++column) {
        for (int row = 0; row < rules::Rows; ++row) {
            Draw(board, tiles, CellDrawing{column, row, EmptyTile});
        }
    }
    for (const Drawing& drawing : boardDrawings_) {
        Draw(board, tiles, drawing);
    }
}

void FinerImages::ResetSelector(TBitmap& selector, const TileArray& tiles) const {
    if (!reset_) {
        return;
    }
    const TBitmap& empty = *tiles[EmptyTile];
    const TRect whole = selector.Canvas().ClipRect();
    selector.Canvas().Rectangle(whole.Left, whole.Top, whole.Right, whole.Bottom);
    selector.SetWidth(rules::Columns * empty.Width());
    selector.SetHeight(empty.Height());
    for (int column = 0; column < rules::Columns; ++column) {
        if (selectorTiles_[column] != NoTile) {
            DrawSelectorCell(selector, tiles, column, selectorTiles_[column]);
        }
    }
}

std::unique_ptr<TBitmap> FinerImages::MakeBoard(int scale) {
    const TileArray* tiles = TilesAt(scale);
    if (!tiles) {
        return nullptr;
    }
    auto board = std::make_unique<TBitmap>();
    board->Canvas().Pen.Width = WinLineWidth * scale;
    ResetBoard(*board, *tiles);
    return board;
}

std::unique_ptr<TBitmap> FinerImages::MakeSelector(int scale) {
    const TileArray* tiles = TilesAt(scale);
    if (!tiles) {
        return nullptr;
    }
    auto selector = std::make_unique<TBitmap>();
    selector->Canvas().Brush.Color = backColor_;
    selector->Canvas().Pen.Color = backColor_;
    ResetSelector(*selector, *tiles);
    return selector;
}
