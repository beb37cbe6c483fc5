#include <algorithm>

#include "PlayFixture.h"

namespace {

using enum TMouseButton;

class PointerTest : public PlayFixture {
  protected:
    // A point of a control in its window's client area.
    static TPoint InWindow(const TControl* control, TPoint local) {
        const TPoint origin = control->WindowOrigin();
        return {origin.X + local.X, origin.Y + local.Y};
    }
    TPoint StripPoint(int x) { return InWindow(form->PaintBox4, {x, 20}); }
    // A position given in the window's client area, delivered to it as the backend would.
    void SendAt(TPointerAction action, TPoint at, std::optional<TMouseButton> button,
                TShiftState held) {
        form->RoutePointer({action, button, held, double(at.X), double(at.Y)});
    }
};

TEST_F(PointerTest, EveryButtonsReleasePlaysAMove) {
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
        const int before = DiscsOnBoard();
        ClickStrip(button);
        EXPECT_EQ(DiscsOnBoard(), before + 1) << "button " << int(button);
    }
}

TEST_F(PointerTest, ReleaseOverTheStripCountsWhereverTheRightPressBegan) {
    MoveToColumn(4);
    SendPointer(form->PaintBox5, TPointerAction::Press, {100, 100}, mbRight, ssRight);
    SendAt(TPointerAction::Release, StripPoint(StripColumnCentre(4)), mbRight, 0);
    EXPECT_EQ(rules::CellAt(Board, 5, 4), 1);
}

TEST_F(PointerTest, RightOrMiddleReleaseAwayFromTheStripDoesNothing) {
    for (const TMouseButton button : {mbRight, mbMiddle}) {
        SendPointer(form->PaintBox4, TPointerAction::Press, {30, 20}, button, HeldFlag(button));
        SendAt(TPointerAction::Release, InWindow(form->PaintBox5, {30, 100}), button, 0);
    }
    EXPECT_EQ(DiscsOnBoard(), 0);
}

TEST_F(PointerTest, LeftDragFromTheStripIsFollowedBeyondItsEdgesAndPlaysOnRelease) {
    const int width = form->PaintBox4->Width();
    SendPointer(form->PaintBox4, TPointerAction::Press, {10, 20}, mbLeft, ssLeft);
    const struct {
        TPoint local;
        int column;
    } drag[] = {{{width + 300, 20}, 6},
                {{-300, 20}, 0},
                {{StripColumnCentre(3), -150}, 3},
                {{StripColumnCentre(5), 400}, 5},
                {{width + 5, 20}, 6}};
    for (const auto& [local, column] : drag) {
        SendPointer(form->PaintBox4, TPointerAction::Move, local, std::nullopt, ssLeft);
        EXPECT_EQ(HoverColumn, column) << local;
        EXPECT_EQ(SelectorDiscs(), std::string(column, '.') + "1" + std::string(6 - column, '.'));
    }
    SendPointer(form->PaintBox4, TPointerAction::Release, {width + 5, 20}, mbLeft, 0);
    EXPECT_EQ(rules::CellAt(Board, 5, 6), 1);
}

// Only the left button captures: a right press elsewhere during a left drag changes
// nothing, and the left release still reaches the strip.
TEST_F(PointerTest, RightPressOverTheBoardDuringALeftDragLeavesTheCaptureWithTheStrip) {
    SendPointer(form->PaintBox4, TPointerAction::Press, {10, 20}, mbLeft, ssLeft);
    const TPoint overTheBoard = InWindow(form->PaintBox5, {StripColumnCentre(4), 100});
    SendAt(TPointerAction::Move, overTheBoard, std::nullopt, ssLeft);
    SendAt(TPointerAction::Press, overTheBoard, mbRight, ssLeft | ssRight);

    SendAt(TPointerAction::Release, overTheBoard, mbLeft, ssRight);

    EXPECT_EQ(rules::CellAt(Board, 5, 4), 1);
}

TEST_F(PointerTest, LeftPressOnAnotherControlKeepsMovesAndReleaseAwayFromTheStrip) {
    SendPointer(form->Panel3, TPointerAction::Press, {20, 20}, mbLeft, ssLeft);
    SendAt(TPointerAction::Move, StripPoint(StripColumnCentre(4)), std::nullopt, ssLeft);
    SendAt(TPointerAction::Release, StripPoint(StripColumnCentre(4)), mbLeft, 0);
    EXPECT_EQ(HoverColumn, 0);
    EXPECT_EQ(DiscsOnBoard(), 0);
}

