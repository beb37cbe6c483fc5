#pragma once

// The window with a game set up from a board diagram, and counters of what the move
// sequence does: pauses, and repaints of the strip and of the board view.

#include "BoardText.h"
#include "WindowFixture.h"

class PlayFixture : public WindowFixture {
  public:
    PlayFixture() {
        Pause() = [this] {
            ++pauses;
            if (duringFall) {
                duringFall();
            }
            Application->ProcessMessages();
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
