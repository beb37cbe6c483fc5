#include <string>
#include <utility>
#include <vector>

#include "PlayFixture.h"
#include "ScreenTesting.h"

// The pace of the fall by the headless clock, which advances only while the program sleeps
// or handles input that takes time. Every pause here is the window's own.

namespace {

using enum TMouseButton;

// A pause lasts this long when its events take less.
constexpr unsigned kPauseMilliseconds = 15;
constexpr int kColumn = 3;

class FallPaceTest : public PlayFixture {
  protected:
    // The rows of the column, down to the one given, whose cell shows a disc on the screen,
    // read at each cell's centre; "-" when none does.
    std::string RowsShownOnScreen(int column, int lastRow) {
        const TPixels& screen = ScreenOf(*form);
        const TRect view = form->PaintBox5->DeviceBounds();
        std::string rows;
        for (int row = 0; row <= lastRow; ++row) {
            const int x = view.Left + view.Width() * (2 * column + 1) / (2 * rules::Columns);
            const int y = view.Top + view.Height() * (2 * row + 1) / (2 * rules::Rows);
            if (UnpackColor(screen.Row(y)[x]) != kHoleGrey) {
                rows += std::to_string(row);
            }
        }
        return rows.empty() ? "-" : rows;
    }

    // The column filled from the bottom up to just below the row given, with player 1 to
    // move.
    void FillColumnBelow(int landingRow) {
        std::vector<std::string> rows(rules::Rows, ".......");
        for (int row = rules::Rows - 1, player = 2; row > landingRow; --row, player = 3 - player) {
            rows[row][kColumn] = char('0' + player);
        }
        // An odd number of discs leaves player 2 one ahead, so player 1 gets one elsewhere.
        if ((rules::Rows - 1 - landingRow) % 2 == 1) {
            rows[rules::Rows - 1][0] = '1';
        }
        SetUpBoard({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]});
        ASSERT_EQ(CurrentPlayer, 1);
    }

    static constexpr TColor kHoleGrey{200, 208, 212};
};

class LandingRowPaceTest : public FallPaceTest, public testing::WithParamInterface<int> {};

// What the screen shows at each sleep of the fall: every frame is on screen before its
// pauses begin, each row holds the disc for five pauses and is then shown empty for one, and
// every pause sleeps its full length while its events take no time.
TEST_P(LandingRowPaceTest, EachRowShowsTheDiscForFivePausesThenEmptyForOne) {
    const int landingRow = GetParam();
    FillColumnBelow(landingRow);
    MoveToColumn(kColumn);
    std::vector<std::string> sleeps;
    Headless().WhileAsleep([&](unsigned milliseconds) {
        sleeps.push_back("at " + std::to_string(Headless().Clock() - milliseconds) + " ms for " +
                         std::to_string(milliseconds) +
                         " ms: " + RowsShownOnScreen(kColumn, landingRow));
    });
    const unsigned long long start = Headless().Clock();

    ClickStrip(mbLeft, StripColumnCentre(kColumn));

    std::vector<std::string> expected;
    unsigned at = 0;
    const auto sleep = [&](const std::string& shown) {
        expected.push_back("at " + std::to_string(at) + " ms for " +
                           std::to_string(kPauseMilliseconds) + " ms: " + shown);
        at += kPauseMilliseconds;
    };
    for (int row = 0; row <= landingRow; ++row) {
        for (int pause = 0; pause < 5; ++pause) {
            sleep(std::to_string(row));
        }
        if (row < landingRow) {
            sleep("-");
        }
    }
    EXPECT_EQ(sleeps, expected);
    EXPECT_EQ(Headless().Clock() - start, (6u * landingRow + 5) * kPauseMilliseconds);
}

INSTANTIATE_TEST_SUITE_P(LandingRows, LandingRowPaceTest, testing::Values(0, 2, 5));

