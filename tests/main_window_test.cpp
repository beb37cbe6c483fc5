#include <algorithm>
#include <limits>

#include "ScreenTesting.h"
#include "WindowFixture.h"
#include "platform/Desktop.h"
#include "platform/Stretch.h"

namespace {

constexpr TColor kBackColor{0, 41, 224};
constexpr TColor kHoleGrey{200, 208, 212};
constexpr TColor kRed{255, 0, 0};
constexpr TColor kAmber{255, 174, 0};

// The colour the window shows at a pixel of the control.
TColor PaintedPixel(const TControl* control, int x, int y) {
    const TForm* form = control->OwnerForm();
    const TRect bounds = control->DeviceBounds();
    const int deviceX = bounds.Left + int(x * form->PixelRatio());
    const int deviceY = bounds.Top + int(y * form->PixelRatio());
    return UnpackColor(ScreenOf(*form).Row(deviceY)[deviceX]);
}

struct Size {
    int width, height;
};

TRect Bounds(const TControl* control) {
    return control->BoundsRect();
}

TRect At(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

class MainWindowTest : public WindowFixture {};

TEST_F(MainWindowTest, FirstScreenShowsAnEmptyBoardAndPlayerOneToMove) {
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(PaintedPixel(form->PaintBox4, column * 78 + 39, 23),
                  column == 0 ? kRed : kBackColor)
            << "strip column " << column;
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(PaintedPixel(form->PaintBox5, column * 78 + 39, row * 315 / 6 + 26),
                      kHoleGrey)
                << "cell " << row << ", " << column;
        }
    }
    EXPECT_EQ(PaintedPixel(form->PaintBox1, 16, 16), kRed);
    EXPECT_EQ(PaintedPixel(form->PaintBox2, 16, 16), kAmber);
    EXPECT_EQ(form->Panel3->Caption(), "Joueur 1");
    for (const TLabel* counter : {form->Label1, form->Label2, form->Label3, form->Label4}) {
        EXPECT_EQ(counter->Caption(), "0");
    }
    EXPECT_EQ(Window().Caption(), "Quatrolle 4: Par Tivor");
}

// A page takes the size of the browser's viewport, whatever the program asks for: the window
// lays itself out for it before it paints, and its first frame is painted once, whole.
TEST(SystemSizedWindowTest, PaintsItsFirstFrameOnceAtTheSizeTheSystemDecides) {
    TApplication application("quatrolle");
    Application->CreateForm(Form1);
    HeadlessWindow& window = HeadlessWindowOf(*Form1);
    window.DecideSizeWhenShown({1000, 700});
    int boardPaints = 0;
    Form1->PaintBox5->OnPaint = [paint = Form1->PaintBox5->OnPaint, &boardPaints](TObject* s) {
        ++boardPaints;
        paint(s);
    };

    Form1->ShowAtDesignPlace();
    Application->ProcessMessages();

    EXPECT_EQ((TPoint{Form1->Width(), Form1->Height()}), (TPoint{1000, 700}));
    EXPECT_EQ(boardPaints, 1);
    const TRect whole{0, 0, ScreenOf(*Form1).Width, ScreenOf(*Form1).Height};
    EXPECT_EQ(whole, ToDevicePixels({0, 0, 1000, 700}, Form1->PixelRatio()));
    ASSERT_EQ(window.Presents().size(), 1u);
    EXPECT_EQ(window.Presents()[0], std::vector<TRect>{whole});
    EXPECT_EQ(Form1->Panel1->Height(), (700 - 41 - 51) / 6)
        << "the strip fitted once, at that size, from its height in the definition";
}

TEST_F(MainWindowTest, RegionsAtTheInitialSizeFollowTheLayoutAndSettle) {
    EXPECT_EQ(form->ClientRect(), At(0, 0, 688, 408));
    const std::pair<const TControl*, TRect> expected[] = {
        {form->Panel1, At(0, 0, 688, 52)},      {form->PaintBox4, At(0, 0, 546, 47)},
        {form->Panel3, At(546, 0, 142, 47)},    {form->Bevel1, At(0, 47, 688, 5)},
        {form->PaintBox5, At(0, 52, 546, 315)}, {form->Panel4, At(546, 52, 142, 315)},
        {form->Panel2, At(0, 367, 688, 41)},
    };
    for (const auto& [control, rect] : expected) {
        EXPECT_EQ(Bounds(control), rect) << control->Name;
    }
    EXPECT_EQ(Bounds(form->Label1), At(538, 16, form->Label1->Width(), 20));
    EXPECT_EQ(Bounds(form->Label3), At(64, 16, form->Label3->Width(), 13));
    EXPECT_GT(form->Label1->Width(), 0) << "as wide as its text";

    form->FormResize(form);
    for (const auto& [control, rect] : expected) {
        EXPECT_EQ(Bounds(control), rect) << control->Name << " after a second resize";
    }
}

