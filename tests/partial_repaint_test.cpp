#include <functional>
#include <random>

#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

// A bitmap of 7 x 6 cells of 10 x 10 pixels, every pixel of its own colour, shown by a
// paint box in a window of its own.
class ShownBitmap {
  public:
    static constexpr int Cell = 10;

    ShownBitmap() : application_("partial_repaint_test"), box_(new TPaintBox(&window_)) {
        bitmap_.SetWidth(7 * Cell);
        bitmap_.SetHeight(6 * Cell);
        for (int y = 0; y < bitmap_.Height(); ++y) {
            for (int x = 0; x < bitmap_.Width(); ++x) {
                bitmap_.Canvas().SetPixel(x, y, TColor{uint8_t(x * 3), uint8_t(y * 4), 90});
            }
        }
        box_->OnPaint = [this](TObject*) { box_->Canvas.StretchDraw(box_->ClientRect(), bitmap_); };
        window_.ShowAtDesignPlace();
        Application->ProcessMessages();
    }

    void SetViewSize(int width, int height) {
        window_.SetClientSize(width + 2, height + 2);
        box_->SetBounds(1, 1, width, height);
        Application->ProcessMessages();
    }

    TBitmap& Bitmap() { return bitmap_; }
    TPaintBox& Box() { return *box_; }
    HeadlessWindow& Window() { return HeadlessWindowOf(window_); }

  private:
    TApplication application_;
    TForm window_;
    TPaintBox* box_;  // owned by the window
    TBitmap bitmap_;
};

// Empty when what the box shows equals what a whole repaint shows; otherwise what differs.
// The whole repaint is the reference rather than a picture worked out here: the box sits
// one pixel into its window, half-way into a device pixel at 150 %.
std::string DifferenceFromAWholeRepaint(TPaintBox& box) {
    const TPixels shown = ShownPixels(box);
    RepaintWhole(box);
    return PixelDifference(shown, {0, 0}, ShownPixels(box));
}

struct ViewSize {
    const char* name;
    int width, height;
};

void PrintTo(const ViewSize& c, std::ostream* out) {
    *out << c.name;
}

const ViewSize kViewSizes[] = {
    {"smaller_and_not_a_multiple", 61, 47},
    {"larger_and_not_a_multiple", 1001, 613},
    {"one_pixel_wide", 1, 200},
    {"one_pixel_high", 300, 1},
    {"very_narrow", 9, 700},
    {"very_wide", 2000, 11},
};

class PartialRepaintTest : public testing::TestWithParam<ViewSize> {};

