#include "rules/Game.h"

namespace rules {

namespace {

// Counts the player's discs on one line through the new disc, which counts from the start.
class LineCount {
  public:
    LineCount(const Board& board, int player, Cell newDisc)
        : board_(board), player_(player), newDisc_(newDisc) {}

    // Walks away from the new disc one cell at a time and returns the last cell counted
    // (the new disc itself when the first step already fails). A walk that stops at four
    // reads no cell once four are counted, and no walk reads a cell off the board.
    Cell Walk(int rowStep, int columnStep, bool stopAtFour) {
        Cell last = newDisc_;
        Cell next{newDisc_.Row + rowStep, newDisc_.Column + columnStep};
        while ((!stopAtFour || counted_ < LineLength) && OnBoard(next.Row, next.Column) &&
               CellAt(board_, next.Row, next.Column) == player_) {
            ++counted_;
            last = next;
            next = {next.Row + rowStep, next.Column + columnStep};
        }
        return last;
    }

    std::optional<WinSegment> FourBetween(Cell start, Cell end) const {
        if (counted_ != LineLength) {
            return std::nullopt;
        }
        return WinSegment{start, end};
    }

    Cell NewDisc() const { return newDisc_; }

  private:
    const Board& board_;
    int player_;
    Cell newDisc_;
    int counted_ = 1;
};

}  // namespace

std::optional<WinSegment> CheckWin(const Board& board, int player, int row, int column) {
    const Cell newDisc{row, column};

    // The cells above a disc that has just landed are always empty, so only the walk
    // downward can find discs.
    auto ScanVertical = [&] {
        LineCount line(board, player, newDisc);
        const Cell end = line.Walk(+1, 0, false);
        return line.FourBetween(line.NewDisc(), end);
    };
    auto ScanHorizontal = [&] {
        LineCount line(board, player, newDisc);
        const Cell start = line.Walk(0, -1, true);
        const Cell end = line.Walk(0, +1, true);
        return line.FourBetween(start, end);
    };
    auto ScanDiagonalDown = [&] {
        LineCount line(board, player, newDisc);
        const Cell start = line.Walk(-1, -1, true);
        const Cell end = line.Walk(+1, +1, true);
        return line.FourBetween(start, end);
    };
    auto ScanDiagonalUp = [&] {
        LineCount line(board, player, newDisc);
        const Cell start = line.Walk(-1, +1, true);
        const Cell end = line.Walk(+1, -1, true);
        return line.FourBetween(start, end);
    };

    if (!OnBoard(row, column)) {
        return std::nullopt;
    }
    // The first scan that finds four decides; a disc that completes two lines reports
    // only the first in this order.
    if (auto four = ScanVertical()) {
        return four;
    }
    if (auto four = ScanHorizontal()) {
        return four;
    }
    if (auto four = ScanDiagonalDown()) {
        return four;
    }
    return ScanDiagonalUp();
}

}  // namespace rules