TEST_F(MainWindowTest, WideningMovesTheRightHandSideOnly) {
    const TControl* moving[] = {form->Label1, form->Panel4, form->Panel3};
    const TControl* staying[] = {form->Label2, form->PaintBox1, form->PaintBox2, form->Label3,
                                 form->Label4};
    std::vector<int> movingBefore, stayingBefore;
    for (const TControl* c : moving)
        movingBefore.push_back(c->Left());
    for (const TControl* c : staying)
        stayingBefore.push_back(c->Left());

    constexpr int d = 57;
    ResizeClient(688 + d, 408);

    for (size_t i = 0; i < std::size(moving); ++i) {
        EXPECT_EQ(moving[i]->Left(), movingBefore[i] + d) << moving[i]->Name;
    }
    for (size_t i = 0; i < std::size(staying); ++i) {
        EXPECT_EQ(staying[i]->Left(), stayingBefore[i]) << staying[i]->Name;
    }
}

TEST_F(MainWindowTest, StripStaysAsWideAsTheBoardViewAtEverySize) {
    const Size sizes[] = {{688, 408}, {1000, 700}, {492, 266}, {1920, 1050},
                          {700, 900}, {1200, 300}, {493, 267}};
    for (const Size size : sizes) {
        ResizeClient(size.width, size.height);
        EXPECT_EQ(form->PaintBox4->Left(), 0);
        EXPECT_EQ(form->PaintBox4->Width(), form->PaintBox5->Width()) << size.width;
        EXPECT_EQ(form->Panel3->Width(), 142) << size.width;
    }
}

enum class Pass { Single, Settled };

struct ResizeCase {
    const char* name;
    Size from;  // client sizes
    Size to;
    Pass pass;
    int stripHeight;  // after the resize to `to`
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr int kCounterPanelHeight = 41;
constexpr int kBevelHeight = 5;
// At the smallest client area, 492 x 266, the strip settles where h = (266 - 41 - h) / 6.
constexpr int kLowestSettledStripHeight = 32;

// The strip's height is worked out from the board view as the previous strip left it.
// Only where one pass would leave a strip lower than any settled layout has, lower than at
// the window's smallest size, is the rule applied until it settles.
const ResizeCase kResizes[] = {
    {"taller_takes_one_pass", {688, 408}, {688, 700}, Pass::Single, 101},
    {"shorter_takes_one_pass", {688, 700}, {688, 408}, Pass::Single, 44},
    {"restored_from_a_maximised_window_takes_one_pass", {1920, 1050}, {688, 408}, Pass::Single, 34},
    {"restored_from_a_maximised_ultra_hd_window_settles",
     {3840, 2141},
     {688, 408},
     Pass::Settled,
     52},
    {"restored_from_an_ultra_hd_window_beside_a_task_bar_settles",
     {3840, 2082},
     {688, 408},
     Pass::Settled,
     52},
    {"very_tall_to_small_settles", {700, 2100}, {700, 300}, Pass::Settled, 37},
    {"alternating_heights_stop_at_the_first_repeat", {700, 2100}, {700, 306}, Pass::Settled, 38},
};

class ResizeTest : public WindowFixture, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, StripHeightFollowsTheBoardView) {
    const ResizeCase& c = GetParam();
    ResizeClient(c.from.width, c.from.height);
    const int before = form->Panel1->Height();

    ResizeClient(c.to.width, c.to.height);

