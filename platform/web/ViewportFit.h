#pragma once

// How the page shows the window in the browser's viewport: the client area's size, the ratio
// the core paints it at, and where its device pixels lie, one for one on the screen's. The
// window spans the viewport to its last device pixel wherever it fills it.
//
// The window fills the viewport down to its smallest size. Below it, the window keeps its
// smallest size and is shown smaller, still one core pixel to a device pixel: the core then
// paints at fewer device pixels per logical pixel than the screen has. A viewport much taller
// than the window may be gets the window at its tallest, in the middle of it. Beyond the
// largest size the window keeps that size, one device pixel of the screen to each of its
// pixels, and stands in the middle of the viewport, as it does on a phone held upright.

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Graphics.h"
#include "platform/Stretch.h"

struct TViewport {
    int DeviceWidth = 0;  // device pixels
    int DeviceHeight = 0;
    double DevicePixelRatio = 1;  // device pixels per CSS pixel
};

struct TViewportFit {
    int Width = 0;  // the client area, logical pixels
    int Height = 0;
    double Ratio = 1;  // device pixels per logical pixel, as the core paints them
    TRect Canvas;      // the window's device pixels, in the viewport's
    // Logical pixels to a CSS pixel of the canvas, for the pointer's positions.
    double LogicalPerCss = 1;

    friend bool operator==(const TViewportFit&, const TViewportFit&) = default;
};

namespace viewport_fit_detail {

// The canvas can lie only where its corner is a whole device pixel and a whole number of
// CSS pixels: anywhere else the browser resamples it. The step between such places is the
// fewest CSS pixels that make whole device pixels.
inline int CssStep(double devicePixelRatio) {
    constexpr int LongestStep = 64;
    for (int step = 1; step < LongestStep; ++step) {
        const double device = step * devicePixelRatio;
        if (std::abs(device - std::round(device)) < 1e-6) {
            return step;
        }
    }
    return LongestStep;
}

// How many logical pixels a side of a window shown smaller may give up to become a whole
// number of CSS pixels.
constexpr int WholeCssSearch = 16;

// The device pixels before the canvas along an axis, to centre it there.
inline int Centred(int space, int size, double devicePixelRatio) {
    const int step = CssStep(devicePixelRatio);
    const int steps =
        static_cast<int>(std::floor((space - size) / 2.0 / (step * devicePixelRatio)));
    return static_cast<int>(std::lround(std::max(0, steps) * step * devicePixelRatio));
}

}  // namespace viewport_fit_detail

// `minimum` and `largest` are the client area's smallest and largest sizes; `tallest` gives
// the tallest client area worth showing at a width.
inline TViewportFit FitToViewport(const TViewport& viewport, TPoint minimum, TPoint largest,
                                  const std::function<int(int)>& tallest) {
    using namespace viewport_fit_detail;
    const double screen = viewport.DevicePixelRatio > 0 ? viewport.DevicePixelRatio : 1;
    const int deviceWidth = std::max(1, viewport.DeviceWidth);
    const int deviceHeight = std::max(1, viewport.DeviceHeight);
    const double scale = std::min({1.0, deviceWidth / (std::max(1, minimum.X) * screen),
                                   deviceHeight / (std::max(1, minimum.Y) * screen)});
    TViewportFit fit;
    fit.Ratio = screen * scale;
    fit.LogicalPerCss = 1 / scale;
    // Rounding down keeps the window's logical pixels within the viewport's device pixels.
    constexpr double Slack = 1e-9;
    const int across = static_cast<int>(std::floor(deviceWidth / fit.Ratio + Slack));
    const int down = static_cast<int>(std::floor(deviceHeight / fit.Ratio + Slack));
    fit.Width = std::max(minimum.X, std::min(across, largest.X));
    fit.Height = std::max(minimum.Y, std::min({down, tallest(fit.Width), largest.Y}));
    if (scale < 1) {
        // The side that the viewport does not pin is made a whole number of CSS pixels where
        // a few logical pixels less can: Chromium's device emulation lays a canvas out in
        // whole CSS pixels, and would resample one that is not.
        const bool widthPinned = deviceWidth / (minimum.X * screen) <= scale;
        int& side = widthPinned ? fit.Height : fit.Width;
        const int least = widthPinned ? minimum.Y : minimum.X;
        const double unit = CssStep(screen) * screen;
        const auto whole = [&](int logical) {
            return std::remainder(std::lround(logical * fit.Ratio), unit) == 0;
        };
        for (int shorter = side; shorter > std::max(least, side - WholeCssSearch); --shorter) {
            if (whole(shorter)) {
                side = shorter;
                break;
            }
        }
    }
    // Where the window spans the viewport, the canvas takes the viewport's device pixels to
    // the last one, which the core paints although the logical size rounds to fewer.
    const TRect core = ToDevicePixels({0, 0, fit.Width, fit.Height}, fit.Ratio);
    const int width = fit.Width == across ? deviceWidth : core.Width();
    const int height = fit.Height == down ? deviceHeight : core.Height();
    const int left = Centred(deviceWidth, width, screen);
    const int top = Centred(deviceHeight, height, screen);
    fit.Canvas = {left, top, left + width, top + height};
    return fit;
}
