#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

class FallTest : public PlayFixture, public testing::WithParamInterface<int> {};

// The rows of the column that show the mover's disc at each pause of the fall.
TEST_P(FallTest, ShowsTheDiscInEveryRowDownToTheLandingRow) {
    const int landingRow = GetParam();
    constexpr int column = 3;
    // Alternating discs fill the column up to just below the landing row.
    std::vector<std::string> rows(6, ".......");
    for (int row = 5, player = 2; row > landingRow; --row, player = 3 - player) {
        rows[row][column] = char('0' + player);
    }
    SetUpBoard({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]});
    const int mover = CurrentPlayer;
    MoveToColumn(column);
    std::vector<std::vector<int>> shown;
    duringFall = [&] {
        std::vector<int> discRows;
        for (int row = 0; row < 6; ++row) {
            if (BoardCellShows(column, row, mover)) {
                discRows.push_back(row);
            }
        }
        shown.push_back(discRows);
    };
    ResetCounters();

    ClickStrip(TMouseButton::mbLeft, StripColumnCentre(column));

    std::vector<std::vector<int>> expected;
    for (int row = 0; row <= landingRow; ++row) {
        expected.insert(expected.end(), 5, {row});
        if (row < landingRow) {
            expected.push_back({});
        }
    }
    EXPECT_EQ(pauses, 6 * landingRow + 5);
    EXPECT_EQ(boardPaints, 2 * landingRow + 1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(rules::CellAt(Board, landingRow, column), mover);
}

INSTANTIATE_TEST_SUITE_P(LandingRows, FallTest, testing::Range(0, 6));

struct Transition {
    const char* name;
    BoardText board;
    std::function<void(PlayFixture&)> event;
    struct {
        std::string selector;  // the strip's discs afterwards
        int player;            // to move afterwards
        int hoverColumn;
        BoardText board;
        std::string box;
        rules::PerPlayer wins;
        int pauses;
        int stripPaints;
    } after;
};

const BoardText kEmpty{".......", ".......", ".......", ".......", ".......", "......."};
const BoardText kColumnZeroFull{"1......", "2......", "1......", "2......", "1......", "2......"};
const BoardText kThreeInARow{".......", ".......", ".......", ".......", "222....", "111...."};
const BoardText kLastDiscWins{"111222.", "2211221", "1122112", "2211221", "1122112", "1211221"};
const BoardText kLastDiscDraws{"112211.", "2211221", "1122112", "2211221", "1122112", "2211221"};
const BoardText kOneDiscInColumnTwo{".......", ".......", ".......",
                                    ".......", ".......", "..1...."};

rules::PerPlayer Wins(int first, int second) {
    rules::PerPlayer wins;
    wins[1] = first;
    wins[2] = second;
    return wins;
}

class TransitionTest : public PlayFixture, public testing::WithParamInterface<Transition> {};

void PrintTo(const Transition& c, std::ostream* out) {
    *out << c.name;
}

