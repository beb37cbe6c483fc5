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

}  // namespace
