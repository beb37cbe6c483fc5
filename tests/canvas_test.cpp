#include <algorithm>
#include <climits>

#include "ImageTesting.h"
#include "platform/Stretch.h"

namespace {

constexpr TColor kRed{255, 0, 0};
constexpr TColor kBlue{0, 41, 224};
constexpr TColor kGreen{0, 200, 0};

TEST(Bitmap, TakesItsSizeFilledWithTheBrushOnceNeitherSideIsZero) {
    TBitmap bitmap;
    bitmap.Canvas().Brush.Color = kRed;
    bitmap.SetWidth(5);
    EXPECT_FALSE(bitmap.Canvas().Pixels(0, 0)) << "a 5 x 0 image has no pixels";

    bitmap.SetHeight(3);
    EXPECT_EQ(ColorsOf(bitmap), (std::set{ColorKey(kRed)}));

    bitmap.Canvas().Brush.Color = kBlue;
    bitmap.SetWidth(5);
    EXPECT_EQ(PixelOf(bitmap, 4, 2), kRed) << "an unchanged size leaves the pixels alone";

    bitmap.SetWidth(6);
    EXPECT_EQ(ColorsOf(bitmap), (std::set{ColorKey(kBlue)}));
    EXPECT_EQ(bitmap.Canvas().ClipRect(), (TRect{0, 0, 6, 3}));
}

TEST(Canvas, NewPenIsBlackAndOnePixelAndNewBrushIsWhite) {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Canvas().Pen.Color, clBlack);
    EXPECT_EQ(bitmap.Canvas().Pen.Width, 1);
    EXPECT_EQ(bitmap.Canvas().Brush.Color, clWhite);
}

struct RectangleCase {
    const char* name;
    TRect rect;
};

void PrintTo(const RectangleCase& c, std::ostream* out) {
    *out << c.name;
}

const RectangleCase kRectangles[] = {
    {"inside", {2, 3, 7, 8}},
    {"one_pixel", {4, 4, 5, 5}},
    {"over_the_top_left_corner", {-3, -2, 4, 5}},
    {"over_the_bottom_right_corner", {6, 7, 20, 30}},
    {"wholly_outside", {10, 0, 14, 4}},
    {"far_beyond_int_range_edges", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {"empty", {5, 5, 5, 9}},
};

class RectangleTest : public testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleTest, OutlinesWithThePenAndFillsWithTheBrushExactlyTheHalfOpenArea) {
    const TRect r = GetParam().rect;
    auto bitmap = FilledBitmap(10, 10, kBlue);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen.Color = kRed;
    canvas.Brush.Color = kGreen;

    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);

    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            const bool edge = x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1;
            const TColor expected = !inside ? kBlue : edge ? kRed : kGreen;
            ASSERT_EQ(PixelOf(*bitmap, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RectangleTest, testing::ValuesIn(kRectangles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, DrawCopiesTheWholeGraphicOpaqueAndClipped) {
    auto tile = FilledBitmap(4, 3, kRed);
    tile->Canvas().SetPixel(0, 0, kGreen);
    const struct {
        int x, y;
    } places[] = {{-2, -1}, {8, 8}, {3, 4}, {INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MIN}};

    for (const auto& [x, y] : places) {
        auto image = FilledBitmap(10, 10, kBlue);
        image->Canvas().Draw(x, y, *tile);
        for (int py = 0; py < 10; ++py) {
            for (int px = 0; px < 10; ++px) {
                const long tx = long(px) - x;
                const long ty = long(py) - y;
                const bool covered = tx >= 0 && tx < 4 && ty >= 0 && ty < 3;
                const TColor expected = !covered ? kBlue : (tx == 0 && ty == 0) ? kGreen : kRed;
                ASSERT_EQ(PixelOf(*image, px, py), expected)
                    << "tile at " << x << ", " << y << "; pixel " << px << ", " << py;
            }
        }
    }
}

TEST(Canvas, CopyRectCopiesPixelForPixel) {
    auto source = FilledBitmap(6, 4, kBlue);
    for (int x = 0; x < 6; ++x) {
        source->Canvas().SetPixel(x, x % 4, TColor{uint8_t(x * 40), uint8_t(255 - x), 7});
    }
    auto target = FilledBitmap(3, 4, kGreen);

    target->Canvas().CopyRect({0, 0, 3, 4}, source->Canvas(), {3, 0, 6, 4});

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelOf(*target, x, y), PixelOf(*source, x + 3, y));
        }
    }
}

