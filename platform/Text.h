#pragma once

// Text in the window's pixels: the backend rasterises a text into its coverage once, and the
// core colours it and blends it into the frame here, the same on every system.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/Backend.h"
#include "platform/Stretch.h"

enum class TTextAlign { TopLeft, Centre };

namespace text_detail {

// x / 255 rounded to the nearest, for x from 0 to 255 * 255.
constexpr std::uint32_t Over255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

constexpr std::uint32_t Blend(std::uint32_t beneath, TColor color, std::uint32_t coverage) {
    const std::uint32_t rest = 255 - coverage;
    const auto channel = [&](std::uint32_t over, int shift) {
        const std::uint32_t under = beneath >> shift & 0xFF;
        return Over255(over * coverage + under * rest) << shift;
    };
    return OpaquePixel | channel(color.Red, 16) | channel(color.Green, 8) | channel(color.Blue, 0);
}

}  // namespace text_detail

// Blends the text's colour into the pixels by the mask's coverage, with the mask's top-left
// pixel at `at`, changing only pixels within `clip` and the view. Each channel becomes
// (colour * coverage + beneath * (255 - coverage)) / 255, rounded to the nearest, so no
// coverage keeps a pixel and full coverage gives the colour exactly; every pixel stays opaque.
// It can be evaluated as a constant, where every step of its arithmetic on the mask and the
// pixels is held to the bounds of their arrays.
constexpr void BlendText(TPixelView pixels, const TRect& clip, const TTextMask& mask, TPoint at,
                         TColor color) {
    const TRect placed{at.X, at.Y, at.X + mask.Width, at.Y + mask.Height};
    const TRect area =
        Intersection(Intersection(clip, placed), {0, 0, pixels.Width, pixels.Height});
    if (area.Width() <= 0 || mask.Coverage.size() < std::size_t(mask.Width) * mask.Height) {
        return;
    }
    const std::uint32_t solid = PackColor(color);
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint32_t* out = pixels.Row(y);
        // The mask's row is indexed from its own start: a pointer to where the frame's column 0
        // falls in that row would lie before the mask's first byte whenever the text stands
        // right of the frame's left edge.
        const std::size_t row = std::size_t(y - at.Y) * std::size_t(mask.Width);
        for (int x = area.Left; x < area.Right; ++x) {
            const std::uint32_t c = mask.Coverage[row + std::size_t(x - at.X)];
            if (c == 255) {
                out[x] = solid;
            } else if (c != 0) {
                out[x] = text_detail::Blend(out[x], color, c);
            }
        }
    }
}

// Where the mask's top-left pixel goes for the text to stand in `box` (device pixels): its
// layout box at the box's top-left corner, or centred in it, halves rounded up and left.
TPoint PlaceText(const TTextMask& mask, const TRect& box, TTextAlign align);

// The masks of the texts painted lately, so that a repaint asks the backend only for texts it
// has not rasterised yet. A mask handed out is shared: it stays whole however many texts are
// asked for after it, though the record may have let it go.
class TTextMasks {
  public:
    std::shared_ptr<const TTextMask> Of(TBackend& backend, const TFont& font, double ratio,
                                        const std::string& text);

  private:
    // More texts than this, as after many ratios or games, start the record afresh.
    static constexpr std::size_t Kept = 64;

    using Key = std::tuple<std::string, int, bool, double, std::string>;
    std::map<Key, std::shared_ptr<const TTextMask>> masks_;
};
