#include <random>

#include "GameDriver.h"
#include "PlayFixture.h"

namespace {

struct WinGame {
    const char* name;
    std::vector<int> columns;
    int winner;
    rules::WinSegment four;
};

void PrintTo(const WinGame& c, std::ostream* out) {
    *out << c.name;
}

const WinGame kWinGames[] = {
    {"player_one_down_the_first_column", {0, 1, 0, 1, 0, 1, 0}, 1, {{2, 0}, {5, 0}}},
    {"player_two_down_the_second_column", {0, 1, 0, 1, 2, 1, 6, 1}, 2, {{2, 1}, {5, 1}}},
};

class WinGameTest : public PlayFixture, public testing::WithParamInterface<WinGame> {
  protected:
    bool BoardShowsLineAt(rules::Cell cell) {
        const TPoint centre = CellCentre(96, 98, cell);
        return BoardImage().Canvas().Pixels(centre.X, centre.Y) == clBlack;
    }
};

TEST_P(WinGameTest, ShowsTheCountThenTheLineThenTheBoxThenTheWinThenANewGame) {
    const WinGame& game = GetParam();
    TLabel* moveLabel = game.winner == 1 ? form->Label1 : form->Label2;
    TLabel* winLabel = game.winner == 1 ? form->Label3 : form->Label4;
    bool lineOnScreen = false;
    form->PaintBox5->OnPaint = [this, &game, &lineOnScreen,
                                paint = form->PaintBox5->OnPaint](TObject* sender) {
        lineOnScreen = BoardShowsLineAt(game.four.Start) && BoardShowsLineAt(game.four.End);
        paint(sender);
    };
    std::vector<std::string> seenWithTheBox;
    AnswerNextBox([&](const HeadlessBox& box) {
        seenWithTheBox = {moveLabel->Caption(), lineOnScreen ? "line" : "no line", box.Text,
                          winLabel->Caption()};
    });

    for (const int column : game.columns) {
        PlayColumn(column);
    }

    const std::string moves = std::to_string((game.columns.size() + 2 - game.winner) / 2);
    const std::string box = "le joueur: " + std::to_string(game.winner) + " à gagner";
    EXPECT_EQ(seenWithTheBox, (std::vector<std::string>{moves, "line", box, "0"}));
    EXPECT_EQ(winLabel->Caption(), "1");
    EXPECT_EQ(Wins()[game.winner], 1);
    EXPECT_EQ(form->Panel3->Caption(), "Joueur 1");
    EXPECT_EQ(form->Label1->Caption(), "0");
    EXPECT_EQ(form->Label2->Caption(), "0");
    EXPECT_EQ(DiscsOnBoard(), 0);
    EXPECT_FALSE(BoardShowsLineAt(game.four.Start));
    EXPECT_EQ(SelectorDiscs(), "1......");
}

INSTANTIATE_TEST_SUITE_P(Games, WinGameTest, testing::ValuesIn(kWinGames),
                         [](const auto& info) { return std::string(info.param.name); });

class WholeGameTest : public PlayFixture {};

TEST_F(WholeGameTest, FullBoardWithoutFourIsADrawAndANewGame) {
    // Fills the board in pairs of columns so that no line ever reaches four.
    const int columns[] = {2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3,
                           3, 3, 3, 6, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6};
    std::string box;
    AnswerNextBox([&](const HeadlessBox& shown) { box = shown.Text; });
    for (size_t i = 0; i + 1 < std::size(columns); ++i) {
        PlayColumn(columns[i]);
        ASSERT_EQ(DiscsOnBoard(), int(i) + 1) << "a disc landed at every release";
    }
    ASSERT_EQ(form->Label1->Caption(), "21");
    ASSERT_EQ(form->Label2->Caption(), "20");

    PlayColumn(columns[41]);

    EXPECT_EQ(box, "égalité");
    EXPECT_EQ(Wins(), rules::PerPlayer{});
    EXPECT_EQ(form->Label3->Caption(), "0");
    EXPECT_EQ(form->Label4->Caption(), "0");
    EXPECT_EQ(DiscsOnBoard(), 0);
    EXPECT_EQ(form->Panel3->Caption(), "Joueur 1");
}

TEST_F(WholeGameTest, GameAfterAWinOfPlayerTwoStartsWithPlayerOneOverColumnZero) {
    AnswerNextBox();
    for (const int column : {0, 1, 0, 1, 2, 1, 6, 1}) {
        PlayColumn(column);
    }
    ASSERT_EQ(Wins()[2], 1);
    EXPECT_EQ(form->Panel3->Caption(), "Joueur 1");
    EXPECT_EQ(HoverColumn, 0);

    ClickStrip(TMouseButton::mbLeft, StripColumnCentre(1));  // released before any pointer move

    EXPECT_EQ(rules::CellAt(Board, 5, 0), 1);
    EXPECT_EQ(form->Panel3->Caption(), "Joueur 2");
    EXPECT_EQ(SelectorDiscs(), "2......");
}

TEST_F(WholeGameTest, RandomGamesGoAsTheRuleOperationsSay) {
    constexpr int kGames = 20;
    // Far more releases than the games need, so that a fault that keeps them from ending
    // fails the test instead of hanging it.
    constexpr int kReleaseLimit = kGames * rules::CellCount * 4;
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> anyColumn(0, rules::Columns - 1);
    DrivenGame reference;

    for (int played = 0, releases = 0; played < kGames; ++releases) {
        ASSERT_LT(releases, kReleaseLimit) << "the games never end";
        const int column = anyColumn(random);
        const bool columnFull = rules::CellAt(Board, rules::TopRow, column) != rules::Empty;
        const int discsBefore = DiscsOnBoard();
        const int mover = reference.currentPlayer;
        const int landingRow = rules::LandingRow(reference.board, column);
        const MoveOutcome outcome = reference.MakeMove(column);
        const bool gameOver = outcome == MoveOutcome::Won || outcome == MoveOutcome::Drawn;
        std::string box;
        if (gameOver) {
            AnswerNextBox([&](const HeadlessBox& shown) { box = shown.Text; });
        }
        ResetCounters();

        PlayColumn(column);

        ASSERT_EQ(pauses, columnFull ? 0 : 6 * landingRow + 5);
        if (gameOver) {
            ASSERT_EQ(box, outcome == MoveOutcome::Drawn
                               ? "égalité"
                               : "le joueur: " + std::to_string(mover) + " à gagner");
            reference.NewGame();
            ++played;
        } else {
            ASSERT_EQ(DiscsOnBoard(), discsBefore + (columnFull ? 0 : 1))
                << "one disc lands unless the column is full";
        }
        ASSERT_EQ(Board, reference.board);
        ASSERT_EQ(CurrentPlayer, reference.currentPlayer);
        ASSERT_EQ(Moves(), reference.moves);
        ASSERT_EQ(Wins(), reference.wins);
    }
}

}  // namespace
