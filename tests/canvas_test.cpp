#include <algorithm>
#include <climits>

#include "ImageTesting.h"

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

}  // namespace