TEST_F(PointerTest, LastPixelsOfAStripWiderThanSevenColumnsBelongToTheLastColumn) {
    ResizeClient(form->Width() + 4, form->Height());
    const int width = form->PaintBox4->Width();
    ASSERT_NE(width % 7, 0);
    for (const int x : {7 * (width / 7) - 1, 7 * (width / 7), width - 1}) {
        MoveOverStrip(x);
        EXPECT_EQ(HoverColumn, 6) << "x = " << x << " of " << width;
    }
    ClickStrip(mbLeft, width - 1);
    EXPECT_EQ(rules::CellAt(Board, 5, 6), 1);
}

TEST_F(PointerTest, ResizingDuringTheFallChangesNothingOfTheFall) {
    MoveToColumn(2);
    duringFall = [this] {
        if (pauses == 3) {
            ResizeClient(650, 460);
        }
    };
    ResetCounters();

    ClickStrip(mbLeft, StripColumnCentre(2));

    EXPECT_EQ(pauses, 35);
    EXPECT_EQ(rules::CellAt(Board, 5, 2), 1);
    EXPECT_EQ(BoardImage().Width(), 672);
    EXPECT_EQ(form->PaintBox4->Width(), form->PaintBox5->Width());
    MoveOverStrip(form->PaintBox4->Width() - 1);
    EXPECT_EQ(HoverColumn, 6) << "later positions use the new width";
}

TEST_F(PointerTest, ColumnsAreAsWideAsTheStripsSeventhRoundedDownFromTheLeftEdge) {
    // Client widths whose strips, 142 pixels narrower, are no multiple of seven.
    for (const int clientWidth : {692, 645, 780}) {
        ResizeClient(clientWidth, 408);
        const int width = form->PaintBox4->Width();
        ASSERT_NE(width % 7, 0);
        const int columnWidth = width / 7;
        for (int column = 1; column < 7; ++column) {
            MoveOverStrip(column * columnWidth - 1);
            EXPECT_EQ(HoverColumn, column - 1)
                << "last pixel before column " << column << " of " << width;
            MoveOverStrip(column * columnWidth);
            EXPECT_EQ(HoverColumn, column) << "first pixel of column " << column << " of " << width;
        }
    }
}

// At a scale factor of 1.5 or 2 the pointer lies between the window's pixels; it is in the
// pixel it has reached, however near the next one it is.
TEST_F(PointerTest, APointerBetweenTwoPixelsOfTheWindowIsInTheFirst) {
    const double edge = form->PaintBox4->Width() / 7;  // where column 1 begins
    const struct {
        double x;
        int column;
    } positions[] = {{edge - 1 / 3.0, 0}, {edge, 1},       {edge - 0.5, 0},
                     {edge + 0.5, 1},     {edge - 0.1, 0}, {edge + 0.9, 1}};
    for (const auto& [x, column] : positions) {
        form->RoutePointer({TPointerAction::Move, std::nullopt, 0, x, 20});
        EXPECT_EQ(HoverColumn, column) << "at x = " << x;
    }
}

// The window's smallest size keeps the strip far wider, but a strip narrower than seven
// pixels still has columns, each one pixel wide.
TEST(ColumnUnder, AStripNarrowerThanSevenPixelsHasColumnsOnePixelWide) {
    for (int width = 0; width < 7; ++width) {
        for (int x = -2; x < 9; ++x) {
            EXPECT_EQ(ColumnUnder(x, width), std::clamp(x, 0, 6))
                << "x = " << x << " of a strip " << width << " wide";
        }
    }
}

struct DoubleClickCase {
    const char* name;
    bool onTheStrip;  // the double click is on the strip, else on the board view
    int discsAfter;   // once the second press has been dragged to the other and released
    int hoverColumnAfter;
};

void PrintTo(const DoubleClickCase& c, std::ostream* out) {
    *out << c.name;
}

// The first click of a double click on the strip plays column 2. The second press is held,
// dragged to column 4 of the other control and released there.
const DoubleClickCase kDoubleClicks[] = {
    {"second_press_on_the_strip_captures_and_plays_over_the_board", true, 2, 4},
    {"second_press_on_the_board_view_keeps_the_strip_out", false, 0, 0},
};

class DoubleClickTest : public PointerTest, public testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, SecondPressCapturesLikeTheFirst) {
    const DoubleClickCase& c = GetParam();
    TControl* clicked = c.onTheStrip ? static_cast<TControl*>(form->PaintBox4) : form->PaintBox5;
    TControl* other = c.onTheStrip ? static_cast<TControl*>(form->PaintBox5) : form->PaintBox4;
    const TPoint at{StripColumnCentre(2), 20};
    const TPoint there = InWindow(other, {StripColumnCentre(4), 20});
    if (c.onTheStrip) {
        MoveOverStrip(at.X);
    }

