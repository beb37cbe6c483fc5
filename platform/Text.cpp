#include "platform/Text.h"

namespace {

// Half the value, rounded down.
int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}  // namespace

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
