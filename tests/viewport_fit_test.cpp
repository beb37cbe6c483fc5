// How the page lays the window out in a browser's viewport, on phones, tablets and desktops.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Backend.h"
#include "platform/web/ViewportFit.h"

namespace {

// The window's smallest client area, and the tallest worth showing at a width: here as tall
// again as wide, for the sake of round numbers.
constexpr TPoint kMinimum{492, 266};
constexpr TPoint kLargest{MaxClientExtent, MaxClientExtent};
int AsTallAgainAsWide(int width) {
    return 2 * width;
}

struct FitCase {
    const char* name;
    TViewport viewport;
    int width, height;  // the client area
    double ratio;
    TRect canvas;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

const FitCase kFits[] = {
    // Held upright, the phone is narrower than the window's smallest width: the window keeps
    // it, at 1170 device pixels across, and stands in the middle of the screen's height.
    {"phone_upright", {1170, 2532, 3}, 492, 984, 1170 / 492.0, {0, 96, 1170, 2436}},
    // Shown smaller, the window's height is a whole number of CSS pixels, 300 here, which two
    // logical pixels fewer than would fit give: some browsers lay a canvas out in whole CSS
    // pixels.
    {"shown_smaller_in_whole_css_pixels",
     {1000, 755, 2.5},
     492,
     369,
     1000 / 492.0,
     {0, 0, 1000, 750}},
    {"phone_on_its_side", {2532, 1170, 3}, 844, 390, 3, {0, 0, 2532, 1170}},
    {"tablet_upright", {1536, 2048, 2}, 768, 1024, 2, {0, 0, 1536, 2048}},
    {"desktop", {1920, 1080, 1}, 1920, 1080, 1, {0, 0, 1920, 1080}},
    // Shorter than the smallest height: the window keeps it, and takes the width that is
    // left at that scale.
    {"short_and_wide", {800, 200, 1}, 1064, 266, 200 / 266.0, {0, 0, 800, 200}},
    // At 2.5, 1724 device pixels are 689.6 CSS pixels: 689 logical pixels come to 1722.5
    // device pixels, and the window's pixels go on to the viewport's last column.
    {"fractional_ratio_to_the_last_device_pixel",
     {1724, 1023, 2.5},
     689,
     409,
     2.5,
     {0, 0, 1724, 1023}},
    // Beyond the largest width, as on a 5K screen zoomed out to a quarter: the window keeps
    // it, 4096 device pixels, and stands in the middle of the 4250.
    {"wider_than_the_largest_zoomed_out",
     {4250, 2250, 0.25},
     MaxClientExtent,
     9000,
     0.25,
     {77, 0, 4173, 2250}},
    {"wider_than_the_largest", {16500, 4000, 1}, MaxClientExtent, 4000, 1, {58, 0, 16442, 4000}},
    // Taller than the largest height, and not yet as tall as the cells may be.
    {"taller_than_the_largest_zoomed_out",
     {3000, 5000, 0.25},
     12000,
     MaxClientExtent,
     0.25,
     {0, 452, 3000, 4548}},
    // At 1.5 the window's corner lies at whole CSS pixels: 462 device pixels are 308.
    {"wider_than_the_largest_at_a_fractional_ratio",
     {25500, 13500, 1.5},
     MaxClientExtent,
     9000,
     1.5,
     {462, 0, 25038, 13500}},
};

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, LaysTheWindowOutInTheViewport) {
    const FitCase& c = GetParam();
    const TViewportFit fit = FitToViewport(c.viewport, kMinimum, kLargest, AsTallAgainAsWide);
    EXPECT_EQ(fit.Width, c.width);
    EXPECT_EQ(fit.Height, c.height);
    EXPECT_DOUBLE_EQ(fit.Ratio, c.ratio);
    EXPECT_EQ(fit.Canvas, c.canvas);
    EXPECT_DOUBLE_EQ(fit.LogicalPerCss, c.viewport.DevicePixelRatio / c.ratio);
}

INSTANTIATE_TEST_SUITE_P(Screens, FitTest, testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

// Over many viewports and ratios: the window is never smaller than its smallest size, its
// pixels lie within the viewport at a place the browser does not resample, and it spans the
// viewport's width or height to the last device pixel.
TEST(FitSweep, EveryViewportShowsTheWholeWindowOneDevicePixelToAPixel) {
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.625, 3.0}) {
        for (int width = 200; width <= 2600; width += 97) {
            for (int height = 150; height <= 2600; height += 89) {
                const TViewport viewport{width, height, ratio};
                const TViewportFit fit =
                    FitToViewport(viewport, kMinimum, kLargest, AsTallAgainAsWide);
                SCOPED_TRACE(testing::Message() << width << "x" << height << " at " << ratio);
                EXPECT_GE(fit.Width, kMinimum.X);
                EXPECT_GE(fit.Height, kMinimum.Y);
                EXPECT_LE(fit.Height, std::max(kMinimum.Y, AsTallAgainAsWide(fit.Width)));
                // The window's pixels reach beyond its logical size at its ratio by less
                // than one logical pixel.
                const TRect core = ToDevicePixels({0, 0, fit.Width, fit.Height}, fit.Ratio);
                EXPECT_GE(fit.Canvas.Width(), core.Width());
                EXPECT_GE(fit.Canvas.Height(), core.Height());
                EXPECT_LT(fit.Canvas.Width(), core.Width() + fit.Ratio + 0.5);
                EXPECT_LT(fit.Canvas.Height(), core.Height() + fit.Ratio + 0.5);
                EXPECT_GE(fit.Canvas.Left, 0);
                EXPECT_GE(fit.Canvas.Top, 0);
                EXPECT_LE(fit.Canvas.Right, width);
                EXPECT_LE(fit.Canvas.Bottom, height);
                EXPECT_TRUE(fit.Canvas.Width() == width || fit.Canvas.Height() == height)
                    << "the window spans neither side";
                for (const int corner : {fit.Canvas.Left, fit.Canvas.Top}) {
                    const double css = corner / ratio;
                    EXPECT_NEAR(css, std::round(css), 1e-9) << "a corner between CSS pixels";
                }
                EXPECT_NEAR(fit.Width, fit.Canvas.Width() * fit.LogicalPerCss / ratio,
                            fit.LogicalPerCss);
            }
        }
    }
}

