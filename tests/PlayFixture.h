#pragma once

// The window with a game set up from a board diagram, and counters of what the move
// sequence does: pauses, and repaints of the strip and of the board view.

#include <span>

#include "BoardText.h"
#include "WindowFixture.h"

// A game in which player 1 wins with its tenth disc, dropped into column 2 as the last move,
// on the falling diagonal from (2, 4) to (5, 1): its move counter shows two digits beside the
// winning line. The columns played in turn, player 1 first:
//     .......
//     .......
//     2...1..
//     1..11..
//     12*2122
//     2122211
inline constexpr int kTenthDiscWins[] = {1, 0, 5, 2, 0, 4, 0, 3, 6, 5, 4, 3, 4, 0, 4, 1, 3, 6, 2};

class PlayFixture : public WindowFixture {
  public:
    PlayFixture() {
        // The window's own pause still runs, and sleeps by the headless clock.
        Pause() = [this, pause = Pause()] {
            ++pauses;
            if (duringFall) {
                duringFall();
            }
            pause();
        };
        CountPaints(form->PaintBox4, stripPaints);
        CountPaints(form->PaintBox5, boardPaints);
    }

    // Puts the discs of the diagram on the board, counted, with the right player to move.
    void SetUpBoard(const BoardText& text) {
        Board = ParseBoard(text).board;
        Moves() = {};
        for (int row = 0; row < rules::Rows; ++row) {
            for (int column = 0; column < rules::Columns; ++column) {
                const int cell = rules::CellAt(Board, row, column);
                if (cell != rules::Empty) {
                    ++Moves()[cell];
                }
            }
        }
        CurrentPlayer = Moves()[1] == Moves()[2] ? 1 : 2;
    }

    void PlayColumns(std::span<const int> columns) {
        for (const int column : columns) {
            PlayColumn(column);
        }
    }

    int DiscsOnBoard() {
        int discs = 0;
        for (const auto cell : Board) {
            discs += cell != rules::Empty;
        }
        return discs;
    }

    void ResetCounters() {
        pauses = 0;
        stripPaints = 0;
        boardPaints = 0;
    }

    int pauses = 0;
    int stripPaints = 0;
    int boardPaints = 0;
    std::function<void()> duringFall;

  private:
    static void CountPaints(TPaintBox* box, int& count) {
        box->OnPaint = [&count, paint = box->OnPaint](TObject* sender) {
            ++count;
            paint(sender);
        };
    }
};