    const int height = form->Panel1->Height();
    EXPECT_EQ(height, c.stripHeight);
    const int boardSpace = c.to.height - kCounterPanelHeight;
    if (c.pass == Pass::Single) {
        EXPECT_EQ(height, (boardSpace - before) / 6) << "one pass from the previous strip";
    } else {
        EXPECT_LT(std::max(0, boardSpace - before) / 6, kLowestSettledStripHeight)
            << "one pass would have left a strip lower than any settled layout has";
        // Settled: one more pass gives the same height or its neighbour, which leads back.
        const int next = (boardSpace - height) / 6;
        EXPECT_LE(std::abs(next - height), 1);
        EXPECT_EQ((boardSpace - next) / 6, height);
    }
    EXPECT_EQ(form->PaintBox4->Height(), height - kBevelHeight);
    EXPECT_EQ(form->PaintBox5->Height(), boardSpace - height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest, testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

// How many times as tall as wide the board's cells are shown.
double CellTallness(const TForm1& form) {
    return (form.PaintBox5->Height() / 6.0) / (form.PaintBox5->Width() / 7.0);
}

struct TallestCase {
    const char* name;
    Size from;  // the client size before
    int width;  // the width asked the tallest height for
};

void PrintTo(const TallestCase& c, std::ostream* out) {
    *out << c.name;
}

// A screen that would stretch the window to any shape, as a phone held upright does, asks
// for the tallest client area at its width; the strip above the board is fitted from its
// height before, so the answer depends on it.
const TallestCase kTallest[] = {
    {"phone_upright_at_the_smallest_width", {688, 408}, 492},
    {"tablet_turned_upright", {1180, 820}, 768},
    {"narrowed_from_the_tallest_at_a_wider_width", {768, 979}, 600},
    {"from_a_very_tall_window", {700, 2100}, 700},
};

// The tallest height, or one pixel more.
class TallestTest : public WindowFixture,
                    public testing::WithParamInterface<std::tuple<TallestCase, int>> {};

TEST_P(TallestTest, CellsAreAtMostHalfAgainAsTallAsWideAndOnePixelMoreWouldPassIt) {
    const auto& [c, more] = GetParam();
    ResizeClient(c.from.width, c.from.height);
    const int tallest = form->OnTallestClientHeight(c.width);

    ResizeClient(c.width, tallest + more);

    if (more == 0) {
        EXPECT_LE(CellTallness(*form), 1.5) << "at " << c.width << "x" << tallest;
    } else {
        EXPECT_GT(CellTallness(*form), 1.5) << "one pixel taller than " << tallest;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TallestTest,
                         testing::Combine(testing::ValuesIn(kTallest), testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_and_a_pixel_more" : "");
                         });

TEST_F(MainWindowTest, CannotBeMadeSmallerThanItsMinimum) {
    ResizeClient(100, 100);
    EXPECT_EQ(form->Width(), 500 - 2 * DesignFrameWidth);
    EXPECT_EQ(form->Height(), 300 - 2 * DesignFrameWidth - DesignCaptionHeight);
    EXPECT_EQ(Window().ClientSize(), (TPoint{form->Width(), form->Height()}));
    EXPECT_EQ(Window().MinClientSize(), (TPoint{form->Width(), form->Height()}))
        << "the window system keeps the window from becoming smaller too";
    EXPECT_GT(form->PaintBox4->Width(), 300);
    EXPECT_GT(form->PaintBox5->Width(), 300);
}

// Beyond the largest size, a window's device pixels could no longer be counted in an int; a
// window that is asked for more, or that the system makes larger, keeps to the largest.
TEST(HugeWindowTest, KeepsToTheLargestSizeTheCoreCanPaint) {
    TApplication application("quatrolle");
    TForm window;  // never shown, so that nothing is painted at this size
    HeadlessWindow& native = HeadlessWindowOf(window);

    window.SetClientSize(1 << 30, 300);
    EXPECT_EQ((TPoint{window.Width(), window.Height()}), (TPoint{MaxClientExtent, 300}));
    EXPECT_EQ(native.ClientSize(), (TPoint{MaxClientExtent, 300}));

    native.Events().ClientResized(400, std::numeric_limits<int>::max());
    EXPECT_EQ((TPoint{window.Width(), window.Height()}), (TPoint{400, MaxClientExtent}));
    EXPECT_EQ(native.ClientSize(), (TPoint{400, MaxClientExtent}))
        << "the window is asked to keep to it";
}

// A system may give the window more than the largest size and keep its frame that large all
// the same, as a page's viewport did: the window lays itself out at the largest size and
// shows its whole frame, the controls at its right and bottom edges reaching the frame's last
// device pixels as at any size.
TEST(HugeWindowTest, AFrameLargerThanTheLargestSizeIsPaintedWhole) {
    TApplication application("quatrolle");
    Application->CreateForm(Form1);
    HeadlessWindow& window = HeadlessWindowOf(*Form1);
    const TPoint given{MaxClientExtent + 600, 400};
    const TRect device = ToDevicePixels({0, 0, given.X, given.Y}, window.PixelRatio());
    window.DecideSizeWhenShown(given);
    window.TellClientDeviceSize({device.Right, device.Bottom});

    Form1->ShowAtDesignPlace();
    Application->ProcessMessages();

    EXPECT_EQ((TPoint{Form1->Width(), Form1->Height()}), (TPoint{MaxClientExtent, 400}));
    EXPECT_EQ(window.ClientSize(), (TPoint{MaxClientExtent, 400}))
        << "the window is asked to keep to it";
    const TPixels& screen = ScreenOf(*Form1);
    ASSERT_EQ((TPoint{screen.Width, screen.Height}), (TPoint{device.Right, device.Bottom}));
    EXPECT_EQ(std::count(screen.Data.begin(), screen.Data.end(), HeadlessWindow::NeverPresented),
              0);
    const std::uint32_t edge = PackColor(PaletteColor(clBtnShadow));
    for (const int y : {0, screen.Height / 2, screen.Height - 1}) {
        EXPECT_EQ(screen.Row(y)[screen.Width - 1], edge) << "the last column in row " << y;
    }
    const TControl* board = Form1->PaintBox5;
    EXPECT_EQ(PaintedPixel(board, board->Width() / 14, board->Height() / 12), kHoleGrey)
        << "the board's first cell";
}

// Systems that read the top byte of a pixel as its opacity show the window as it is drawn.
TEST_F(MainWindowTest, EveryPixelOfTheWindowIsOpaque) {
    PlayColumn(3);
    int transparent = 0;
    for (const std::uint32_t pixel : ScreenOf(*form).Data) {
        transparent += (pixel & OpaquePixel) != OpaquePixel;
    }
    EXPECT_EQ(transparent, 0);
}

// A system rounds the client area's logical size from its device size; the window's pixels
// cover the device size to its last column and row, one beyond what the logical size gives,
// and the panels along the right and the bottom reach them with their dark edges.
TEST_F(MainWindowTest, PixelsCoverTheClientAreaToItsLastDevicePixel) {
    const double ratio = form->PixelRatio();
    const TRect rounded = ToDevicePixels({0, 0, 701, 421}, ratio);
    const TPoint device{rounded.Right + 1, rounded.Bottom + 1};
    Window().TellClientDeviceSize(device);
    Window().ClearPresents();

    ResizeClient(701, 421);

    ASSERT_EQ(ScreenOf(*form).Width, device.X);
    ASSERT_EQ(ScreenOf(*form).Height, device.Y);
    ASSERT_FALSE(Window().Presents().empty());
    EXPECT_EQ(Window().Presents().back(), (std::vector<TRect>{{0, 0, device.X, device.Y}}));
    const TColor edge = PaletteColor(clBtnShadow);
    EXPECT_EQ(UnpackColor(ScreenOf(*form).Row(device.Y - 1)[device.X / 2]), edge);
    EXPECT_EQ(UnpackColor(ScreenOf(*form).Row(device.Y / 2)[device.X - 1]), edge);
}

TEST_F(MainWindowTest, TwoNewGamesInARowLeaveWhatOneLeaves) {
    PlayColumn(3);
    PlayColumn(4);
    MoveToColumn(5);
    TForm1Probe::NewGame(*form);
    const rules::Board board = Board;
    const auto selector = Snapshot(SelectorImage());
    RepaintWhole(*form);
    const std::vector<std::uint32_t> screen = ScreenOf(*form).Data;

    TForm1Probe::NewGame(*form);

    EXPECT_EQ(Diagram(Board), Diagram(board));
    EXPECT_EQ(CurrentPlayer, 1);
    EXPECT_EQ(HoverColumn, 0);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(Moves(), rules::PerPlayer{});
    EXPECT_EQ(Snapshot(SelectorImage()), selector);
    RepaintWhole(*form);
    EXPECT_TRUE(ScreenOf(*form).Data == screen) << "the window shows the same pixels";
}

}  // namespace