// Over viewports beyond the largest size at every ratio: the window keeps the largest size,
// at the screen's own ratio, and stands in the middle of the viewport along each side it
// does not span, at whole CSS pixels.
TEST(FitSweep, BeyondTheLargestSizeTheWindowStandsInTheMiddle) {
    for (const double ratio : {0.25, 0.5, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
        for (int css = MaxClientExtent - 300; css <= MaxClientExtent + 3000; css += 331) {
            for (const bool wide : {true, false}) {
                const int across = wide ? css : 12000;
                const int down = wide ? 3000 : css;
                const TViewport viewport{static_cast<int>(std::lround(across * ratio)),
                                         static_cast<int>(std::lround(down * ratio)), ratio};
                const TViewportFit fit =
                    FitToViewport(viewport, kMinimum, kLargest, AsTallAgainAsWide);
                SCOPED_TRACE(testing::Message()
                             << across << "x" << down << " CSS pixels at " << ratio);
                EXPECT_LE(fit.Width, MaxClientExtent);
                EXPECT_LE(fit.Height, MaxClientExtent);
                EXPECT_DOUBLE_EQ(fit.Ratio, ratio);
                const TRect core = ToDevicePixels({0, 0, fit.Width, fit.Height}, fit.Ratio);
                EXPECT_GE(fit.Canvas.Width(), core.Width());
                EXPECT_GE(fit.Canvas.Height(), core.Height());
                EXPECT_GE(fit.Canvas.Left, 0);
                EXPECT_GE(fit.Canvas.Top, 0);
                EXPECT_LE(fit.Canvas.Right, viewport.DeviceWidth);
                EXPECT_LE(fit.Canvas.Bottom, viewport.DeviceHeight);
                const int side = wide ? fit.Width : fit.Height;
                const int before = wide ? fit.Canvas.Left : fit.Canvas.Top;
                const int after = wide ? viewport.DeviceWidth - fit.Canvas.Right
                                       : viewport.DeviceHeight - fit.Canvas.Bottom;
                if (css > MaxClientExtent) {
                    EXPECT_EQ(side, MaxClientExtent);
                    // In the middle, as near as places of whole CSS pixels that are whole
                    // device pixels allow: every fourth CSS pixel at 1.25.
                    EXPECT_LT(std::abs(before - after) / ratio, 2 * 4)
                        << before << " and " << after << " device pixels on either side";
                } else {
                    EXPECT_EQ(before + after, 0) << "the window does not span the viewport";
                }
                const double cssLeft = fit.Canvas.Left / ratio;
                const double cssTop = fit.Canvas.Top / ratio;
                EXPECT_NEAR(cssLeft, std::round(cssLeft), 1e-9);
                EXPECT_NEAR(cssTop, std::round(cssTop), 1e-9);
            }
        }
    }
}

}  // namespace
