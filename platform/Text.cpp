#include "platform/Text.h"

#include <algorithm>
#include <cstdint>

#include "platform/Stretch.h"

namespace {

// x / 255 rounded to the nearest, for x from 0 to 255 * 255.
std::uint32_t Over255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

std::uint32_t Blend(std::uint32_t beneath, TColor color, std::uint32_t coverage) {
    const std::uint32_t rest = 255 - coverage;
    const auto channel = [&](std::uint32_t over, int shift) {
        const std::uint32_t under = beneath >> shift & 0xFF;
        return Over255(over * coverage + under * rest) << shift;
    };
    return OpaquePixel | channel(color.Red, 16) | channel(color.Green, 8) | channel(color.Blue, 0);
}

// Half the value, rounded down.
int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}  // namespace

void BlendText(TPixelView pixels, const TRect& clip, const TTextMask& mask, TPoint at,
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
        const std::uint8_t* coverage =
            mask.Coverage.data() + std::size_t(y - at.Y) * mask.Width - at.X;
        for (int x = area.Left; x < area.Right; ++x) {
            const std::uint32_t c = coverage[x];
            if (c == 255) {
                out[x] = solid;
            } else if (c != 0) {
                out[x] = Blend(out[x], color, c);
            }
        }
    }
}

TPoint PlaceText(const TTextMask& mask, const TRect& box, TTextAlign align) {
    TPoint layout{box.Left, box.Top};
    if (align == TTextAlign::Centre) {
        layout.X += FloorHalf(box.Width() - mask.Advance);
        layout.Y += FloorHalf(box.Height() - mask.LineHeight);
    }
    return {layout.X - mask.Origin.X, layout.Y - mask.Origin.Y};
}

std::shared_ptr<const TTextMask> TTextMasks::Of(TBackend& backend, const TFont& font, double ratio,
                                                const std::string& text) {
    Key key{font.Name, font.Height, font.Bold, ratio, text};
    if (const auto found = masks_.find(key); found != masks_.end()) {
        return found->second;
    }
    if (masks_.size() >= Kept) {
        masks_.clear();
    }
    auto mask = std::make_shared<const TTextMask>(backend.RasteriseText(font, ratio, text));
    masks_.emplace(std::move(key), mask);
    return mask;
}
