#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace rules {

inline constexpr int Columns = 7;
inline constexpr int Rows = 6;
inline constexpr int CellCount = Columns * Rows;
inline constexpr int TopRow = 0;
inline constexpr int BottomRow = Rows - 1;
inline constexpr int LineLength = 4;

// A cell holds Empty or the number of the player whose disc is in it.
inline constexpr std::uint8_t Empty = 0;
inline constexpr int FirstPlayer = 1;
inline constexpr int SecondPlayer = 2;

// LandingRow's answer for a column that takes no more discs.
inline constexpr int NoRow = -1;

// The cells row by row from the top: row r, column c is index r * Columns + c.
using Board = std::array<std::uint8_t, CellCount>;

struct Cell {
    int Row = 0;
    int Column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The two outermost cells of a line of four.
struct WinSegment {
    Cell Start;
    Cell End;
    friend bool operator==(const WinSegment&, const WinSegment&) = default;
};

// A value per player, indexed by the player number 1 or 2.
template <typename T>
class ByPlayer {
  public:
    T& operator[](int player) { return values_.at(player - FirstPlayer); }
    const T& operator[](int player) const { return values_.at(player - FirstPlayer); }
    friend bool operator==(const ByPlayer&, const ByPlayer&) = default;

  private:
    std::array<T, 2> values_{};
};

using PerPlayer = ByPlayer<std::int32_t>;

constexpr bool OnBoard(int row, int column) {
    return row >= TopRow && row <= BottomRow && column >= 0 && column < Columns;
}

constexpr int OtherPlayer(int player) {
    return FirstPlayer + SecondPlayer - player;
}

// The cell's value, or Empty for a position off the board.
std::uint8_t CellAt(const Board& board, int row, int column);

// The row in which a disc dropped into the column comes to rest, or NoRow when the
// column is full. A column off the board is treated as full.
int LandingRow(const Board& board, int column);

// Puts the player's disc in the cell and counts it. A cell off the board changes nothing.
void PlaceDisc(Board& board, PerPlayer& moves, int player, int row, int column);

bool BoardFull(const PerPlayer& moves);

void PassTurn(int& currentPlayer);

// Whether the disc just placed in the cell completes four in a row for the player,
// and if so the four found. Reads only cells on the board and changes nothing.
std::optional<WinSegment> CheckWin(const Board& board, int player, int row, int column);

// Empties the board, gives the first move to player 1 and zeroes the move counters.
void ResetGame(Board& board, int& currentPlayer, PerPlayer& moves);

}  // namespace rules
