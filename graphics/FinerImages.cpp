#include "graphics/FinerImages.h"

#include <algorithm>

#include "assets/TilePicture.h"
#include "graphics/GameImages.h"

namespace {

bool IsFinerScale(int scale) {
    return scale > 1 && scale <= FinestScale;
}

}  // namespace

std::unique_ptr<TBitmap> DrawFinerTilePicture(int scale, const TRect& part) {
    const assets::Picture drawn = assets::TilePictureColumns(scale, part.Left, part.Width());
    TPixels pixels;
    pixels.Width = drawn.Width;
    pixels.Height = drawn.Height;
    pixels.Data.reserve(drawn.Pixels.size());
    for (const assets::Rgb& pixel : drawn.Pixels) {
        pixels.Data.push_back(PackColor({pixel.Red, pixel.Green, pixel.Blue}));
    }
    auto picture = std::make_unique<TBitmap>();
    picture->TakePixels(std::move(pixels));
    return picture;
}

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
        ResetBoard(*board_.Image, board_.Scale);
    }
    if (selector_.Image) {
        ResetSelector(*selector_.Image, selector_.Scale);
    }
}

void FinerImages::DrawBoardCell(int column, int row, int tile) {
    std::erase_if(boardDrawings_, [&](const Drawing& drawing) {
        const auto* cell = std::get_if<CellDrawing>(&drawing);
        return cell && cell->Column == column && cell->Row == row;
    });
    boardDrawings_.push_back(CellDrawing{column, row, tile});
    if (board_.Image) {
        Draw(*board_.Image, board_.Scale, boardDrawings_.back());
    }
}

void FinerImages::EraseSelectorCell(int column) {
    DrawSelectorDisc(column, NoTile);
}

void FinerImages::DrawSelectorDisc(int column, int currentPlayer) {
    selectorTiles_[column] = currentPlayer;
    if (selector_.Image) {
        DrawSelectorCell(*selector_.Image, selector_.Scale, column, currentPlayer);
    }
}

void FinerImages::DrawWinLine(const rules::WinSegment& segment) {
    boardDrawings_.push_back(segment);
    if (board_.Image) {
        Draw(*board_.Image, board_.Scale, boardDrawings_.back());
    }
}

void FinerImages::FreeImages() {
    board_ = {};
    selector_ = {};
    finerTiles_ = {};
    failedTiles_ = {};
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

// A finer tile is the part of the finer picture where the game's tile was cut from its
// picture, each as many times larger.
const TBitmap* FinerImages::Tile(int index, int scale) {
    const TBitmap* tile = TileAt(tiles_, index);
    if (!IsFinerScale(scale) || !tile || !drawPicture_) {
        return nullptr;
    }
    auto& finer = finerTiles_[scale][index];
    bool& failed = failedTiles_[scale][index];
    if (!finer && !failed) {
        const int width = tile->Width() * scale;
        const int height = tile->Height() * scale;
        auto part = drawPicture_(scale, {index * width, 0, (index + 1) * width, height});
        if (part && part->Width() == width && part->Height() == height) {
            finer = std::move(part);
        } else {
            failed = true;
        }
    }
    return finer.get();
}

void FinerImages::Draw(TBitmap& board, int scale, const Drawing& drawing) {
    const TBitmap* empty = Tile(EmptyTile, scale);
    if (!empty) {
        return;
    }
    TCanvas& canvas = board.Canvas();
    if (const auto* cell = std::get_if<CellDrawing>(&drawing)) {
        if (const TBitmap* tile = Tile(cell->Tile, scale)) {
            canvas.Draw(cell->Column * empty->Width(), cell->Row * empty->Height(), *tile);
        }
        return;
    }
    const auto& segment = std::get<rules::WinSegment>(drawing);
    const TPoint start = CellCentre(empty->Width(), empty->Height(), segment.Start);
    const TPoint end = CellCentre(empty->Width(), empty->Height(), segment.End);
    canvas.MoveTo(start.X, start.Y);
    canvas.LineTo(end.X, end.Y);
}

void FinerImages::DrawSelectorCell(TBitmap& selector, int scale, int column, int tile) {
    const TBitmap* empty = Tile(EmptyTile, scale);
    if (!empty) {
        return;
    }
    const int left = column * empty->Width();
    if (tile == NoTile) {
        selector.Canvas().Rectangle(left, 0, left + empty->Width(), empty->Height());
    } else if (const TBitmap* disc = Tile(tile, scale)) {
        selector.Canvas().Draw(left, 0, *disc);
    }
}

// As the game's board is now: empty cells from the reset on, then every drawing since, in turn.
void FinerImages::ResetBoard(TBitmap& board, int scale) {
    const TBitmap* empty = Tile(EmptyTile, scale);
    if (!reset_ || !empty) {
        return;
    }
    board.SetWidth(rules::Columns * empty->Width());
    board.SetHeight(rules::Rows * empty->Height());
    for (int column = 0; column < rules::Columns; ++column) {
        for (int row = 0; row < rules::Rows; ++row) {
            Draw(board, scale, CellDrawing{column, row, EmptyTile});
        }
    }
    for (const Drawing& drawing : boardDrawings_) {
        Draw(board, scale, drawing);
    }
}

void FinerImages::ResetSelector(TBitmap& selector, int scale) {
    const TBitmap* empty = Tile(EmptyTile, scale);
    if (!reset_ || !empty) {
        return;
    }
    const TRect whole = selector.Canvas().ClipRect();
    selector.Canvas().Rectangle(whole.Left, whole.Top, whole.Right, whole.Bottom);
    selector.SetWidth(rules::Columns * empty->Width());
    selector.SetHeight(empty->Height());
    for (int column = 0; column < rules::Columns; ++column) {
        if (selectorTiles_[column] != NoTile) {
            DrawSelectorCell(selector, scale, column, selectorTiles_[column]);
        }
    }
}

std::unique_ptr<TBitmap> FinerImages::MakeBoard(int scale) {
    if (!Tile(EmptyTile, scale)) {
        return nullptr;
    }
    auto board = std::make_unique<TBitmap>();
    board->Canvas().Pen.Width = WinLineWidth * scale;
    ResetBoard(*board, scale);
    return board;
}

std::unique_ptr<TBitmap> FinerImages::MakeSelector(int scale) {
    if (!Tile(EmptyTile, scale)) {
        return nullptr;
    }
    auto selector = std::make_unique<TBitmap>();
    selector->Canvas().Brush.Color = backColor_;
    selector->Canvas().Pen.Color = backColor_;
    ResetSelector(*selector, scale);
    return selector;
}