struct OverlapCase {
    const char* name;
    TRect dest;
    TRect source;
};

void PrintTo(const OverlapCase& c, std::ostream* out) {
    *out << c.name;
}

// Areas of one bitmap that overlap, either way and stretched.
const OverlapCase kOverlaps[] = {
    {"down", {0, 1, 5, 4}, {0, 0, 5, 3}},
    {"up", {0, 0, 5, 3}, {0, 1, 5, 4}},
    {"right", {1, 0, 5, 5}, {0, 0, 4, 5}},
    {"left", {0, 0, 4, 5}, {1, 0, 5, 5}},
    {"down_and_right_stretched", {1, 1, 5, 5}, {0, 0, 2, 2}},
};

class CopyWithinOneBitmap : public testing::TestWithParam<OverlapCase> {};

// Each pixel of a 5 x 5 bitmap has a colour of its own; the copy within it shows what a copy
// from an untouched twin of it shows.
TEST_P(CopyWithinOneBitmap, ReadsTheSourceAsItWasBeforeTheCopy) {
    const auto numbered = [] {
        auto bitmap = FilledBitmap(5, 5, kBlue);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                bitmap->Canvas().SetPixel(x, y, TColor{uint8_t(10 + 10 * y), uint8_t(x), 0});
            }
        }
        return bitmap;
    };
    auto bitmap = numbered();
    const auto twin = numbered();
    auto expected = numbered();
    expected->Canvas().CopyRect(GetParam().dest, twin->Canvas(), GetParam().source);

    bitmap->Canvas().CopyRect(GetParam().dest, bitmap->Canvas(), GetParam().source);

    EXPECT_EQ(Snapshot(*bitmap), Snapshot(*expected));
}

