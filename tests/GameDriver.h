#pragma once

// A whole game played through the rule operations alone, in the order the window calls
// them after a release, without the fall and the boxes. Tests use it to walk through many
// games quickly, and as the reference the window's own games are compared with.

#include <optional>
#include <ostream>

#include "Printers.h"
#include "rules/Game.h"

enum class MoveOutcome { Refused, Placed, Won, Drawn };

inline void PrintTo(MoveOutcome outcome, std::ostream* out) {
    constexpr const char* names[] = {"Refused", "Placed", "Won", "Drawn"};
    *out << names[static_cast<int>(outcome)];
}

struct DrivenGame {
    rules::Board board{};
    int currentPlayer = rules::FirstPlayer;
    rules::PerPlayer moves;
    rules::PerPlayer wins;
    std::optional<rules::WinSegment> lastWin;

    MoveOutcome MakeMove(int column) {
        lastWin.reset();
        const int row = rules::LandingRow(board, column);
        if (row == rules::NoRow) {
            return MoveOutcome::Refused;
        }
        rules::PlaceDisc(board, moves, currentPlayer, row, column);
        if ((lastWin = rules::CheckWin(board, currentPlayer, row, column))) {
            ++wins[currentPlayer];
            return MoveOutcome::Won;
        }
        if (rules::BoardFull(moves)) {
            return MoveOutcome::Drawn;
        }
        rules::PassTurn(currentPlayer);
        return MoveOutcome::Placed;
    }

    void NewGame() { rules::ResetGame(board, currentPlayer, moves); }
};
