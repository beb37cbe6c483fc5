#include <gtest/gtest.h>

#include "BoardText.h"

using rules::Cell;
using rules::WinSegment;

namespace {

struct WinCase {
    const char* name;
    int mover;
    BoardText board;
    std::optional<WinSegment> expected;
};

void PrintTo(const WinCase& c, std::ostream* out) {
    *out << c.name;
}

const WinCase kCases[] = {
    {"line_of_seven_reaches_left_first",
     1,
     {".......", ".......", ".......", ".......", "2222222", "111*111"},
     WinSegment{{5, 0}, {5, 3}}},
    {"line_of_five_takes_what_left_walk_gives",
     1,
     {".......", ".......", ".......", ".......", ".22222.", ".11*11."},
     WinSegment{{5, 1}, {5, 4}}},
    {"empty_left_walk_leaves_right_walk_all_four",
     1,
     {".......", ".......", ".......", ".......", "....222", "...*111"},
     WinSegment{{5, 3}, {5, 6}}},
    {"vertical_from_new_disc_down",
     1,
     {".......", ".......", "*......", "1222...", "1......", "1......"},
     WinSegment{{2, 0}, {5, 0}}},
    {"diagonal_down_with_upper_end_in_row_0_new_disc_lowest",
     1,
     {"1......", "21.....", "221....", "222*...", "2121...", "1212..."},
     WinSegment{{0, 0}, {3, 3}}},
    {"diagonal_down_with_upper_end_in_row_0_new_disc_highest",
     1,
     {"*......", "21.....", "221....", "2221...", "2121...", "1212..."},
     WinSegment{{0, 0}, {3, 3}}},
    {"diagonal_up_ending_in_column_6",
     2,
     {"......2", ".....21", "....211", "...*112", "...1221", "...2112"},
     WinSegment{{0, 6}, {3, 3}}},
    {"diagonal_up_reaching_bottom_row",
     1,
     {".......", ".......", "...*...", "..12...", ".122...", "1221..."},
     WinSegment{{2, 3}, {5, 0}}},
    {"diagonal_down_of_five_takes_two_above",
     1,
     {".......", ".1.....", ".21....", ".22*...", ".2121..", ".21221."},
     WinSegment{{1, 1}, {4, 4}}},
    {"diagonal_up_of_five_takes_two_above",
     1,
     {".......", "....1..", "...12..", "..*22..", ".1212..", "12211.."},
     WinSegment{{1, 4}, {4, 1}}},
    {"vertical_reported_before_horizontal",
     1,
     {".......", ".......", "111*...", "2221...", "2121...", "1221..."},
     WinSegment{{2, 3}, {5, 3}}},
    {"horizontal_reported_before_diagonal",
     1,
     {".......", ".......", "....1..", "...12..", "..122..", "1*11222"},
     WinSegment{{5, 0}, {5, 3}}},
    {"falling_diagonal_reported_before_rising",
     1,
     {".......", ".1...1.", ".21.12.", ".12*21.", ".21212.", ".21212."},
     WinSegment{{1, 1}, {4, 4}}},
    {"three_and_a_gap_is_no_win",
     1,
     {".......", ".......", ".......", ".......", ".......", "11*.1.."},
     std::nullopt},
    {"other_players_discs_never_count",
     1,
     {".......", ".......", ".......", ".......", ".......", "2*11222"},
     std::nullopt},
    {"corner_disc_reads_nothing_beyond_the_edges",
     1,
     {"......*", "......2", "......2", "......1", "......1", "......1"},
     std::nullopt},
};

class CheckWinTest : public testing::TestWithParam<WinCase> {};

TEST_P(CheckWinTest, ReportsTheFourAndItsEndCells) {
    const WinCase& c = GetParam();
    const ParsedBoard parsed = ParseBoard(c.board, c.mover);
    ASSERT_TRUE(parsed.newDisc);
    const Cell disc = *parsed.newDisc;

    const auto found = rules::CheckWin(parsed.board, c.mover, disc.Row, disc.Column);

    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(found.has_value(), BruteForceFourThrough(parsed.board, c.mover, disc));
}

INSTANTIATE_TEST_SUITE_P(Lines, CheckWinTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckWin, ChangesNothingAndIgnoresCellsOffTheBoard) {
    const ParsedBoard parsed =
        ParseBoard({".......", ".......", ".......", ".......", ".......", "111*..."});
    const rules::Board before = parsed.board;

    EXPECT_TRUE(rules::CheckWin(parsed.board, 1, 5, 3));
    EXPECT_FALSE(rules::CheckWin(parsed.board, 1, 6, 3));
    EXPECT_FALSE(rules::CheckWin(parsed.board, 1, 5, 7));
    EXPECT_EQ(Diagram(parsed.board), Diagram(before));
}

}  // namespace
