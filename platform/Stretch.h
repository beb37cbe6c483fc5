#pragma once

// Nearest-neighbour stretching of one axis: which source pixel each target pixel shows,
// worked out for every pixel on its own, so that any part of a stretched copy has the
// same pixels as the whole.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/Graphics.h"

class TStretchAxis {
  public:
    // `target` pixels show `source` pixels; both at least 1.
    TStretchAxis(int source, int target)
        : source_(source),
          target_(target),
          step_((std::int64_t{source} << FractionBits) / target),
          start_((step_ + 1) / 2 - 1) {}

    // The source pixel shown by target pixel t, for 0 <= t < target. The step from one
    // target pixel to the next is source / target in fixed point with 16 fraction bits,
    // rounded down, and the first target pixel samples half a step into the source. The
    // views have always been drawn with this rule, so it keeps every pixel players knew.
    int SourceOf(int t) const {
        const std::int64_t at = (start_ + t * step_) >> FractionBits;
        return static_cast<int>(std::clamp<std::int64_t>(at, 0, source_ - 1));
    }

    // The target pixels [first, last) that show any of the source pixels [from, to).
    std::pair<int, int> TargetsOf(int from, int to) const {
        return {FirstShowingAtLeast(from), FirstShowingAtLeast(to)};
    }

  private:
    static constexpr int FractionBits = 16;

    // The source pixel grows with the target pixel, so a binary search finds the edge.
    int FirstShowingAtLeast(int source) const {
        int low = 0;
        int high = target_;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (SourceOf(middle) < source) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    std::int64_t source_;
    int target_;
    std::int64_t step_;
    std::int64_t start_;
};

// A rectangle of logical pixels in the device pixels of a screen that shows `ratio` of
// them per logical pixel, each edge on the nearest device edge (TDeviceGrid).
inline TRect ToDevicePixels(const TRect& r, double ratio) {
    return TDeviceGrid{ratio, {}, {}}.Of(r);
}

// The logical pixels that cover a rectangle of device pixels, rounded outward.
inline TRect ToLogicalPixels(const TRect& r, double ratio) {
    const auto down = [ratio](int v) { return static_cast<int>(std::floor(v / ratio)); };
    const auto up = [ratio](int v) { return static_cast<int>(std::ceil(v / ratio)); };
    return {down(r.Left), down(r.Top), up(r.Right), up(r.Bottom)};
}

constexpr TRect Intersection(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    return r.Width() > 0 && r.Height() > 0 ? r : TRect{};
}