// Input that arrives while the fall sleeps is handled by the next pause, before it sleeps.
TEST_F(FallPaceTest, EveryPauseHandlesWhatArrivedDuringTheSleepBeforeIt) {
    MoveToColumn(kColumn);
    std::vector<int> sent;
    std::vector<int> waitingAtSleep;
    Headless().WhileAsleep([&](unsigned) {
        if (!sent.empty() && (Headless().InputWaiting() || HoverColumn != sent.back())) {
            waitingAtSleep.push_back(static_cast<int>(sent.size()));
        }
        sent.push_back(static_cast<int>(sent.size() + 1) % rules::Columns);
        Headless().Queue(form->NativeWindow(),
                         PointerAt(*form->PaintBox4, TPointerAction::Move,
                                   {StripColumnCentre(sent.back()), 20}, std::nullopt, 0));
    });

    ClickStrip(mbLeft, StripColumnCentre(kColumn));

    EXPECT_EQ(sent.size(), 35u) << "one sleep a pause";
    EXPECT_EQ(waitingAtSleep, std::vector<int>{}) << "the sleeps after which input still waited";
    EXPECT_EQ(rules::CellAt(Board, 5, kColumn), 1) << "the move went on where it began";
}

struct SlowEvents {
    const char* name;
    unsigned milliseconds;    // what the events of the second pause take
    unsigned long long fall;  // the fall's length, into an empty column
};

void PrintTo(const SlowEvents& c, std::ostream* out) {
    *out << c.name;
}

// A pause lasts 15 ms, or as long as its events take when that is longer, and the fall
// makes no time up afterwards.
const SlowEvents kSlowEvents[] = {
    {"shorter_than_a_pause", 10, 35 * 15},
    {"longer_than_a_pause", 20, 34 * 15 + 20},
};

class SlowEventsTest : public FallPaceTest, public testing::WithParamInterface<SlowEvents> {};

TEST_P(SlowEventsTest, APauseSleepsOnlyWhatItsEventsLeftOfItsLength) {
    MoveToColumn(kColumn);
    bool queued = false;
    Headless().WhileAsleep([&](unsigned) {
        if (!std::exchange(queued, true)) {
            Headless().Queue(form->NativeWindow(), HeadlessBackend::Work{GetParam().milliseconds});
        }
    });
    const unsigned long long start = Headless().Clock();

    ClickStrip(mbLeft, StripColumnCentre(kColumn));

    EXPECT_EQ(Headless().Clock() - start, GetParam().fall);
}

INSTANTIATE_TEST_SUITE_P(Events, SlowEventsTest, testing::ValuesIn(kSlowEvents),
                         [](const auto& info) { return std::string(info.param.name); });

struct LateTimer {
    const char* name;
    unsigned late;                      // how much later than asked every sleep wakes
    std::vector<unsigned> firstSleeps;  // what the first pauses ask to sleep
    unsigned long long fall;            // the fall's length, into an empty column
};

void PrintTo(const LateTimer& c, std::ostream* out) {
    *out << c.name;
}

// A timer that wakes late, as a browser's do, costs the fall nothing but the last pause's
// lateness: each pause after a late sleep sleeps as much less.
const LateTimer kLateTimers[] = {
    {"on_time", 0, {15, 15, 15}, 35 * 15},
    {"three_milliseconds_late", 3, {15, 12, 12}, 35 * 15 + 3},
};

class LateTimerTest : public FallPaceTest, public testing::WithParamInterface<LateTimer> {};

TEST_P(LateTimerTest, APauseAfterALateSleepSleepsAsMuchLess) {
    MoveToColumn(kColumn);
    Headless().WakeLate(GetParam().late);
    std::vector<unsigned> sleeps;
    Headless().WhileAsleep([&](unsigned milliseconds) { sleeps.push_back(milliseconds); });
    const unsigned long long start = Headless().Clock();

    ClickStrip(mbLeft, StripColumnCentre(kColumn));

    ASSERT_EQ(sleeps.size(), 35u) << "one sleep a pause";
    EXPECT_EQ(std::vector<unsigned>(sleeps.begin(), sleeps.begin() + 3), GetParam().firstSleeps);
    EXPECT_EQ(Headless().Clock() - start, GetParam().fall);
}

INSTANTIATE_TEST_SUITE_P(Timers, LateTimerTest, testing::ValuesIn(kLateTimers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