// Tiles, filled rectangles and thick lines land anywhere, partly outside too; after each
// refresh the view must look exactly as if it had been painted whole.
TEST_P(PartialRepaintTest, EveryRefreshLeavesTheViewAsAWholeRepaintWould) {
    ShownBitmap shown;
    shown.SetViewSize(GetParam().width, GetParam().height);
    TCanvas& canvas = shown.Bitmap().Canvas();
    TBitmap tile;
    tile.Canvas().Brush.Color = {250, 10, 10};
    tile.SetWidth(ShownBitmap::Cell);
    tile.SetHeight(ShownBitmap::Cell);
    std::mt19937 random(7);
    auto at = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int step = 0; step < 60; ++step) {
        canvas.Brush.Color = canvas.Pen.Color = {uint8_t(at(0, 255)), uint8_t(step * 4), 0};
        canvas.Pen.Width = at(1, 12);
        switch (step % 3) {
            case 0:
                canvas.Draw(at(-5, 70), at(-5, 60), tile);
                break;
            case 1:
                canvas.Rectangle(at(-5, 70), at(-5, 60), at(-5, 75), at(-5, 65));
                break;
            case 2:
                canvas.MoveTo(at(-5, 75), at(-5, 65));
                canvas.LineTo(at(-5, 75), at(-5, 65));
                break;
        }
        shown.Box().Refresh();
        ASSERT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "") << "after drawing " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialRepaintTest, testing::ValuesIn(kViewSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A device pixel of the view in its window's pixels, far from the cells the tests draw on,
// marked so that a test can tell whether the next refresh painted it again.
class FarPixel {
  public:
    explicit FarPixel(TPaintBox& box) : box_(box) {}

    void Mark() {
        std::uint32_t& pixel = Pixel();
        shown_ = pixel;
        pixel = Marked;
    }
    // Whether the mark is still there; the pixel shows what it showed before again.
    bool KeptMark() {
        std::uint32_t& pixel = Pixel();
        const bool kept = pixel == Marked;
        if (kept) {
            pixel = shown_;
        }
        return kept;
    }

  private:
    static constexpr std::uint32_t Marked = PackColor({1, 2, 3});

    std::uint32_t& Pixel() {
        // The test writes into the frame where only the window paints, to see whether it
        // paints there.
        const TPixelView pixels = HeadlessWindowOf(*box_.OwnerForm()).Frame();
        const double ratio = box_.OwnerForm()->PixelRatio();
        const TPoint origin = box_.WindowOrigin();
        const int x = int((origin.X + box_.Width() - 50) * ratio);
        const int y = int((origin.Y + box_.Height() - 50) * ratio);
        EXPECT_TRUE(x < pixels.Width && y < pixels.Height) << "the far pixel lies in the window";
        return pixels.Row(y)[x];
    }

    TPaintBox& box_;
    std::uint32_t shown_ = 0;
};

TEST(PartialRepaint, RefreshRepaintsOnlyThePartThatShowsTheDrawingUntilTheViewIsResized) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();
    FarPixel far(shown.Box());
    far.Mark();

    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();

    EXPECT_TRUE(far.KeptMark()) << "the far pixel was left alone";
    EXPECT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "") << "the drawing is shown";

    // Resized, and refreshed before the window is repainted.
    shown.Box().SetBounds(1, 1, 690, 600);
    far.Mark();
    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();
    EXPECT_FALSE(far.KeptMark()) << "after a resize the whole view is repainted";
}

// A refresh hands the screen the device pixels that the drawing changed, and no others,
// before it returns; a refresh that painted only part of the view leaves it up to date, so
// the next one again hands over only what its own drawing changed. Each drawing's colour is
// in no pixel of the bitmap, so every device pixel that shows it changes, and those that
// changed tell the part independently.
TEST(PartialRepaint, EveryRefreshPresentsExactlyTheDevicePixelsItsDrawingChanged) {
    ShownBitmap shown;
    shown.SetViewSize(613, 409);
    shown.Box().Refresh();
    TCanvas& canvas = shown.Bitmap().Canvas();
    const TRect drawings[] = {{23, 17, 31, 29}, {50, 3, 54, 9}, {2, 40, 12, 44}};
    for (int i = 0; i < int(std::size(drawings)); ++i) {
        const TPixels before = ScreenOf(*shown.Box().OwnerForm());
        const TRect& r = drawings[i];
        canvas.Brush.Color = canvas.Pen.Color = {250, 250, uint8_t(250 - i)};
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        shown.Window().ClearPresents();

        shown.Box().Refresh();

        const TPixels& after = ScreenOf(*shown.Box().OwnerForm());
        TRect changed{after.Width, after.Height, 0, 0};
        for (int y = 0; y < after.Height; ++y) {
            for (int x = 0; x < after.Width; ++x) {
                if (after.Row(y)[x] != before.Row(y)[x]) {
                    changed = {std::min(changed.Left, x), std::min(changed.Top, y),
                               std::max(changed.Right, x + 1), std::max(changed.Bottom, y + 1)};
                }
            }
        }
        ASSERT_GT(changed.Width(), 0) << "drawing " << i << " is on screen";
        EXPECT_EQ(shown.Window().Presents(), std::vector<std::vector<TRect>>{{changed}})
            << "drawing " << i;
    }
}

