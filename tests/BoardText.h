#pragma once

// Boards written as six strings of seven characters, top row first:
// '.' is empty, '1' and '2' are discs, '*' is the disc just placed by the mover.

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "Printers.h"
#include "rules/Game.h"

using BoardText = std::array<std::string_view, rules::Rows>;

struct ParsedBoard {
    rules::Board board{};
    std::optional<rules::Cell> newDisc;
};

inline ParsedBoard ParseBoard(const BoardText& rows, int mover = rules::FirstPlayer) {
    ParsedBoard parsed;
    for (int r = 0; r < rules::Rows; ++r) {
        if (rows[r].size() != rules::Columns) {
            throw std::invalid_argument("a board row needs seven cells");
        }
        for (int c = 0; c < rules::Columns; ++c) {
            const char mark = rows[r][c];
            std::uint8_t value = rules::Empty;
            if (mark == '1' || mark == '2') {
                value = static_cast<std::uint8_t>(mark - '0');
            } else if (mark == '*') {
                value = static_cast<std::uint8_t>(mover);
                parsed.newDisc = rules::Cell{r, c};
            }
            parsed.board[r * rules::Columns + c] = value;
        }
    }
    return parsed;
}

// An independent answer to "is there a line of four of the player through this cell?",
// found by trying every line of four cells on the board.
inline bool BruteForceFourThrough(const rules::Board& board, int player, rules::Cell cell) {
    constexpr std::array<std::array<int, 2>, 4> directions{{{0, 1}, {1, 0}, {1, 1}, {1, -1}}};
    for (int r = 0; r < rules::Rows; ++r) {
        for (int c = 0; c < rules::Columns; ++c) {
            for (const auto& [dr, dc] : directions) {
                bool allPlayer = true;
                bool throughCell = false;
                for (int k = 0; k < rules::LineLength && allPlayer; ++k) {
                    const int row = r + k * dr;
                    const int column = c + k * dc;
                    allPlayer = rules::OnBoard(row, column) &&
                                board[row * rules::Columns + column] == player;
                    throughCell |= (rules::Cell{row, column} == cell);
                }
                if (allPlayer && throughCell) {
                    return true;
                }
            }
        }
    }
    return false;
}

inline bool BruteForceAnyFour(const rules::Board& board) {
    for (int r = 0; r < rules::Rows; ++r) {
        for (int c = 0; c < rules::Columns; ++c) {
            const int player = board[r * rules::Columns + c];
            if (player != rules::Empty && BruteForceFourThrough(board, player, {r, c})) {
                return true;
            }
        }
    }
    return false;
}
