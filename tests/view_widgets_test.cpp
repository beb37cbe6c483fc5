#include <algorithm>
#include <iterator>

#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

class ViewWidgetsTest : public PlayFixture {};

// The real controls, each painted whole as the window system has it painted, at client
// sizes that are no multiples of the images and with the scale factor this run was started
// with. Each is grabbed on its own: at a fractional scale the device pixels on the edge
// between two controls belong to either. Each view shows its image, or its tile, drawn as
// many times finer as the view's device pixels call for.
TEST_F(ViewWidgetsTest, EachViewShowsItsPictureExactlyAsTheDrawingLayerStretchesIt) {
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
            {form->PaintBox5, &BoardPicture()},
            {form->PaintBox4, &SelectorPicture()},
            {form->PaintBox1, &SwatchPicture(*form->PaintBox1)},
            {form->PaintBox2, &SwatchPicture(*form->PaintBox2)},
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

// How many times finer than the game's images each view's picture is at the window's first
// size, worked out by hand: the coarsest that has a pixel for every device pixel of the view
// (546 x 315 logical pixels for the board view, 546 x 47 for the strip, 33 x 33 for a swatch,
// against 672 x 588, 672 x 98 and 96 x 98), and at ratio 1 the images themselves.
struct FirstSizeScales {
    double ratio;
    int board, strip, swatch;
};

const FirstSizeScales kFirstSizeScales[] = {
    {1, 1, 1, 1}, {1.25, 2, 2, 1}, {1.5, 2, 2, 1}, {1.75, 2, 2, 1},
    {2, 2, 2, 1}, {2.5, 3, 3, 1},  {3, 3, 3, 2},
};

TEST_F(ViewWidgetsTest, AtTheFirstSizeEachViewShowsThePictureItsDevicePixelsCallFor) {
    const double ratio = form->PixelRatio();
    const auto scales = std::find_if(std::begin(kFirstSizeScales), std::end(kFirstSizeScales),
                                     [&](const FirstSizeScales& s) { return s.ratio == ratio; });
    if (scales == std::end(kFirstSizeScales)) {
        GTEST_SKIP() << "no scales are written down for ratio " << ratio;
    }
    GameImages& images = TForm1Probe::Images(*form);
    const struct {
        TControl* view;
        const TBitmap& image;
        int scale;
        const TBitmap* picture;
    } views[] = {
        {form->PaintBox5, BoardImage(), scales->board, images.BoardImageAt(scales->board)},
        {form->PaintBox4, SelectorImage(), scales->strip, images.SelectorImageAt(scales->strip)},
        {form->PaintBox1, Tile(1), scales->swatch, images.TileImageAt(1, scales->swatch)},
        {form->PaintBox2, Tile(2), scales->swatch, images.TileImageAt(2, scales->swatch)},
    };
    TBitmap whole;
    for (const auto& v : views) {
        ASSERT_EQ(v.picture->Width(), v.image.Width() * v.scale) << v.view->Name;
        ASSERT_EQ(v.picture->Height(), v.image.Height() * v.scale) << v.view->Name;
        const TPixels painted = PaintedAlone(*v.view);
        StretchWhole(*v.picture, *v.view, whole);
        EXPECT_EQ(PixelDifference(painted, {0, 0}, whole.Pixels()), "")
            << v.view->Name << " shows its picture at scale " << v.scale;
        if (v.scale > 1) {
            StretchWhole(v.image, *v.view, whole);
            EXPECT_NE(PixelDifference(painted, {0, 0}, whole.Pixels()), "")
                << v.view->Name << " is no stretched copy of the game's own image";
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
