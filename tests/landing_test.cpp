#include <gtest/gtest.h>

#include "BoardText.h"

namespace {

struct LandingCase {
    const char* name;
    int column;
    int expectedRow;
};

// Column 0 is empty, column 1 holds one disc, column 3 holds five and column 6 is full.
const BoardText kBoard{"......2", "...1..1", "...2..2", "...1..1", "...2..2", ".1.1..1"};

void PrintTo(const LandingCase& c, std::ostream* out) {
    *out << c.name;
}

const LandingCase kCases[] = {
    {"empty_column_lands_in_bottom_row", 0, 5},
    {"one_disc_lands_above_it", 1, 4},
    {"five_discs_land_in_top_row", 3, 0},
    {"full_column_is_refused", 6, rules::NoRow},
    {"column_left_of_the_board_is_refused", -1, rules::NoRow},
    {"column_right_of_the_board_is_refused", 7, rules::NoRow},
};

class LandingTest : public testing::TestWithParam<LandingCase> {};

TEST_P(LandingTest, LandsOnTheLowestFreeCellOrRefuses) {
    const LandingCase& c = GetParam();
    rules::Game game;
    game.board = ParseBoard(kBoard).board;
    game.moves[1] = 8;
    game.moves[2] = 7;
    game.currentPlayer = 2;
    game.wins[1] = 3;
    const rules::Game before = game;

    EXPECT_EQ(rules::LandingRow(game.board, c.column), c.expectedRow);

    const rules::MoveOutcome outcome = game.Play(c.column);
    if (c.expectedRow == rules::NoRow) {
        EXPECT_EQ(outcome, rules::MoveOutcome::Refused);
        EXPECT_EQ(game.board, before.board);
        EXPECT_EQ(game.currentPlayer, before.currentPlayer);
        EXPECT_EQ(game.moves, before.moves);
        EXPECT_EQ(game.wins, before.wins);
    } else {
        EXPECT_EQ(outcome, rules::MoveOutcome::Placed);
        EXPECT_EQ(rules::CellAt(game.board, c.expectedRow, c.column), 2);
        EXPECT_EQ(game.moves[2], 8);
        EXPECT_EQ(game.currentPlayer, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, LandingTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceDisc, OffTheBoardWritesNothing) {
    rules::Board board{};
    rules::PerPlayer moves;
    for (const auto& [row, column] : {std::pair{-1, 0}, {6, 0}, {0, -1}, {0, 7}}) {
        rules::PlaceDisc(board, moves, 1, row, column);
    }
    EXPECT_EQ(board, rules::Board{});
    EXPECT_EQ(moves, rules::PerPlayer{});
}

}  // namespace