// Up to the 32 drawings the bitmap remembers, a refresh repaints only their part of the
// view. The counts follow one another, so that the bitmap has soon forgotten older ones.
TEST(PartialRepaint, UpTo32DrawingsBetweenTwoRefreshesAreRepaintedInPart) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();
    FarPixel far(shown.Box());
    TCanvas& canvas = shown.Bitmap().Canvas();
    for (int drawings = 2; drawings <= 32; ++drawings) {
        far.Mark();
        for (int i = 0; i < drawings; ++i) {
            canvas.Brush.Color = {uint8_t(drawings * 7), uint8_t(i * 8), 200};
            canvas.Rectangle(i % 8 * 3, i / 8 * 3, i % 8 * 3 + 4, i / 8 * 3 + 4);
        }
        shown.Box().Refresh();
        EXPECT_TRUE(far.KeptMark()) << drawings << " drawings were repainted in part";
        ASSERT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "")
            << "after " << drawings << " drawings";
    }
}

// One drawing of each kind, beside a rectangle elsewhere, between two refreshes: each must
// be shown, so each must have told the bitmap where it drew.
struct DrawingCase {
    const char* name;
    std::function<void(TCanvas&, const TBitmap& tile)> draw;
};

void PrintTo(const DrawingCase& c, std::ostream* out) {
    *out << c.name;
}

const DrawingCase kDrawings[] = {
    {"draw", [](TCanvas& canvas, const TBitmap& tile) { canvas.Draw(40, 30, tile); }},
    {"line",
     [](TCanvas& canvas, const TBitmap&) {
         canvas.Pen.Width = 5;
         canvas.MoveTo(35, 50);
         canvas.LineTo(60, 35);
     }},
    {"set_pixel",
     [](TCanvas& canvas, const TBitmap&) {
         canvas.SetPixel(50, 40, {250, 0, 0});
     }},
    {"copy_rect",
     [](TCanvas& canvas, const TBitmap& tile) {
         canvas.CopyRect({45, 35, 52, 41}, tile.Canvas(), {0, 0, 7, 6});
     }},
    {"stretch_draw",
     [](TCanvas& canvas, const TBitmap& tile) {
         canvas.StretchDraw({38, 33, 65, 47}, tile);
     }},
};

class DrawingKindTest : public testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingKindTest, IsShownBesideAnotherDrawingAfterOneRefresh) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();
    TBitmap tile;
    tile.Canvas().Brush.Color = {250, 10, 10};
    tile.SetWidth(ShownBitmap::Cell);
    tile.SetHeight(ShownBitmap::Cell);
    tile.Canvas().SetPixel(3, 4, {0, 250, 0});
    TCanvas& canvas = shown.Bitmap().Canvas();

    canvas.Rectangle(0, 0, 10, 10);
    GetParam().draw(canvas, tile);
    shown.Box().Refresh();

    EXPECT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DrawingKindTest, testing::ValuesIn(kDrawings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartialRepaint, ABitmapThatTookANewSizeIsShownWholeAgain) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();

    shown.Bitmap().Canvas().Brush.Color = {10, 200, 10};
    shown.Bitmap().SetWidth(shown.Bitmap().Width() + 5);
    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();

    EXPECT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "");
}

// The box shows another bitmap of the same size from its next paint on, while the one it
// showed before is drawn on too: that drawing is no guide to what changed on screen.
TEST(PartialRepaint, ABoxThatShowsAnotherBitmapOfTheSameSizeIsRepaintedWhole) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();
    auto other = FilledBitmap(shown.Bitmap().Width(), shown.Bitmap().Height(), {10, 200, 10});
    shown.Box().OnPaint = [&](TObject*) {
        shown.Box().Canvas.StretchDraw(shown.Box().ClientRect(), *other);
    };

    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();

    EXPECT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "");
}

// Below half a device pixel to a pixel of the window, a box one pixel across covers no
// device pixel at all, so a drawing on its bitmap leaves it nothing to repaint; its next
// refresh must still come back as a whole repaint would. It runs only at such a scale.
TEST(TinyView, ABoxThatCoversNoDevicePixelRefreshesAfterADrawing) {
    ShownBitmap shown;
    shown.SetViewSize(1, 1);
    ASSERT_LT(shown.Box().OwnerForm()->PixelRatio(), 0.5)
        << "run where a box this small has no pixel";
    shown.Box().Refresh();

    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();

    EXPECT_EQ(DifferenceFromAWholeRepaint(shown.Box()), "");
}