INSTANTIATE_TEST_SUITE_P(Overlaps, CopyWithinOneBitmap, testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy between rectangles of different sizes is the stretched copy of the part; where the
// source rectangle reaches beyond its bitmap, the target shows nothing and keeps its pixels.
TEST(Canvas, CopyRectScalesByTheStretchRuleAndLeavesPixelsWithNoSourceAlone) {
    auto source = FilledBitmap(6, 4, kBlue);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            source->Canvas().SetPixel(x, y, TColor{uint8_t(40 * x), uint8_t(60 * y), 3});
        }
    }
    auto part = FilledBitmap(3, 2, kBlue);
    part->Canvas().CopyRect({0, 0, 3, 2}, source->Canvas(), {2, 1, 5, 3});
    auto scaled = FilledBitmap(8, 7, kGreen);
    scaled->Canvas().StretchDraw({1, 2, 8, 7}, *part);

    auto target = FilledBitmap(8, 7, kGreen);
    target->Canvas().CopyRect({1, 2, 8, 7}, source->Canvas(), {2, 1, 5, 3});
    EXPECT_EQ(Snapshot(*target), Snapshot(*scaled));

    // Twice the size, from a rectangle whose right half lies beyond the source.
    auto beyond = FilledBitmap(8, 4, kGreen);
    beyond->Canvas().CopyRect({0, 0, 8, 4}, source->Canvas(), {4, 2, 8, 4});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const TColor expected = x < 4 ? PixelOf(*source, 4 + x / 2, 2 + y / 2) : kGreen;
            EXPECT_EQ(PixelOf(*beyond, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST(Canvas, StretchDrawGivesEveryTargetPixelTheColourOfOneSourcePixel) {
    // A 2 x 2 checkerboard of four colours, stretched both up and down, without keeping
    // its proportions.
    auto source = FilledBitmap(2, 2, kRed);
    source->Canvas().SetPixel(1, 0, kGreen);
    source->Canvas().SetPixel(0, 1, kBlue);
    source->Canvas().SetPixel(1, 1, clBlack);
    for (const auto& [width, height] : {std::pair{7, 3}, {1, 1}, {40, 2}, {3, 50}}) {
        auto target = FilledBitmap(width, height, clWhite);
        target->Canvas().StretchDraw({0, 0, width, height}, *source);

        EXPECT_EQ(ColorsOf(*target).count(ColorKey(clWhite)), 0u) << "the rectangle is covered";
        EXPECT_LE(ColorsOf(*target).size(), 4u) << "nothing is blended";
        EXPECT_EQ(PixelOf(*target, 0, 0), kRed);
        if (width > 1 && height > 1) {
            EXPECT_EQ(PixelOf(*target, width - 1, height - 1), clBlack) << width << "x" << height;
        }
    }
}

TEST(Canvas, WideLineHasRoundEndsCentredOnBothPointsAndNoSmoothing) {
    auto image = FilledBitmap(80, 40, kBlue);
    TCanvas& canvas = image->Canvas();
    canvas.Pen.Width = 10;
    canvas.MoveTo(20, 20);
    canvas.LineTo(60, 20);

    EXPECT_EQ(ColorsOf(*image), (std::set{ColorKey(kBlue), ColorKey(clBlack)}));
    for (const auto& [x, y] : {std::pair{20, 20},
                               {60, 20},
                               {40, 15},
                               {40, 24},
                               {16, 20},
                               {64, 20},
                               {20, 16},
                               {60, 24}}) {
        EXPECT_EQ(PixelOf(*image, x, y), clBlack) << x << ", " << y;
    }
    // Ten pixels across the middle, and the corners of a square end are left out.
    for (const auto& [x, y] : {std::pair{40, 13},
                               {40, 26},
                               {14, 20},
                               {66, 20},
                               {15, 15},
                               {65, 25},
                               {15, 25},
                               {65, 15}}) {
        EXPECT_EQ(PixelOf(*image, x, y), kBlue) << x << ", " << y;
    }
}

TEST(Canvas, PixelsOutsideTheImageReadNothingAndWriteNothing) {
    auto image = FilledBitmap(3, 3, kBlue);
    const auto before = Snapshot(*image);
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MAX}}) {
        EXPECT_FALSE(image->Canvas().Pixels(x, y));
        image->Canvas().SetPixel(x, y, kRed);
    }
    EXPECT_EQ(Snapshot(*image), before);
}

// A view that shows the bitmap repaints only the rectangles its drawings recorded, so a
// wide line must record all it covers: its round ends reach half the pen's width past
// both points, in every direction.
TEST(Canvas, ThickLineRecordsARectangleHoldingEveryPixelItChanged) {
    const TPoint ends[] = {{40, 0}, {0, 40}, {40, 40}, {-40, 17}, {23, -40}, {7, 3}, {1, 0}};
    for (const int width : {1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 17, 30, 31}) {
        for (const TPoint end : ends) {
            auto image = FilledBitmap(160, 160, kBlue);
            TCanvas& canvas = image->Canvas();
            canvas.Pen.Width = width;
            const auto drawn = image->Drawn().lock();
            const auto before = drawn->Generation();

            canvas.MoveTo(80, 80);
            canvas.LineTo(80 + end.X, 80 + end.Y);

            const auto recorded = drawn->Since(before);
            ASSERT_TRUE(recorded);
            const auto inRecorded = [&](int x, int y) {
                return std::any_of(recorded->begin(), recorded->end(), [&](const TRect& r) {
                    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                });
            };
            for (int y = 0; y < 160; ++y) {
                for (int x = 0; x < 160; ++x) {
                    if (PixelOf(*image, x, y) != kBlue) {
                        ASSERT_TRUE(inRecorded(x, y)) << "pen " << width << ", line by " << end
                                                      << ": changed " << TPoint{x, y};
                    }
                }
            }
        }
    }
}

