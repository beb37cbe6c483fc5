#pragma once

// Where a canvas's drawing lands and the drawing every canvas shares: fills, stretched copies
// and lines of device pixels within the rectangles a surface may change. Only the canvas and
// its drawing use this; the controls draw through TCanvas.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Stretch.h"

namespace drawing {

// Coordinates far outside the target are pulled in to just beyond its edge, so that no
// arithmetic on them can overflow and nothing they address becomes visible.
inline int ClampAround(int value, int limit) {
    return std::clamp(value, -1, limit + 1);
}

inline bool IsEmpty(const TRect& r) {
    return r.Width() <= 0 || r.Height() <= 0;
}

// Whether the rectangle holds pixels, and few enough that its width and height fit in int.
inline bool HasSize(const TRect& r) {
    const std::int64_t width = std::int64_t{r.Right} - r.Left;
    const std::int64_t height = std::int64_t{r.Bottom} - r.Top;
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline TRect Union(const TRect& a, const TRect& b) {
    if (IsEmpty(a)) {
        return IsEmpty(b) ? TRect{} : b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// Where a canvas's drawing lands: device pixels, and the rectangles of them it may change.
// A bitmap's canvas draws on all of its own pixels, one to one. A control's canvas draws on
// the parts of its window being painted, where the paint target puts the control's pixels.
struct Surface {
    TPixelView Pixels;
    const std::vector<TRect>* Parts = nullptr;
    const TPaintTarget* Target = nullptr;

    template <typename Clip>
    void ForEachClip(Clip&& clip) const {
        if (!Pixels.Data) {
            return;
        }
        if (Parts) {
            for (const TRect& part : *Parts) {
                clip(part);
            }
        } else if (Pixels.Width > 0 && Pixels.Height > 0) {
            clip(TRect{0, 0, Pixels.Width, Pixels.Height});
        }
    }

    TRect ToDevice(const TRect& r) const { return Target ? Target->ToDevice(r) : r; }

    // The device pixel a canvas pixel begins at, as a whole number.
    std::pair<double, double> ToDevice(TPoint p) const {
        const TPoint device = Target ? Target->ToDevice(p) : p;
        return {device.X, device.Y};
    }

    int PenToDevice(int width) const {
        return Target ? static_cast<int>(std::lround(std::max(1, width) * Target->Grid.Ratio))
                      : width;
    }
};

// The surface a canvas draws on: its bitmap's pixels, or the window's while it paints.
Surface SurfaceOf(TPixels* pixels, const std::optional<TPaintTarget>& target);

// Fills a rectangle of device pixels; returns the part it changed.
TRect Fill(const Surface& surface, const TRect& rect, std::uint32_t color);

// Copies the `from` rectangle of `source` onto the `to` rectangle of device pixels. Each
// target pixel shows the source pixel TStretchAxis gives for its distance from the left and
// top of `to`, so that any part of the copy has the pixels the whole copy would. Target
// pixels whose source pixel lies outside the source keep their colour. Returns the part it
// changed.
TRect Stretch(const Surface& surface, const TRect& to, const TPixels& source, const TRect& from);

// A line from one device pixel to another, `width` device pixels wide; returns the part it
// changed.
TRect DrawLine(const Surface& surface, std::pair<double, double> from, std::pair<double, double> to,
               int width, std::uint32_t color);

}  // namespace drawing
