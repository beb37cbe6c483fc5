/*
 * Keeps the board and the per-player counters in step: LandingRow finds the row, PlaceDisc fills
 * it and counts the disc, and BoardFull reads only the counters.
 */
#include "rules/Game.h"

namespace rules {

namespace {

int IndexOf(int row, int column) {
    return row * Columns + column;
}

int DiscCount(const PerPlayer& moves) {
    return moves[FirstPlayer] + moves[SecondPlayer];
}

}  // namespace

std::uint8_t CellAt(const Board& board, int row, int column) {
    return OnBoard(row, column) ? board[IndexOf(row, column)] : Empty;
}

int LandingRow(const Board& board, int column) {
    // CellAt reads Empty off the board, so without this check a column such as 7 would give row 5.
    if (!OnBoard(TopRow, column)) {
        return NoRow;
    }
    int row = NoRow;
    // The bound ends the walk in an empty column; a filled top cell leaves NoRow.
    while (row < BottomRow && CellAt(board, row + 1, column) == Empty) {
        ++row;
    }
    return row;
}

void PlaceDisc(Board& board, PerPlayer& moves, int player, int row, int column) {
    // Also stops a NoRow passed on from LandingRow.
    if (!OnBoard(row, column)) {
        return;
    }
    board[IndexOf(row, column)] = static_cast<std::uint8_t>(player);
    ++moves[player];
}

bool BoardFull(const PerPlayer& moves) {
    return DiscCount(moves) >= CellCount;
}

void PassTurn(int& currentPlayer) {
    // The numbers sum to 3, so 1 gives 2 and 2 gives 1.
    currentPlayer = OtherPlayer(currentPlayer);
}

void ResetGame(Board& board, int& currentPlayer, PerPlayer& moves) {
    board.fill(Empty);
    currentPlayer = FirstPlayer;
    moves = PerPlayer{};
}

}  // namespace rules