const Transition kTransitions[] = {
    {"idle_pointer_to_a_new_column_moves_the_disc",
     kEmpty,
     [](PlayFixture& f) { f.MoveToColumn(4); },
     {"....1..", 1, 4, kEmpty, "", {}, 0, 1}},
    {"idle_pointer_within_the_same_column_redraws_nothing",
     kEmpty,
     [](PlayFixture& f) {
         f.MoveOverStrip(3);
         f.MoveOverStrip(70);
     },
     {"1......", 1, 0, kEmpty, "", {}, 0, 0}},
    {"idle_release_plays_and_passes_the_turn",
     kEmpty,
     [](PlayFixture& f) { f.PlayColumn(2); },
     {"..2....", 2, 2, kOneDiscInColumnTwo, "", {}, 35, 3}},
    {"pointer_during_the_fall_is_followed_but_not_drawn",
     kEmpty,
     [](PlayFixture& f) {
         f.duringFall = [&f] {
             f.MoveToColumn(5);
             EXPECT_EQ(f.SelectorDiscs(), ".......");
         };
         f.PlayColumn(2);
     },
     {".....2.", 2, 5, kOneDiscInColumnTwo, "", {}, 35, 3}},
    {"release_during_the_fall_is_ignored",
     kEmpty,
     [](PlayFixture& f) {
         f.duringFall = [&f] { f.ClickStrip(); };
         f.PlayColumn(2);
     },
     {"..2....", 2, 2, kOneDiscInColumnTwo, "", {}, 35, 3}},
    {"full_column_changes_nothing",
     kColumnZeroFull,
     [](PlayFixture& f) { f.PlayColumn(0); },
     {"1......", 1, 0, kColumnZeroFull, "", {}, 0, 2}},
    {"four_in_a_row_wins_and_starts_a_new_game",
     kThreeInARow,
     [](PlayFixture& f) { f.PlayColumn(3); },
     {"1......", 1, 0, kEmpty, "le joueur: 1 à gagner", Wins(1, 0), 35, 3}},
    // The win is looked for in the column played, not in the one the pointer went to.
    {"four_in_a_row_wins_with_the_pointer_moved_away_during_the_fall",
     kThreeInARow,
     [](PlayFixture& f) {
         f.duringFall = [&f] { f.MoveToColumn(5); };
         f.PlayColumn(3);
     },
     {"1......", 1, 0, kEmpty, "le joueur: 1 à gagner", Wins(1, 0), 35, 3}},
    {"last_disc_completing_four_wins",
     kLastDiscWins,
     [](PlayFixture& f) { f.PlayColumn(6); },
     {"1......", 1, 0, kEmpty, "le joueur: 2 à gagner", Wins(0, 1), 5, 3}},
    {"last_disc_without_four_draws",
     kLastDiscDraws,
     [](PlayFixture& f) { f.PlayColumn(6); },
     {"1......", 1, 0, kEmpty, "égalité", Wins(0, 0), 5, 3}},
};

TEST_P(TransitionTest, LeavesTheGameAndTheStripAsExpected) {
    const Transition& t = GetParam();
    SetUpBoard(t.board);
    std::string box;
    AnswerNextBox([&](const HeadlessBox& shown) { box = shown.Text; });
    ResetCounters();

    t.event(*this);

    EXPECT_EQ(SelectorDiscs(), t.after.selector);
    EXPECT_EQ(CurrentPlayer, t.after.player);
    EXPECT_EQ(HoverColumn, t.after.hoverColumn);
    EXPECT_EQ(Diagram(Board), Diagram(ParseBoard(t.after.board).board));
    EXPECT_EQ(box, t.after.box);
    EXPECT_EQ(Wins(), t.after.wins);
    EXPECT_EQ(pauses, t.after.pauses);
    EXPECT_EQ(stripPaints, t.after.stripPaints);
    EXPECT_FALSE(Busy());
}

INSTANTIATE_TEST_SUITE_P(States, TransitionTest, testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

class WinLineTest : public PlayFixture {};

// The line is struck through on screen by the time the box names the winner; nothing else
// would repaint the board view while the box waits.
TEST_F(WinLineTest, IsOnTheBoardViewWhenTheBoxOpens) {
    SetUpBoard(kThreeInARow);
    std::string difference = "no box opened";
    TBitmap whole;
    AnswerNextBox([&](const HeadlessBox&) {
        StretchWhole(BoardPicture(), *form->PaintBox5, whole);
        difference = ShownDifference(*form->PaintBox5, whole);
    });

    PlayColumn(3);

    EXPECT_EQ(difference, "");
}

}  // namespace

namespace {

class FaultTest : public PlayFixture {};

TEST_F(FaultTest, AFailureInTheMiddleOfAMoveLeavesTheGamePlayable) {
    MoveToColumn(2);
    Headless().WhileAsleep([](unsigned) { throw std::runtime_error("the screen went away"); });

    EXPECT_THROW(form->PaintBox4MouseUp(form->PaintBox4, TMouseButton::mbLeft, 0, 0, 0),
                 std::runtime_error);

    EXPECT_FALSE(Busy());
    Headless().WhileAsleep(nullptr);
    PlayColumn(4);
    EXPECT_EQ(rules::CellAt(Board, 5, 4), 1) << "the next release plays a move";
}

}  // namespace