struct WindowSize {
    const char* name;
    int boardWidth, boardHeight;  // of the board view; 0 keeps the window's first size
};

void PrintTo(const WindowSize& c, std::ostream* out) {
    *out << c.name;
}

const WindowSize kWindowSizes[] = {
    {"first_size", 0, 0},        {"not_a_multiple", 1001, 613}, {"narrow_and_tall", 358, 1300},
    {"wide_and_low", 2800, 240}, {"full_hd", 1920, 1080},       {"ultra_hd", 3840, 2160},
};

class GamePictureTest : public PlayFixture, public testing::WithParamInterface<WindowSize> {
  protected:
    // The strip is sized from the board view's height before the board view takes its
    // new size, so the resize handler runs again until both have settled.
    void SizeBoardView(int width, int height) {
        constexpr int SidePanelWidth = 142;
        constexpr int CounterPanelHeight = 41;
        ResizeClient(width + SidePanelWidth, height + height / rules::Rows + CounterPanelHeight);
        const TRect wanted{0, 0, width, height};
        for (int i = 0; i < 10 && form->PaintBox5->ClientRect() != wanted; ++i) {
            form->FormResize(form);
            Application->ProcessMessages();
        }
        ASSERT_EQ(form->PaintBox5->ClientRect(), wanted);
    }

    // Notes the first moment when a view differs from a whole repaint of its image.
    void CompareViews(const std::string& when) {
        const struct {
            TPaintBox* view;
            const TBitmap& image;
            int& paints;
            int& checked;
            TBitmap& whole;
        } views[] = {{form->PaintBox5, BoardPicture(), boardPaints, boardChecked, wholeBoard},
                     {form->PaintBox4, SelectorPicture(), stripPaints, stripChecked, wholeStrip}};
        for (const auto& v : views) {
            if (v.paints == v.checked || !mismatch.empty()) {
                continue;
            }
            v.checked = v.paints;
            StretchWhole(v.image, *v.view, v.whole);
            const std::string difference = ShownDifference(*v.view, v.whole);
            if (!difference.empty()) {
                mismatch = v.view->Name + " " + when + ": " + difference;
            }
        }
    }

    TBitmap wholeBoard;
    TBitmap wholeStrip;
    int boardChecked = -1;
    int stripChecked = -1;
    std::string mismatch;
};

// Player 1 wins on the rising diagonal from the bottom-left corner after eleven moves.
TEST_P(GamePictureTest, EveryRefreshOfAWholeGameShowsWhatAWholeRepaintWould) {
    if (GetParam().boardWidth > 0) {
        SizeBoardView(GetParam().boardWidth, GetParam().boardHeight);
    }
    const int columns[] = {0, 1, 1, 2, 2, 3, 2, 3, 3, 6, 3};
    int move = 0;
    duringFall = [&] { CompareViews("in the fall of move " + std::to_string(move)); };
    AnswerNextBox([&](const HeadlessBox&) { CompareViews("with the winning line"); });
    for (const int column : columns) {
        ++move;
        const int x = StripColumnCentre(column);
        MoveOverStrip(x);
        ClickStrip(TMouseButton::mbLeft, x);
        CompareViews("after move " + std::to_string(move));
    }
    EXPECT_EQ(Wins()[1], 1) << "the game was played to its end";
    EXPECT_EQ(mismatch, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, GamePictureTest, testing::ValuesIn(kWindowSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A move of the pointer to another column erases one cell of the strip and draws the disc
// in another, and one refresh shows both.
class StripPictureTest : public PlayFixture {};

TEST_F(StripPictureTest, PointerMovesBetweenColumnsShowTheDiscOverThePointersColumn) {
    TBitmap whole;
    for (const int column : {3, 4, 6, 0, 5}) {
        MoveToColumn(column);
        StretchWhole(SelectorPicture(), *form->PaintBox4, whole);
        EXPECT_EQ(ShownDifference(*form->PaintBox4, whole), "") << "over column " << column;
    }
}

}  // namespace
