#pragma once

// Helpers for comparing images pixel by pixel.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "Printers.h"
#include "platform/Graphics.h"

inline TColor PixelOf(const TBitmap& bitmap, int x, int y) {
    const auto color = bitmap.Canvas().Pixels(x, y);
    EXPECT_TRUE(color) << "no pixel at " << x << ", " << y;
    return color.value_or(TColor{});
}

// Whether the region of `image` at (x, y) equals all of `tile`.
inline bool RegionEquals(const TBitmap& image, int x, int y, const TBitmap& tile) {
    for (int ty = 0; ty < tile.Height(); ++ty) {
        for (int tx = 0; tx < tile.Width(); ++tx) {
            if (image.Canvas().Pixels(x + tx, y + ty) != tile.Canvas().Pixels(tx, ty)) {
                return false;
            }
        }
    }
    return true;
}

// A copy of every pixel, to compare before and after an operation.
inline std::vector<TColor> Snapshot(const TBitmap& image) {
    std::vector<TColor> pixels;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pixels.push_back(PixelOf(image, x, y));
        }
    }
    return pixels;
}

using ColorTuple = std::tuple<int, int, int>;

inline ColorTuple ColorKey(TColor c) {
    return {c.Red, c.Green, c.Blue};
}

inline std::set<ColorTuple> ColorsOf(const TBitmap& image) {
    std::set<ColorTuple> colors;
    for (const TColor c : Snapshot(image)) {
        colors.insert(ColorKey(c));
    }
    return colors;
}

inline std::unique_ptr<TBitmap> FilledBitmap(int width, int height, TColor color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Canvas().Brush.Color = color;
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    return bitmap;
}
