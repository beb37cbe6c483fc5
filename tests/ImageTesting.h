#pragma once

// Helpers for comparing images pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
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

// Writes the image as a 24-bit BMP file, for looking at by eye.
inline void SaveBmp(const TBitmap& image, const std::string& path) {
    const int stride = (image.Width() * 3 + 3) / 4 * 4;
    const std::uint32_t dataOffset = 14 + 40;
    std::string bytes = "BM";
    const auto append = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    append(dataOffset + stride * image.Height(), 4);
    append(0, 4);
    append(dataOffset, 4);
    append(40, 4);
    append(image.Width(), 4);
    append(image.Height(), 4);
    append(1, 2);   // planes
    append(24, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i) {
        append(0, 4);  // no compression, and sizes and palettes left to the reader
    }
    for (int y = image.Height() - 1; y >= 0; --y) {
        const std::size_t rowStart = bytes.size();
        for (int x = 0; x < image.Width(); ++x) {
            const TColor c = PixelOf(image, x, y);
            bytes +=
                {static_cast<char>(c.Blue), static_cast<char>(c.Green), static_cast<char>(c.Red)};
        }
        bytes.resize(rowStart + stride, '\0');
    }
    std::ofstream(path, std::ios::binary) << bytes;
}
