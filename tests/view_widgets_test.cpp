#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

class ViewWidgetsTest : public PlayFixture {};

// The real controls, each painted whole as the window system has it painted, at client
// sizes that are no multiples of the images and with the scale factor this run was started
// with. Each is grabbed on its own: at a fractional scale the device pixels on the edge
// between two controls belong to either.
TEST_F(ViewWidgetsTest, EachViewShowsItsImageExactlyAsTheDrawingLayerStretchesIt) {
    AnswerNextBox();
    for (const int column : {3, 3, 4, 2, 3}) {
        PlayColumn(column);
    }
    MoveToColumn(5);
    const TPoint clientSizes[] = {{688, 408}, {701, 599}, {493, 267}, {777, 333}, {560, 700}};
    TBitmap whole;
    for (const TPoint size : clientSizes) {
        ResizeClient(size.X, size.Y);
        const std::pair<TControl*, const TBitmap*> views[] = {
            {form->PaintBox5, &BoardImage()},
            {form->PaintBox4, &SelectorImage()},
            {form->PaintBox1, &Tile(1)},
            {form->PaintBox2, &Tile(2)},
        };
        for (const auto& [view, image] : views) {
            const TPixels painted = PaintedAlone(*view);
            StretchWhole(*image, *view, whole);
            EXPECT_EQ(PixelDifference(painted, {0, 0}, whole.Pixels()), "")
                << view->Name << " " << view->Width() << "x" << view->Height() << " in a client of "
                << size.X << "x" << size.Y;
        }
    }
}

// A new caption is on screen as soon as SetCaption returns, before any event is handled.
TEST_F(ViewWidgetsTest, ANewCaptionIsShownWhenSetCaptionReturns) {
    const std::pair<TControl*, const char*> captions[] = {{form->Panel3, "Joueur 2"},
                                                          {form->Label1, "17"}};
    for (const auto& [control, caption] : captions) {
        const TPixels before = ShownPixels(*control);

        control->SetCaption(caption);
        const TPixels shown = ShownPixels(*control);

        RepaintWhole(*control);
        EXPECT_NE(PixelDifference(shown, {0, 0}, before), "") << control->Name << " changed";
        EXPECT_EQ(PixelDifference(shown, {0, 0}, ShownPixels(*control)), "")
            << control->Name << " shows what a repaint shows";
    }
}

}  // namespace