    SendPointer(clicked, TPointerAction::Press, at, mbLeft, ssLeft);
    SendPointer(clicked, TPointerAction::Release, at, mbLeft, 0);
    SendPointer(clicked, TPointerAction::DoublePress, at, mbLeft, ssLeft);
    SendAt(TPointerAction::Move, there, std::nullopt, ssLeft);
    SendAt(TPointerAction::Release, there, mbLeft, 0);

    EXPECT_EQ(DiscsOnBoard(), c.discsAfter);
    EXPECT_EQ(HoverColumn, c.hoverColumnAfter);
}

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClickTest, testing::ValuesIn(kDoubleClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a press lands: over the strip or over the board below it.
enum class Pressed { OnTheStrip, OnTheBoard };

// How a press and its release end: where it was pressed, beyond the window's right edge with
// nothing reported in between, or taken back by the system.
enum class Ending { WherePressed, BeyondTheWindow, Cancelled };

struct PressCase {
    const char* name;
    TPointerDevice device;
    // The column the mouse last moved over since the new game, on the control pressed.
    std::optional<int> movedTo;
    int pressedAt;  // the column pressed over
    Pressed on;
    Ending ending;
    bool duringAFall;  // pressed and released while player 1's disc falls into column 6
    const char* stripOnPress;
    std::optional<int> played;  // the column the release dropped a disc into
    int hoverAfter;             // where the strip shows the next disc
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

using enum TPointerDevice;
using enum Pressed;
using enum Ending;

// A mouse has always moved to where it presses, and a release plays the column it last
// reported; a finger or a pen reports where it touches only by touching there. On the board,
// a finger or a pen plays the column as on the strip above it, and the mouse plays nothing.
constexpr std::optional<int> kNowhere = std::nullopt;

const PressCase kPresses[] = {
    // clang-format off
    {"mouse_click_after_a_new_game_plays_column_0",
     Mouse, kNowhere, 5, OnTheStrip, WherePressed, false, "1......", 0, 0},
    {"touch_tap_after_a_new_game_plays_where_it_touches",
     Touch, kNowhere, 5, OnTheStrip, WherePressed, false, ".....1.", 5, 5},
    {"pen_tap_after_a_new_game_plays_where_it_touches",
     Pen, kNowhere, 3, OnTheStrip, WherePressed, false, "...1...", 3, 3},
    {"mouse_press_away_from_its_last_move_plays_that_move",
     Mouse, 2, 5, OnTheStrip, WherePressed, false, "..1....", 2, 2},
    {"touch_tap_after_a_mouse_move_plays_where_it_touches",
     Touch, 2, 5, OnTheStrip, WherePressed, false, ".....1.", 5, 5},
    {"mouse_released_beyond_the_window_plays_its_last_move",
     Mouse, kNowhere, 4, OnTheStrip, BeyondTheWindow, false, "1......", 0, 0},
    {"touch_released_beyond_the_window_plays_where_it_touched",
     Touch, kNowhere, 4, OnTheStrip, BeyondTheWindow, false, "....1..", 4, 4},
    {"touch_cancelled_plays_nothing",
     Touch, kNowhere, 4, OnTheStrip, Cancelled, false, "....1..", kNowhere, 4},
    {"pen_cancelled_plays_nothing",
     Pen, kNowhere, 2, OnTheStrip, Cancelled, false, "..1....", kNowhere, 2},
    {"mouse_click_during_a_fall_is_ignored_and_moves_nothing",
     Mouse, kNowhere, 3, OnTheStrip, WherePressed, true, ".......", kNowhere, 6},
    {"touch_tap_during_a_fall_is_ignored_but_moves_the_next_disc",
     Touch, kNowhere, 3, OnTheStrip, WherePressed, true, ".......", kNowhere, 3},
    {"touch_tap_on_the_board_plays_its_column",
     Touch, kNowhere, 5, OnTheBoard, WherePressed, false, ".....1.", 5, 5},
    {"pen_press_on_the_board_plays_its_column",
     Pen, kNowhere, 3, OnTheBoard, WherePressed, false, "...1...", 3, 3},
    {"touch_on_the_board_released_beyond_the_window_plays_where_it_touched",
     Touch, kNowhere, 4, OnTheBoard, BeyondTheWindow, false, "....1..", 4, 4},
    {"mouse_moved_and_clicked_on_the_board_plays_nothing",
     Mouse, 5, 5, OnTheBoard, WherePressed, false, "1......", kNowhere, 0},
    // clang-format on
};

class PressTest : public PointerTest, public testing::WithParamInterface<PressCase> {
  protected:
    void Send(TPointerAction action, TPoint at, std::optional<TMouseButton> button,
              TShiftState held) {
        form->RoutePointer({action, button, held, double(at.X), double(at.Y), GetParam().device});
    }
};

TEST_P(PressTest, PlaysWhereTheDeviceLastReportedItself) {
    const PressCase& c = GetParam();
    TControl* const control =
        c.on == OnTheStrip ? static_cast<TControl*>(form->PaintBox4) : form->PaintBox5;
    const auto over = [&](int column) { return TPoint{StripColumnCentre(column), 20}; };
    if (c.movedTo) {
        SendPointer(control, TPointerAction::Move, over(*c.movedTo));
    }
    const TPoint pressed = InWindow(control, over(c.pressedAt));
    std::string stripOnPress;
    const auto pressAndEnd = [&] {
        Send(TPointerAction::Press, pressed, mbLeft, ssLeft);
        stripOnPress = SelectorDiscs();
        EXPECT_TRUE(Window().Captured());
        switch (c.ending) {
            case WherePressed:
                Send(TPointerAction::Release, pressed, mbLeft, 0);
                break;
            case BeyondTheWindow:
                Send(TPointerAction::Release, {5000, 20}, mbLeft, 0);
                break;
            case Cancelled:
                Send(TPointerAction::Cancel, pressed, std::nullopt, 0);
                break;
        }
        EXPECT_FALSE(Window().Captured());
    };
    int before = 0;
    if (c.duringAFall) {
        duringFall = [&] {
            if (pauses == 3) {
                pressAndEnd();
            }
        };
        PlayColumn(6);
        before = 1;
    } else {
        pressAndEnd();
    }

    EXPECT_EQ(stripOnPress, c.stripOnPress);
    EXPECT_EQ(DiscsOnBoard(), before + (c.played ? 1 : 0));
    if (c.played) {
        EXPECT_EQ(rules::CellAt(Board, 5, *c.played), 1);
    }
    EXPECT_EQ(HoverColumn, c.hoverAfter);
    std::string stripAfter(7, '.');
    stripAfter[c.hoverAfter] = CurrentPlayer == 1 ? '1' : '2';
    EXPECT_EQ(SelectorDiscs(), stripAfter);
}

INSTANTIATE_TEST_SUITE_P(Devices, PressTest, testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });

// Fingers as every system reports them: each with its number, the first to touch while none
// did marked primary.
struct FingerStep {
    TPointerAction action;
    int finger;  // TPointerInput::EveryContact for a cancel of all of them
    bool primary;
    int column;  // where it is, over the strip
};

struct FingersCase {
    const char* name;
    std::vector<FingerStep> steps;
    const char* bottomRow;  // of the board, once they are all lifted
};

void PrintTo(const FingersCase& c, std::ostream* out) {
    *out << c.name;
}

using enum TPointerAction;
constexpr int kEvery = TPointerInput::EveryContact;

const FingersCase kFingers[] = {
    {"a_second_finger_is_left_out_while_the_first_touches",
     {{Press, 1, true, 2},
      {Press, 2, false, 5},
      {Release, 2, false, 5},
      {Move, 1, true, 2},
      {Release, 1, true, 2}},
     "..1...."},
    {"a_finger_that_stays_once_the_first_lifts_is_left_out",
     {{Press, 1, true, 2},
      {Press, 2, false, 5},
      {Release, 1, true, 2},
      {Move, 2, false, 4},
      {Release, 2, false, 4}},
     "..1...."},
    {"a_second_fingers_cancel_leaves_the_first_its_move",
     {{Press, 1, true, 3}, {Press, 2, false, 5}, {Cancel, 2, false, 5}, {Release, 1, true, 3}},
     "...1..."},
    {"a_cancel_of_every_contact_ends_the_first",
     {{Press, 1, true, 3}, {Cancel, kEvery, false, 3}, {Press, 2, true, 5}, {Release, 2, true, 5}},
     ".....1."},
    {"once_all_have_lifted_a_new_first_finger_plays",
     {{Press, 1, true, 2}, {Release, 1, true, 2}, {Press, 2, true, 4}, {Release, 2, true, 4}},
     "..1.2.."},
};

class FingersTest : public PointerTest, public testing::WithParamInterface<FingersCase> {};

TEST_P(FingersTest, OnlyTheFirstFingerIsThePointer) {
    for (const FingerStep& step : GetParam().steps) {
        const TPoint at = StripPoint(StripColumnCentre(step.column));
        TPointerInput input{step.action,  std::nullopt, 0,           double(at.X),
                            double(at.Y), Touch,        step.finger, step.primary};
        if (step.action == Press || step.action == Release) {
            input.Button = mbLeft;
        }
        if (step.action == Press || step.action == Move) {
            input.Shift = ssLeft;
        }
        form->RoutePointer(input);
    }
    std::string bottomRow;
    for (int column = 0; column < rules::Columns; ++column) {
        const int cell = rules::CellAt(Board, rules::Rows - 1, column);
        bottomRow += cell == 0 ? '.' : char('0' + cell);
    }
    EXPECT_EQ(bottomRow, GetParam().bottomRow);
}

INSTANTIATE_TEST_SUITE_P(Touches, FingersTest, testing::ValuesIn(kFingers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, CaptureEndsOnceTheLeftButtonIsNoLongerHeldThoughItsReleaseWentAstray) {
    SendPointer(form->PaintBox4, TPointerAction::Press, {10, 20}, mbLeft, ssLeft);
    const TPoint overTheBoard = InWindow(form->PaintBox5, {StripColumnCentre(4), 100});

    SendAt(TPointerAction::Move, overTheBoard, std::nullopt, 0);
    SendAt(TPointerAction::Release, overTheBoard, mbRight, 0);

    EXPECT_EQ(HoverColumn, 0) << "the strip no longer follows the pointer";
    EXPECT_EQ(SelectorDiscs(), "1......");
    EXPECT_EQ(DiscsOnBoard(), 0) << "a right release over the board plays nothing";
}

TEST_F(PointerTest, MessageBoxEndsTheCaptureOfAPressMadeBeforeItOpened) {
    SendPointer(form->PaintBox4, TPointerAction::Press, {10, 20}, mbLeft, ssLeft);
    bool capturedWithTheBox = true;
    AnswerNextBox([&](const HeadlessBox&) { capturedWithTheBox = Window().Captured(); });
    ShowMessage("égalité");
    EXPECT_FALSE(capturedWithTheBox) << "the window let the pointer go before the box opened";
    const TPoint overTheBoard = InWindow(form->PaintBox5, {StripColumnCentre(4), 100});

    SendAt(TPointerAction::Move, overTheBoard, std::nullopt, ssLeft);
    SendAt(TPointerAction::Release, overTheBoard, mbLeft, 0);

    EXPECT_EQ(HoverColumn, 0);
    EXPECT_EQ(DiscsOnBoard(), 0);
}

// Beyond every edge of the window, where no control lies, the release still reaches the
// strip that the press captured it for.
TEST_F(PointerTest, LeftReleaseOutsideTheWindowStillPlaysInTheCapturingStrip) {
    const struct {
        TPoint at;  // in the window's client area
        int column;
    } releases[] = {{{-40, -60}, 0}, {{5000, 20}, 6}, {{StripColumnCentre(3), 3000}, 3}};
    for (const auto& [at, column] : releases) {
        const int before = rules::CellAt(Board, 5, column);
        SendPointer(form->PaintBox4, TPointerAction::Press, {10, 20}, mbLeft, ssLeft);
        SendAt(TPointerAction::Move, at, std::nullopt, ssLeft);
        SendAt(TPointerAction::Release, at, mbLeft, 0);
        EXPECT_NE(rules::CellAt(Board, 5, column), before) << "released at " << at;
        EXPECT_EQ(rules::CellAt(Board, 5, column), 3 - CurrentPlayer) << "released at " << at;
    }
}

// Outside the window only the window system can keep the pointer's input coming, so the
// window asks for it as the left press captures and gives it back with the release.
TEST_F(PointerTest, WindowAsksTheSystemToCaptureFromTheLeftPressToItsRelease) {
    EXPECT_FALSE(Window().Captured());
    SendPointer(form->PaintBox4, TPointerAction::Press, {30, 20}, mbRight, ssRight);
    EXPECT_FALSE(Window().Captured()) << "the right button captures nothing";
    SendPointer(form->PaintBox4, TPointerAction::Release, {30, 20}, mbRight, 0);

    SendPointer(form->Panel3, TPointerAction::Press, {20, 20}, mbLeft, ssLeft);
    EXPECT_TRUE(Window().Captured()) << "after the left press";
    SendAt(TPointerAction::Move, {-10, -10}, std::nullopt, ssLeft);
    EXPECT_TRUE(Window().Captured()) << "while it is dragged outside";
    SendAt(TPointerAction::Release, {-10, -10}, mbLeft, 0);
    EXPECT_FALSE(Window().Captured()) << "after the left release";
}

}  // namespace
