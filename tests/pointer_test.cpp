#include "PlayFixture.h"

namespace {

class PointerTest : public PlayFixture {
  protected:
    QPoint StripPoint(int x) { return form->PaintBox4->mapToGlobal(QPoint(x, 20)); }
    // A position given in screen coordinates, delivered to a control as Qt would.
    void SendAt(QWidget* receiver, QEvent::Type type, QPoint global, Qt::MouseButton button,
                Qt::MouseButtons held) {
        SendPointer(receiver, type, receiver->mapFromGlobal(global), button, held);
    }
};

TEST_F(PointerTest, EveryButtonsReleasePlaysAMove) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const int before = DiscsOnBoard();
        ClickStrip(button);
        EXPECT_EQ(DiscsOnBoard(), before + 1) << "button " << button;
    }
}

TEST_F(PointerTest, ReleaseOverTheStripCountsWhereverTheRightPressBegan) {
    MoveToColumn(4);
    SendPointer(form->PaintBox5, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton,
                Qt::RightButton);
    SendAt(form->PaintBox5, QEvent::MouseButtonRelease, StripPoint(StripColumnCentre(4)),
           Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(rules::CellAt(Board, 5, 4), 1);
}

TEST_F(PointerTest, RightOrMiddleReleaseAwayFromTheStripDoesNothing) {
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {30, 20}, button, button);
        SendAt(form->PaintBox4, QEvent::MouseButtonRelease,
               form->PaintBox5->mapToGlobal(QPoint(30, 100)), button, Qt::NoButton);
    }
    EXPECT_EQ(DiscsOnBoard(), 0);
}

TEST_F(PointerTest, LeftDragFromTheStripIsFollowedBeyondItsEdgesAndPlaysOnRelease) {
    const int width = form->PaintBox4->Width();
    SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton,
                Qt::LeftButton);
    const struct {
        QPoint local;
        int column;
    } drag[] = {{{width + 300, 20}, 6},
                {{-300, 20}, 0},
                {{StripColumnCentre(3), -150}, 3},
                {{StripColumnCentre(5), 400}, 5},
                {{width + 5, 20}, 6}};
    for (const auto& [local, column] : drag) {
        SendPointer(form->PaintBox4, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(HoverColumn, column) << local.x() << ", " << local.y();
        EXPECT_EQ(SelectorDiscs(), std::string(column, '.') + "1" + std::string(6 - column, '.'));
    }
    SendPointer(form->PaintBox4, QEvent::MouseButtonRelease, {width + 5, 20}, Qt::LeftButton,
                Qt::NoButton);
    EXPECT_EQ(rules::CellAt(Board, 5, 6), 1);
}

// Only the left button captures: a right press elsewhere during a left drag changes
// nothing, and the left release still reaches the strip.
TEST_F(PointerTest, RightPressOverTheBoardDuringALeftDragLeavesTheCaptureWithTheStrip) {
    SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton,
                Qt::LeftButton);
    const QPoint overTheBoard = form->PaintBox5->mapToGlobal(QPoint(StripColumnCentre(4), 100));
    SendAt(form->PaintBox4, QEvent::MouseMove, overTheBoard, Qt::NoButton, Qt::LeftButton);
    SendAt(form->PaintBox4, QEvent::MouseButtonPress, overTheBoard, Qt::RightButton,
           Qt::LeftButton | Qt::RightButton);

    SendAt(form->PaintBox4, QEvent::MouseButtonRelease, overTheBoard, Qt::LeftButton,
           Qt::RightButton);

    EXPECT_EQ(rules::CellAt(Board, 5, 4), 1);
}

TEST_F(PointerTest, LeftPressOnAnotherControlKeepsMovesAndReleaseAwayFromTheStrip) {
    SendPointer(form->Panel3, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    SendAt(form->Panel3, QEvent::MouseMove, StripPoint(StripColumnCentre(4)), Qt::NoButton,
           Qt::LeftButton);
    SendAt(form->Panel3, QEvent::MouseButtonRelease, StripPoint(StripColumnCentre(4)),
           Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(HoverColumn, 0);
    EXPECT_EQ(DiscsOnBoard(), 0);
}

TEST_F(PointerTest, LastPixelsOfAStripWiderThanSevenColumnsBelongToTheLastColumn) {
    form->resize(form->width() + 4, form->height());
    const int width = form->PaintBox4->Width();
    ASSERT_NE(width % 7, 0);
    for (const int x : {7 * (width / 7) - 1, 7 * (width / 7), width - 1}) {
        MoveOverStrip(x);
        EXPECT_EQ(HoverColumn, 6) << "x = " << x << " of " << width;
    }
    ClickStrip(Qt::LeftButton, width - 1);
    EXPECT_EQ(rules::CellAt(Board, 5, 6), 1);
}

TEST_F(PointerTest, ResizingDuringTheFallChangesNothingOfTheFall) {
    MoveToColumn(2);
    duringFall = [this] {
        if (pauses == 3) {
            form->resize(650, 460);
        }
    };
    ResetCounters();

    ClickStrip(Qt::LeftButton, StripColumnCentre(2));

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
        form->resize(clientWidth, 408);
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
    const QPoint at(StripColumnCentre(2), 20);
    const QPoint there = other->mapToGlobal(QPoint(StripColumnCentre(4), 20));
    if (c.onTheStrip) {
        MoveOverStrip(at.x());
    }

    SendPointer(clicked, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendPointer(clicked, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    SendPointer(clicked, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendAt(clicked, QEvent::MouseMove, there, Qt::NoButton, Qt::LeftButton);
    SendAt(clicked, QEvent::MouseButtonRelease, there, Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(DiscsOnBoard(), c.discsAfter);
    EXPECT_EQ(HoverColumn, c.hoverColumnAfter);
}

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClickTest, testing::ValuesIn(kDoubleClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, CaptureEndsOnceTheLeftButtonIsNoLongerHeldThoughItsReleaseWentAstray) {
    SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton,
                Qt::LeftButton);
    const QPoint overTheBoard = form->PaintBox5->mapToGlobal(QPoint(StripColumnCentre(4), 100));

    SendAt(form->PaintBox4, QEvent::MouseMove, overTheBoard, Qt::NoButton, Qt::NoButton);
    SendAt(form->PaintBox4, QEvent::MouseButtonRelease, overTheBoard, Qt::RightButton,
           Qt::NoButton);

    EXPECT_EQ(HoverColumn, 0) << "the strip no longer follows the pointer";
    EXPECT_EQ(SelectorDiscs(), "1......");
    EXPECT_EQ(DiscsOnBoard(), 0) << "a right release over the board plays nothing";
}

TEST_F(PointerTest, MessageBoxEndsTheCaptureOfAPressMadeBeforeItOpened) {
    SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton,
                Qt::LeftButton);
    AnswerNextBox();
    ShowMessage("égalité");
    const QPoint overTheBoard = form->PaintBox5->mapToGlobal(QPoint(StripColumnCentre(4), 100));

    SendAt(form->PaintBox4, QEvent::MouseMove, overTheBoard, Qt::NoButton, Qt::LeftButton);
    SendAt(form->PaintBox4, QEvent::MouseButtonRelease, overTheBoard, Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(HoverColumn, 0);
    EXPECT_EQ(DiscsOnBoard(), 0);
}

}  // namespace