// A control 20 x 14 pixels across, placed at (3, 2) in a window of 50 x 40, painting the
// given parts of its window's device pixels at `ratio` device pixels to each of its own.
struct ControlPaint {
    double ratio;
    TPixels window;
    TPaintTarget target;

    ControlPaint(double r, std::vector<TRect> parts) : ratio(r) {
        window.Reset(int(50 * r), int(40 * r), PackColor(kBlue));
        const TRect bounds = ToDevicePixels({3, 2, 23, 16}, r);
        target = {.Pixels = window.View(),
                  .Origin = {bounds.Left, bounds.Top},
                  .Bounds = bounds,
                  .Parts = std::move(parts),
                  .Grid = {r, {50, 40}, {window.Width, window.Height}},
                  .ClientRect = {0, 0, 20, 14},
                  .WindowOrigin = {3, 2}};
    }

    TColor At(int x, int y) const { return UnpackColor(window.Row(y)[x]); }

    // The device pixels of a rectangle of the control's own: its edges where the window's
    // grid puts them.
    TRect OnDevice(const TRect& r) const {
        return ToDevicePixels({3 + r.Left, 2 + r.Top, 3 + r.Right, 2 + r.Bottom}, ratio);
    }
};

bool Within(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

class ControlPaintTest : public testing::TestWithParam<double> {};

// Any part of a view is painted with the pixels a whole repaint gives it, so the parts a
// drawing on the bitmap changed can be repainted alone.
TEST_P(ControlPaintTest, StretchedCopyIsTheWholeCopyCroppedToThePartsPainted) {
    const double ratio = GetParam();
    auto source = FilledBitmap(7, 5, kRed);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            source->Canvas().SetPixel(x, y, TColor{uint8_t(30 * x), uint8_t(40 * y), 9});
        }
    }
    const TRect rect{1, 1, 19, 12};
    ControlPaint paint(ratio, {});
    const TRect bounds = paint.target.Bounds;
    const std::vector<TRect> parts = {
        {bounds.Left, bounds.Top, bounds.Left + 7, bounds.Top + 9},
        {bounds.Left + 10, bounds.Top + 4, bounds.Right, bounds.Bottom}};
    paint.target.Parts = parts;

    TCanvas canvas;
    canvas.BeginPaint(paint.target);
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 20, 14})) << "the control's own pixels";
    canvas.StretchDraw(rect, *source);
    const auto copy = canvas.EndPaint();

    const TRect placed = paint.OnDevice(rect);
    auto whole = FilledBitmap(placed.Width(), placed.Height(), clWhite);
    whole->Canvas().StretchDraw({0, 0, placed.Width(), placed.Height()}, *source);
    for (int y = 0; y < paint.window.Height; ++y) {
        for (int x = 0; x < paint.window.Width; ++x) {
            const bool painted = Within(placed, x, y) &&
                                 std::any_of(parts.begin(), parts.end(),
                                             [&](const TRect& part) { return Within(part, x, y); });
            const TColor expected =
                painted ? PixelOf(*whole, x - placed.Left, y - placed.Top) : kBlue;
            ASSERT_EQ(paint.At(x, y), expected) << "device pixel " << TPoint{x, y};
        }
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Drawn.lock(), source->Drawn().lock());
    EXPECT_EQ(copy->Target, rect);
    EXPECT_EQ(copy->Device, placed);
    EXPECT_EQ(copy->Ratio, ratio);
    EXPECT_EQ(copy->SourceWidth, 7);
    EXPECT_EQ(copy->SourceHeight, 5);
    EXPECT_EQ(canvas.ClipRect(), TRect{}) << "a control's canvas draws nowhere between paints";
}

