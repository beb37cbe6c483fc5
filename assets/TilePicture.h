#pragma once

// The tile picture: three board cells side by side (the empty cell, player 1's disc and
// player 2's disc), 290 × 98 pixels, which the game cuts into tiles every 96 pixels. The same
// drawing comes at whole multiples of that resolution for screens with more device pixels
// than logical ones: at scale s, pixel (x, y) covers what pixel (x / s, y / s) covers at
// scale 1, s times smaller, and every length of the design is s times as many pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/CellDesign.h"

namespace assets {

inline constexpr int TilePictureWidth = 290;
inline constexpr int TilePictureHeight = 98;

// Pixels row after row from the top.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;

    Rgb& At(int x, int y) { return Pixels[Index(x, y)]; }
    const Rgb& At(int x, int y) const { return Pixels[Index(x, y)]; }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
               static_cast<std::size_t>(x);
    }
};

// The picture drawn `scale` times finer (1 or more), as the bytes of a 24-bit BMP file, the
// form the program carries it in at scale 1.
std::vector<std::uint8_t> TilePictureBmp(int scale);
// Only the columns from `left` on, `width` of them, counted in pixels of the picture at that
// scale: the same pixels as in the whole picture, for a part of it that is wanted alone.
Picture TilePictureColumns(int scale, int left, int width);

}  // namespace assets
