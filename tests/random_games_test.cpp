#include <gtest/gtest.h>

#include <random>

#include "BoardText.h"
#include "GameDriver.h"

namespace {

int DiscsOnBoard(const rules::Board& board) {
    int discs = 0;
    for (const std::uint8_t cell : board) {
        discs += cell != rules::Empty;
    }
    return discs;
}

bool ColumnsFilledFromTheBottom(const rules::Board& board) {
    for (int c = 0; c < rules::Columns; ++c) {
        for (int r = 0; r < rules::BottomRow; ++r) {
            if (rules::CellAt(board, r, c) != rules::Empty &&
                rules::CellAt(board, r + 1, c) == rules::Empty) {
                return false;
            }
        }
    }
    return true;
}

// The row a dropped disc reaches, found by looking up from the bottom instead of down from the top.
int LowestEmptyRow(const rules::Board& board, int column) {
    for (int r = rules::BottomRow; r >= rules::TopRow; --r) {
        if (rules::CellAt(board, r, column) == rules::Empty) {
            return r;
        }
    }
    return rules::NoRow;
}

// The segment must cover four consecutive discs of the player on one line through the disc.
bool SegmentIsFourThrough(const rules::Board& board, int player, rules::WinSegment segment,
                          rules::Cell disc) {
    const int dr = (segment.End.Row - segment.Start.Row) / (rules::LineLength - 1);
    const int dc = (segment.End.Column - segment.Start.Column) / (rules::LineLength - 1);
    bool throughDisc = false;
    for (int k = 0; k < rules::LineLength; ++k) {
        const rules::Cell cell{segment.Start.Row + k * dr, segment.Start.Column + k * dc};
        if (rules::CellAt(board, cell.Row, cell.Column) != player) {
            return false;
        }
        throughDisc |= cell == disc;
    }
    return throughDisc &&
           rules::Cell{segment.Start.Row + 3 * dr, segment.Start.Column + 3 * dc} == segment.End;
}

TEST(RandomGames, EveryMoveAgreesWithAnIndependentCheckOfTheBoard) {
    constexpr int kGames = 2000;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> anyColumn(-1, rules::Columns);
    int wins = 0;
    int draws = 0;

    DrivenGame game;
    for (int played = 0; played < kGames;) {
        const DrivenGame before = game;
        const int column = anyColumn(random);
        const int expectedRow =
            rules::OnBoard(0, column) ? LowestEmptyRow(game.board, column) : rules::NoRow;
        const int mover = game.currentPlayer;

        const MoveOutcome outcome = game.MakeMove(column);

        if (expectedRow == rules::NoRow) {
            ASSERT_EQ(outcome, MoveOutcome::Refused);
            ASSERT_EQ(game.board, before.board);
            ASSERT_EQ(game.currentPlayer, before.currentPlayer);
            ASSERT_EQ(game.moves, before.moves);
            continue;
        }
        const rules::Cell disc{expectedRow, column};
        ASSERT_EQ(rules::CellAt(game.board, disc.Row, disc.Column), mover);
        ASSERT_TRUE(ColumnsFilledFromTheBottom(game.board));
        ASSERT_EQ(game.moves[1] + game.moves[2], DiscsOnBoard(game.board));

        const bool fourByBruteForce = BruteForceFourThrough(game.board, mover, disc);
        ASSERT_EQ(outcome == MoveOutcome::Won, fourByBruteForce);
        if (fourByBruteForce) {
            ASSERT_TRUE(SegmentIsFourThrough(game.board, mover, *game.lastWin, disc));
            ASSERT_EQ(game.wins[mover], before.wins[mover] + 1);
        } else {
            ASSERT_FALSE(BruteForceAnyFour(game.board)) << "a counted move left four in a row";
            ASSERT_EQ(game.wins, before.wins);
        }
        ASSERT_EQ(outcome == MoveOutcome::Drawn,
                  !fourByBruteForce && DiscsOnBoard(game.board) == rules::CellCount);

        if (outcome == MoveOutcome::Placed) {
            ASSERT_EQ(game.currentPlayer, rules::OtherPlayer(mover));
            ASSERT_EQ(game.moves[1] - game.moves[2], game.currentPlayer == 1 ? 0 : 1);
        } else {
            wins += outcome == MoveOutcome::Won;
            draws += outcome == MoveOutcome::Drawn;
            game.NewGame();
            ++played;
        }
    }
    // The walk must have met both endings, or it proves little about them.
    EXPECT_GT(wins, 0);
    EXPECT_GT(draws, 0);
}

}  // namespace