TEST_P(ControlPaintTest, OtherDrawingLandsOnTheControlsDevicePixelsWithinThePartsPainted) {
    const double ratio = GetParam();
    ControlPaint paint(ratio, {});
    const TRect bounds = paint.target.Bounds;
    const TRect part{bounds.Left + 2, bounds.Top + 3, bounds.Right, bounds.Bottom + 30};
    paint.target.Parts = {part};

    TCanvas canvas;
    canvas.Pen.Color = kRed;
    canvas.Brush.Color = kGreen;
    canvas.BeginPaint(paint.target);
    canvas.Rectangle(4, 4, INT_MAX, INT_MAX);
    canvas.SetPixel(19, 13, clWhite);
    EXPECT_FALSE(canvas.Pixels(19, 13)) << "a control's pixels are not read back";
    EXPECT_FALSE(canvas.EndPaint()) << "no stretched copy was all it painted";

    // The control's pixels are counted from its origin, as a stretched copy's are.
    const TRect outline = Intersection(paint.OnDevice({4, 4, 21, 15}), bounds);
    const TRect inside = paint.OnDevice({5, 5, 20, 14});
    const TRect lastPixel = paint.OnDevice({19, 13, 20, 14});
    for (int y = 0; y < paint.window.Height; ++y) {
        for (int x = 0; x < paint.window.Width; ++x) {
            const bool painted = Within(part, x, y) && Within(bounds, x, y);
            const TColor expected = !painted || !Within(outline, x, y) ? kBlue
                                    : Within(lastPixel, x, y)          ? clWhite
                                    : Within(inside, x, y)             ? kGreen
                                                                       : kRed;
            ASSERT_EQ(paint.At(x, y), expected) << "device pixel " << TPoint{x, y};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ControlPaintTest, testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const auto& info) {
                             std::string name = std::to_string(info.param);
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "ratio_" + name.substr(0, name.find_last_not_of("0_") + 1);
                         });

struct PaintReportCase {
    const char* name;
    double ratio;
    void (*paint)(TCanvas& canvas, const TBitmap& bitmap);
    bool reportsTheCopy;
};

void PrintTo(const PaintReportCase& c, std::ostream* out) {
    *out << c.name;
}

const PaintReportCase kPaintReports[] = {
    {"one_copy", 1.5,
     [](TCanvas& c, const TBitmap& b) {
         c.StretchDraw({0, 0, 20, 14}, b);
     },
     true},
    {"two_copies", 1,
     [](TCanvas& c, const TBitmap& b) {
         c.StretchDraw({0, 0, 20, 14}, b);
         c.StretchDraw({0, 0, 10, 7}, b);
     },
     false},
    {"a_copy_and_a_rectangle", 1,
     [](TCanvas& c, const TBitmap& b) {
         c.StretchDraw({0, 0, 20, 14}, b);
         c.Rectangle(0, 0, 3, 3);
     },
     false},
    {"a_line_and_a_copy", 1,
     [](TCanvas& c, const TBitmap& b) {
         c.LineTo(5, 5);
         c.StretchDraw({0, 0, 20, 14}, b);
     },
     false},
    {"a_copy_onto_no_device_pixel", 0.4,
     [](TCanvas& c, const TBitmap& b) {
         c.StretchDraw({0, 0, 1, 1}, b);
     },
     false},
    {"nothing", 1, [](TCanvas&, const TBitmap&) {}, false},
};

class PaintReportTest : public testing::TestWithParam<PaintReportCase> {};

TEST_P(PaintReportTest, EndPaintReportsAPaintThatWasOneStretchedCopyAndNothingElse) {
    const PaintReportCase& c = GetParam();
    auto bitmap = FilledBitmap(7, 5, kRed);
    ControlPaint paint(c.ratio, {});
    paint.target.Parts = {paint.target.Bounds};
    TCanvas canvas;
    canvas.BeginPaint(paint.target);
    c.paint(canvas, *bitmap);
    EXPECT_EQ(canvas.EndPaint().has_value(), c.reportsTheCopy);

    // The next paint starts afresh.
    canvas.BeginPaint(paint.target);
    canvas.StretchDraw({0, 0, 20, 14}, *bitmap);
    EXPECT_TRUE(canvas.EndPaint());
}

INSTANTIATE_TEST_SUITE_P(Paints, PaintReportTest, testing::ValuesIn(kPaintReports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
