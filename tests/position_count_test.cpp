#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "rules/Game.h"

// The rule operations checked against a count found without them: how many different
// positions the players can reach in their first moves.

namespace {

// A position, with the discs of each column as bits above a marker bit, so that a column of
// h discs takes h + 1 bits.
struct Position {
    rules::Board board{};
    rules::PerPlayer moves;
    int player = rules::FirstPlayer;
    bool over = false;  // won, or the board is full
    std::array<std::uint8_t, rules::Columns> columnBits{1, 1, 1, 1, 1, 1, 1};
};

// The column's bits once the player's disc has landed in it.
std::uint8_t BitsAfter(const Position& position, int column) {
    return static_cast<std::uint8_t>(position.columnBits[column] << 1 |
                                     (position.player == rules::SecondPlayer));
}

// A key that tells the position after a move apart from every other: the seven columns' bits,
// 49 in all. The player to move follows from the number of discs.
std::uint64_t KeyAfter(const Position& position, int column) {
    std::uint64_t key = 0;
    for (int c = 0; c < rules::Columns; ++c) {
        key = key << (rules::Rows + 1) |
              (c == column ? BitsAfter(position, c) : position.columnBits[c]);
    }
    return key;
}

// The keys seen, in a table at least twice as large as the most it is made for, each looked
// for from a slot its bits scatter it to, then in the slots after it. The standard library's
// sets allocate for every key, which takes twice as long with sanitizers.
class KeySet {
  public:
    explicit KeySet(std::size_t most) {
        std::size_t size = 1;
        while (size < 2 * most) {
            size *= 2;
        }
        slots_.assign(size, 0);
    }

    // Whether the key was new. No key is 0, as every column has its marker bit.
    bool Insert(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        constexpr std::uint64_t Scatter = 0x9E3779B97F4A7C15u;  // 2^64 over the golden ratio
        for (std::size_t i = (key * Scatter) >> 20 & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) {
                return false;
            }
            if (slots_[i] == 0) {
                slots_[i] = key;
                return true;
            }
        }
    }

  private:
    std::vector<std::uint64_t> slots_;
};

// Every position one more move can give, each once; a game that is over goes no further.
std::vector<Position> NextPositions(const std::vector<Position>& positions) {
    KeySet seen(positions.size() * rules::Columns);
    std::vector<Position> next;
    for (const Position& position : positions) {
        if (position.over) {
            continue;
        }
        for (int column = 0; column < rules::Columns; ++column) {
            const int row = rules::LandingRow(position.board, column);
            if (row == rules::NoRow || !seen.Insert(KeyAfter(position, column))) {
                continue;
            }
            Position& after = next.emplace_back(position);
            after.columnBits[column] = BitsAfter(after, column);
            rules::PlaceDisc(after.board, after.moves, after.player, row, column);
            after.over = rules::CheckWin(after.board, after.player, row, column).has_value() ||
                         rules::BoardFull(after.moves);
            if (!after.over) {
                rules::PassTurn(after.player);
            }
        }
    }
    return next;
}

// How many positions the moves reach after the number of plies.
std::size_t ReachableAfter(int plies) {
    std::vector<Position> positions(1);
    for (int ply = 1; ply <= plies; ++ply) {
        positions = NextPositions(positions);
    }
    return positions.size();
}

struct CountCase {
    const char* name;
    int plies;
    std::size_t positions;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

// The number of legal positions reachable after n plies on the 7 × 6 board, OEIS A212693
// (https://oeis.org/A212693). From seven plies on a game can be over, and from eight the
// positions that follow a win are not counted.
const CountCase kCounts[] = {
    {"after_no_move", 0, 1},
    {"after_1_ply", 1, 7},
    {"after_2_plies", 2, 49},
    {"after_3_plies", 3, 238},
    {"after_4_plies", 4, 1120},
    {"after_5_plies", 5, 4263},
    {"after_6_plies", 6, 16422},
    {"after_7_plies_the_first_wins", 7, 54859},
    {"after_8_plies_none_after_a_win", 8, 184275},
};

class ReachablePositionsTest : public testing::TestWithParam<CountCase> {};

TEST_P(ReachablePositionsTest, AreAsManyAsThePublishedCount) {
    const CountCase& c = GetParam();
    EXPECT_EQ(ReachableAfter(c.plies), c.positions);
}

INSTANTIATE_TEST_SUITE_P(Plies, ReachablePositionsTest, testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
