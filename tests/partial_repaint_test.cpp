#include <QApplication>

#include <random>

#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

// A bitmap of 7 x 6 cells of 10 x 10 pixels, every pixel of its own colour, shown by a
// paint box in a window of its own.
class ShownBitmap {
  public:
    static constexpr int Cell = 10;

    ShownBitmap() : box_(new TPaintBox(&window_)) {
        bitmap_.SetWidth(7 * Cell);
        bitmap_.SetHeight(6 * Cell);
        for (int y = 0; y < bitmap_.Height(); ++y) {
            for (int x = 0; x < bitmap_.Width(); ++x) {
                bitmap_.Canvas().SetPixel(x, y, TColor{uint8_t(x * 3), uint8_t(y * 4), 90});
            }
        }
        box_->OnPaint = [this](TObject*) { box_->Canvas.StretchDraw(box_->ClientRect(), bitmap_); };
        window_.show();
        QApplication::processEvents();
    }

    void SetViewSize(int width, int height) {
        window_.resize(width + 2, height + 2);
        box_->SetBounds(1, 1, width, height);
        QApplication::processEvents();
    }

    TBitmap& Bitmap() { return bitmap_; }
    TPaintBox& Box() { return *box_; }

  private:
    TPanel window_{nullptr};
    TPaintBox* box_;  // owned by the window
    TBitmap bitmap_;
};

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
    TBitmap whole;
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
        StretchWhole(shown.Bitmap(), shown.Box(), whole);
        ASSERT_EQ(ShownDifference(shown.Box(), whole), "") << "after drawing " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialRepaintTest, testing::ValuesIn(kViewSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartialRepaint, RefreshRepaintsOnlyThePartThatShowsTheDrawingUntilTheViewIsResized) {
    ShownBitmap shown;
    shown.SetViewSize(700, 600);
    shown.Box().Refresh();
    // A mark straight in the back buffer, far from the cell drawn next: a repaint of that
    // pixel would remove it.
    auto* buffer = const_cast<QImage*>(BackBuffer(shown.Box()));
    ASSERT_NE(buffer, nullptr);
    const QPoint far =
        shown.Box().mapTo(shown.Box().window(), QPoint(650, 550)) * buffer->devicePixelRatio();
    const QRgb mark = qRgb(1, 2, 3);
    const QRgb shownThere = buffer->pixel(far);
    buffer->setPixel(far, mark);

    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();

    EXPECT_EQ(buffer->pixel(far), mark) << "the far pixel was left alone";
    buffer->setPixel(far, shownThere);
    TBitmap whole;
    StretchWhole(shown.Bitmap(), shown.Box(), whole);
    EXPECT_EQ(ShownDifference(shown.Box(), whole), "") << "the drawing is shown";

    // Resized, and refreshed before the window system has repainted it.
    shown.Box().SetBounds(1, 1, 690, 600);
    buffer->setPixel(far, mark);
    shown.Bitmap().Canvas().Rectangle(0, 0, 10, 10);
    shown.Box().Refresh();
    EXPECT_NE(buffer->pixel(far), mark) << "after a resize the whole view is repainted";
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
        form->resize(width + SidePanelWidth, height + height / rules::Rows + CounterPanelHeight);
        for (int i = 0; i < 10 && form->PaintBox5->size() != QSize(width, height); ++i) {
            form->FormResize(form);
            Application->ProcessMessages();
        }
        ASSERT_EQ(form->PaintBox5->size(), QSize(width, height));
    }

    // Notes the first moment when a view differs from a whole repaint of its image.
    void CompareViews(const std::string& when) {
        const struct {
            TPaintBox* view;
            const TBitmap& image;
            int& paints;
            int& checked;
            TBitmap& whole;
        } views[] = {{form->PaintBox5, BoardImage(), boardPaints, boardChecked, wholeBoard},
                     {form->PaintBox4, SelectorImage(), stripPaints, stripChecked, wholeStrip}};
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
    AnswerNextBox([&](const QMessageBox&) { CompareViews("with the winning line"); });
    for (const int column : columns) {
        ++move;
        // Straight to the handlers: the window can be larger than the screen, and pointer
        // events beyond the screen's edge would find no control.
        const int x = StripColumnCentre(column);
        form->PaintBox4MouseMove(form->PaintBox4, 0, x, 0);
        form->PaintBox4MouseUp(form->PaintBox4, TMouseButton::mbLeft, 0, x, 0);
        CompareViews("after move " + std::to_string(move));
    }
    EXPECT_EQ(Wins()[1], 1) << "the game was played to its end";
    EXPECT_EQ(mismatch, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, GamePictureTest, testing::ValuesIn(kWindowSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
