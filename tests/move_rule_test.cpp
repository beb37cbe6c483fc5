#include <gtest/gtest.h>

#include "BoardText.h"

using rules::MoveOutcome;

namespace {

// Sets up a game on the board with the discs counted and the right player to move.
rules::Game GameOn(const BoardText& text) {
    rules::Game game;
    game.board = ParseBoard(text).board;
    for (const std::uint8_t cell : game.board) {
        if (cell != rules::Empty) {
            ++game.moves[cell];
        }
    }
    game.currentPlayer = game.moves[1] == game.moves[2] ? 1 : 2;
    return game;
}

struct LastDiscCase {
    const char* name;
    BoardText board;  // 41 discs; the top cell of column 6 is left for player 2
    MoveOutcome expected;
};

void PrintTo(const LastDiscCase& c, std::ostream* out) {
    *out << c.name;
}

const LastDiscCase kLastDiscCases[] = {
    {"completing_four_wins",
     {"111222.", "2211221", "1122112", "2211221", "1122112", "1211221"},
     MoveOutcome::Won},
    {"completing_nothing_draws",
     {"112211.", "2211221", "1122112", "2211221", "1122112", "2211221"},
     MoveOutcome::Drawn},
};

class LastDiscTest : public testing::TestWithParam<LastDiscCase> {};

TEST_P(LastDiscTest, WinIsCheckedBeforeDraw) {
    const LastDiscCase& c = GetParam();
    rules::Game game = GameOn(c.board);
    game.wins[1] = 4;
    game.wins[2] = 6;
    ASSERT_EQ(game.moves[1] + game.moves[2], rules::CellCount - 1);
    ASSERT_EQ(game.currentPlayer, 2);
    ASSERT_FALSE(BruteForceAnyFour(game.board));

    EXPECT_EQ(game.Play(6), c.expected);

    EXPECT_TRUE(rules::BoardFull(game.moves));
    EXPECT_EQ(game.currentPlayer, 2) << "the turn does not pass at the end of a game";
    EXPECT_EQ(game.wins[1], 4);
    EXPECT_EQ(game.wins[2], c.expected == MoveOutcome::Won ? 7 : 6);
    EXPECT_EQ(game.lastWin.has_value(), c.expected == MoveOutcome::Won);
}

INSTANTIATE_TEST_SUITE_P(FortySecondDisc, LastDiscTest, testing::ValuesIn(kLastDiscCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveRule, WinCountsTheMoverAndKeepsTheTurn) {
    rules::Game game = GameOn({".......", ".......", ".......", ".......", "222....", "111...."});
    game.currentPlayer = 1;

    EXPECT_EQ(game.Play(3), MoveOutcome::Won);

    EXPECT_EQ(game.moves[1], 4);
    EXPECT_EQ(game.wins[1], 1);
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_EQ(game.lastWin, (rules::WinSegment{{5, 0}, {5, 3}}));
}

TEST(NewGame, EmptiesTheBoardGivesPlayerOneTheMoveAndKeepsWins) {
    rules::Game game = GameOn({".......", ".......", ".......", ".......", "1......", "2.12..."});
    game.wins[1] = 2;
    game.wins[2] = 5;

    game.NewGame();

    EXPECT_EQ(game.board, rules::Board{});
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_EQ(game.moves, rules::PerPlayer{});
    EXPECT_EQ(game.wins[1], 2);
    EXPECT_EQ(game.wins[2], 5);
}

}  // namespace
