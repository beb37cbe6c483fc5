#pragma once

// How failing tests show the values of the program: cells as (row, column), rectangles by
// their edges, colours by their channels, and boards as the diagrams they are written in.
// Every test program sees these through BoardText.h or ImageTesting.h, so that one type
// is printed alike everywhere.

#include <array>
#include <ostream>
#include <string>

#include "platform/Graphics.h"
#include "rules/Game.h"

namespace rules {

inline void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "(row " << cell.Row << ", column " << cell.Column << ")";
}

inline void PrintTo(const WinSegment& segment, std::ostream* out) {
    *out << "from ";
    PrintTo(segment.Start, out);
    *out << " to ";
    PrintTo(segment.End, out);
}

template <typename T>
void PrintTo(const ByPlayer<T>& values, std::ostream* out) {
    *out << "{player 1: " << values[FirstPlayer] << ", player 2: " << values[SecondPlayer] << "}";
}

}  // namespace rules

inline std::ostream& operator<<(std::ostream& out, const TColor& c) {
    return out << "(" << int(c.Red) << ", " << int(c.Green) << ", " << int(c.Blue) << ")";
}

inline std::ostream& operator<<(std::ostream& out, const TPoint& p) {
    return out << "(" << p.X << ", " << p.Y << ")";
}

inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "{Left " << r.Left << ", Top " << r.Top << ", Right " << r.Right << ", Bottom "
               << r.Bottom << "}";
}

// A board as its diagram, one row of seven marks to a line with the top row first, the
// reverse of ParseBoard (without the '*' of the disc just placed, which a board does not
// know). Compare boards as diagrams, and a failure shows both pictures and their difference.
inline std::string Diagram(const rules::Board& board) {
    std::string text;
    for (int row = 0; row < rules::Rows; ++row) {
        text += '\n';
        for (int column = 0; column < rules::Columns; ++column) {
            const int cell = board[row * rules::Columns + column];
            text += cell == rules::Empty ? '.' : static_cast<char>('0' + cell);
        }
    }
    return text;
}
