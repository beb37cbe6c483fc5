// What a bitmap has had drawn on it, rectangle by rectangle, so that the views showing it
// repaint only what changed since they last looked.

#include <algorithm>

#include "platform/Graphics.h"

void TDrawnRects::Add(const TRect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    ++generation_;
    rects_.push_back(rect);
    if (rects_.size() > Kept) {
        rects_.pop_front();
        ++knownAfter_;
    }
}

void TDrawnRects::AddWhole() {
    ++generation_;
    knownAfter_ = generation_;
    rects_.clear();
}

std::optional<std::vector<TRect>> TDrawnRects::Since(std::uint64_t generation) const {
    if (generation < knownAfter_) {
        return std::nullopt;
    }
    const auto newer = static_cast<std::ptrdiff_t>(generation_ - std::min(generation, generation_));
    return std::vector<TRect>(rects_.end() - newer, rects_.end());
}
