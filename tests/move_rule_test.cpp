#include <gtest/gtest.h>

#include "BoardText.h"

namespace {

// The discs of the diagram counted per player, as a game that reached it would count them.
rules::PerPlayer MovesOn(const rules::Board& board) {
    rules::PerPlayer moves;
    for (const std::uint8_t cell : board) {
        if (cell != rules::Empty) {
            ++moves[cell];
        }
    }
    return moves;
}

struct LastDiscCase {
    const char* name;
    BoardText board;  // 41 discs; the top cell of column 6 is left for player 2
    bool completesFour;
};

void PrintTo(const LastDiscCase& c, std::ostream* out) {
    *out << c.name;
}

const LastDiscCase kLastDiscCases[] = {
    {"completing_four", {"111222.", "2211221", "1122112", "2211221", "1122112", "1211221"}, true},
    {"completing_nothing",
     {"112211.", "2211221", "1122112", "2211221", "1122112", "2211221"},
     false},
};

class LastDiscTest : public testing::TestWithParam<LastDiscCase> {};

TEST_P(LastDiscTest, FillsTheBoardAndIsTestedForFourLikeAnyOther) {
    const LastDiscCase& c = GetParam();
    rules::Board board = ParseBoard(c.board).board;
    rules::PerPlayer moves = MovesOn(board);
    ASSERT_FALSE(rules::BoardFull(moves));
    ASSERT_FALSE(BruteForceAnyFour(board));

    const int row = rules::LandingRow(board, 6);
    ASSERT_EQ(row, rules::TopRow);
    rules::PlaceDisc(board, moves, 2, row, 6);

    EXPECT_TRUE(rules::BoardFull(moves));
    EXPECT_EQ(moves[1], 21);
    EXPECT_EQ(moves[2], 21);
    EXPECT_EQ(rules::CheckWin(board, 2, row, 6).has_value(), c.completesFour);
    EXPECT_EQ(BruteForceAnyFour(board), c.completesFour);
}

INSTANTIATE_TEST_SUITE_P(FortySecondDisc, LastDiscTest, testing::ValuesIn(kLastDiscCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PassTurn, GivesTheMoveToTheOtherPlayerAndBack) {
    int player = rules::FirstPlayer;

    rules::PassTurn(player);
    EXPECT_EQ(player, 2);
    rules::PassTurn(player);
    EXPECT_EQ(player, 1);
}

TEST(ResetGame, EmptiesTheBoardGivesPlayerOneTheMoveAndZeroesTheMoves) {
    rules::Board board =
        ParseBoard({".......", ".......", ".......", ".......", "1......", "2.12..."}).board;
    rules::PerPlayer moves = MovesOn(board);
    int player = 2;

    rules::ResetGame(board, player, moves);

    EXPECT_EQ(Diagram(board), Diagram(rules::Board{}));
    EXPECT_EQ(player, 1);
    EXPECT_EQ(moves, rules::PerPlayer{});
}

}  // namespace
