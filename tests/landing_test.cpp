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

// How many cells hold something else on one board than on the other.
int CellsThatDiffer(const rules::Board& one, const rules::Board& other) {
    int differ = 0;
    for (int i = 0; i < rules::CellCount; ++i) {
        differ += one[i] != other[i];
    }
    return differ;
}

class LandingTest : public testing::TestWithParam<LandingCase> {};

TEST_P(LandingTest, LandsOnTheLowestFreeCellOrRefuses) {
    const LandingCase& c = GetParam();
    rules::Board board = ParseBoard(kBoard).board;
    const rules::Board before = board;
    rules::PerPlayer moves;
    moves[1] = 8;
    moves[2] = 7;

    const int row = rules::LandingRow(board, c.column);

    ASSERT_EQ(row, c.expectedRow);
    if (row == rules::NoRow) {
        return;
    }
    rules::PlaceDisc(board, moves, 2, row, c.column);
    EXPECT_EQ(rules::CellAt(board, row, c.column), 2);
    EXPECT_EQ(CellsThatDiffer(board, before), 1);
    EXPECT_EQ(moves[1], 8);
    EXPECT_EQ(moves[2], 8);
}

INSTANTIATE_TEST_SUITE_P(Columns, LandingTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceDisc, OffTheBoardWritesNothing) {
    rules::Board board{};
    rules::PerPlayer moves;
    for (const auto& [row, column] : {std::pair{-1, 0}, {6, 0}, {0, -1}, {0, 7}}) {
        rules::PlaceDisc(board, moves, 1, row, column);
    }
    EXPECT_EQ(Diagram(board), Diagram(rules::Board{}));
    EXPECT_EQ(moves, rules::PerPlayer{});
}

}  // namespace
