#pragma once

// What a control shows on screen, read from its window's screen without painting it again,
// and the picture a whole repaint would give it; what the whole window shows on screen, and
// the picture it would show painted whole from scratch.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HeadlessBackend.h"
#include "ImageTesting.h"
#include "ReferencePictures.h"
#include "platform/Forms.h"
#include "platform/Stretch.h"

// What the window's screen shows: every rectangle the window has presented.
inline const TPixels& ScreenOf(const TForm& form) {
    return HeadlessWindowOf(form).Screen();
}

// The control's device pixels within its window's screen.
inline TRect ShownBounds(const TControl& control) {
    const TForm* form = control.OwnerForm();
    const TRect bounds = control.DeviceBounds();
    const TPixels& pixels = ScreenOf(*form);
    return {std::clamp(bounds.Left, 0, pixels.Width), std::clamp(bounds.Top, 0, pixels.Height),
            std::clamp(bounds.Right, 0, pixels.Width), std::clamp(bounds.Bottom, 0, pixels.Height)};
}

// A copy of the pixels the window shows in the rectangle. The rows are appended whole rather
// than copied over a block filled first: the tests crop whole views at full HD and three
// times the scale, which an unoptimised build fills a pixel at a time.
inline TPixels Crop(const TPixels& pixels, const TRect& rect) {
    TPixels part;
    part.Width = rect.Width();
    part.Height = rect.Height();
    part.Data.reserve(static_cast<std::size_t>(part.Width) * static_cast<std::size_t>(part.Height));
    for (int y = 0; y < rect.Height(); ++y) {
        const std::uint32_t* row = pixels.Row(rect.Top + y) + rect.Left;
        part.Data.insert(part.Data.end(), row, row + rect.Width());
    }
    return part;
}

// A copy of the control's device pixels as its window shows them now.
inline TPixels ShownPixels(const TControl& control) {
    return Crop(ScreenOf(*control.OwnerForm()), ShownBounds(control));
}

// Paints the control's device pixels again, every control over them, as the window does
// when the window system asks it to.
inline void RepaintWhole(TControl& control) {
    const TRect bounds = ShownBounds(control);
    control.OwnerForm()->Repaint({&bounds, 1});
}

// The control painted whole on its own, into pixels of its own, as a screenshot of it
// alone would show it.
inline TPixels PaintedAlone(TControl& control) {
    const TRect bounds = control.DeviceBounds();
    TPixels pixels;
    pixels.Reset(bounds.Width(), bounds.Height(), 0);
    const TRect whole{0, 0, bounds.Width(), bounds.Height()};
    control.Paint({.Pixels = pixels.View(),
                   .Origin = {0, 0},
                   .Bounds = whole,
                   .Parts = {whole},
                   .Grid = control.OwnerForm()->DeviceGrid(),
                   .ClientRect = control.ClientRect(),
                   .WindowOrigin = control.WindowOrigin()});
    return pixels;
}

// The image stretched whole over the control's device pixels, as a whole repaint paints it,
// into a bitmap kept from one comparison to the next.
inline void StretchWhole(const TBitmap& image, const TControl& control, TBitmap& into) {
    const TRect device = control.DeviceBounds();
    into.SetWidth(device.Width());
    into.SetHeight(device.Height());
    into.Canvas().StretchDraw({0, 0, device.Width(), device.Height()}, image);
}

// Empty when the pixels of `shown` from `at` on equal `expected`; otherwise how many differ,
// and the first of them.
inline std::string PixelDifference(const TPixels& shown, TPoint at, const TPixels& expected) {
    if (at.X < 0 || at.Y < 0 || at.X + expected.Width > shown.Width ||
        at.Y + expected.Height > shown.Height) {
        return "the expected picture reaches beyond the shown one";
    }
    long count = 0;
    TPoint first;
    for (int y = 0; y < expected.Height; ++y) {
        const std::uint32_t* pixels = shown.Row(at.Y + y) + at.X;
        const std::uint32_t* row = expected.Row(y);
        if (std::equal(row, row + expected.Width, pixels)) {
            continue;
        }
        for (int x = 0; x < expected.Width; ++x) {
            if (pixels[x] != row[x] && count++ == 0) {
                first = {x, y};
            }
        }
    }
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + " pixels differ, first at " + std::to_string(first.X) + ", " +
           std::to_string(first.Y);
}

// Empty when the control's pixels in its window equal `expected`; otherwise what differs.
inline std::string ShownDifference(const TControl& control, const TBitmap& expected) {
    const TRect bounds = control.DeviceBounds();
    return PixelDifference(ScreenOf(*control.OwnerForm()), {bounds.Left, bounds.Top},
                           expected.Pixels());
}

namespace screen_detail {

inline void PaintFromScratch(TControl& control, TPixels& pixels, const TRect& clip,
                             const TDeviceGrid& grid) {
    if (!control.Visible()) {
        return;
    }
    const TRect device = control.DeviceBounds(grid);
    const TRect bounds = Intersection(device, clip);
    if (bounds.Width() <= 0) {
        return;
    }
    control.Paint({.Pixels = pixels.View(),
                   .Origin = {device.Left, device.Top},
                   .Bounds = bounds,
                   .Parts = {bounds},
                   .Grid = grid,
                   .ClientRect = control.ClientRect(),
                   .WindowOrigin = control.WindowOrigin()});
    if (const auto* holder = dynamic_cast<const TWinControl*>(&control)) {
        for (const auto& child : holder->Controls()) {
            PaintFromScratch(*child, pixels, bounds, grid);
        }
    }
}

}  // namespace screen_detail

// The window painted whole into pixels of its own, in the plainest way: the window, then
// every visible control over its parent and within it, each over those made before it.
// However the window repaints less than that, its screen must come to the same picture.
inline TPixels PaintedFromScratch(TForm& form) {
    const TDeviceGrid grid = form.DeviceGrid();
    const TRect whole{0, 0, grid.DeviceExtent.X, grid.DeviceExtent.Y};
    TPixels pixels;
    pixels.Reset(whole.Width(), whole.Height(), HeadlessWindow::NeverPresented);
    screen_detail::PaintFromScratch(form, pixels, whole, grid);
    return pixels;
}

// Empty when the window's screen shows what painting it whole from scratch gives; otherwise
// what differs, with pictures of both named after the running test and the words given.
inline std::string ScreenDifferenceFromScratch(TForm& form, const std::string& words = "") {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    if (!words.empty()) {
        name += "." + words;
    }
    return PictureDifference(ScreenOf(form), PaintedFromScratch(form),
                             PictureName(name, form.PixelRatio()));
}
