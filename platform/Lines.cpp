// Exact lines: each pixel a line covers is decided in whole numbers, wide enough that no
// coordinate of any image can overflow them.

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/Surface.h"

namespace drawing {

namespace {

// Unsigned 128-bit numbers, enough to compare the squared distances of a line's pixels
// exactly.
struct Wide {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    friend auto operator<=>(const Wide&, const Wide&) = default;
};

Wide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask = 0xFFFF'FFFF;
    const std::uint64_t lowLow = (a & mask) * (b & mask);
    const std::uint64_t lowHigh = (a & mask) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & mask);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & mask) + (highLow & mask);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & mask)};
}

Wide operator+(const Wide& a, const Wide& b) {
    const std::uint64_t low = a.Low + b.Low;
    return {a.High + b.High + (low < a.Low ? 1 : 0), low};
}

std::uint64_t Magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The nearest whole number to n / d, halves rounded up.
std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const std::int64_t numerator = 2 * n + d;
    const std::int64_t denominator = 2 * d;
    const std::int64_t quotient = numerator / denominator;
    return quotient - (numerator % denominator < 0 ? 1 : 0);
}

// The ends of a line, in device pixels.
struct Segment {
    std::int64_t X0 = 0;
    std::int64_t Y0 = 0;
    std::int64_t X1 = 0;
    std::int64_t Y1 = 0;
};

// Ends further than this from the axes, far beyond any image, are first pulled in along the
// line, so that every product the pixel test forms fits in 64 bits.
constexpr double FarLimit = 1 << 29;

// The part of the line from (x0, y0) to (x1, y1) within FarLimit, or nothing.
std::optional<Segment> PulledIn(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double enter = 0;
    double leave = 1;
    // Keeps the part of the line where p * t <= q.
    const auto keep = [&](double p, double q) {
        if (p == 0) {
            return q >= 0;
        }
        const double t = q / p;
        if (p < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        return enter <= leave;
    };
    if (!keep(-dx, x0 + FarLimit) || !keep(dx, FarLimit - x0) || !keep(-dy, y0 + FarLimit) ||
        !keep(dy, FarLimit - y0)) {
        return std::nullopt;
    }
    return Segment{std::llround(x0 + enter * dx), std::llround(y0 + enter * dy),
                   std::llround(x0 + leave * dx), std::llround(y0 + leave * dy)};
}

// A line wider than one pixel covers exactly the pixels whose centre lies within half the
// pen's width of the segment between the centres of the end pixels, which gives it round
// ends. Pixel centres and end centres are both offset by half a pixel, so the test works on
// the pixels' own coordinates; squared and scaled by four it needs no root and no fraction.
class ThickLine {
  public:
    ThickLine(const Segment& s, int width)
        : s_(s),
          dx_(s.X1 - s.X0),
          dy_(s.Y1 - s.Y0),
          lengthSquared_(static_cast<std::uint64_t>(dx_ * dx_ + dy_ * dy_)),
          widthSquared_(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(width)) {}

    bool Covers(std::int64_t x, std::int64_t y) const {
        const std::int64_t vx = x - s_.X0;
        const std::int64_t vy = y - s_.Y0;
        const std::int64_t along = vx * dx_ + vy * dy_;
        if (along <= 0) {
            return NearEnd(vx, vy);
        }
        if (static_cast<std::uint64_t>(along) >= lengthSquared_) {
            return NearEnd(x - s_.X1, y - s_.Y1);
        }
        // The distance is |across| / length; it is at most width / 2 when
        // (2 |across|)^2 <= width^2 length^2.
        const std::uint64_t across = 2 * Magnitude(vx * dy_ - vy * dx_);
        return Multiply(across, across) <= Multiply(widthSquared_, lengthSquared_);
    }

    // The pixel of row y nearest the segment: covered whenever any pixel of the row is.
    std::int64_t SeedOf(std::int64_t y) const {
        const bool downwards = s_.Y0 <= s_.Y1;
        if (y <= std::min(s_.Y0, s_.Y1)) {
            return downwards ? s_.X0 : s_.X1;
        }
        if (y >= std::max(s_.Y0, s_.Y1)) {
            return downwards ? s_.X1 : s_.X0;
        }
        // The row crosses the segment, within half a pixel of this pixel's centre.
        return s_.X0 + RoundedQuotient((y - s_.Y0) * dx_, dy_);
    }

    // The covered pixels of a row are one run, the shape being convex. From a covered
    // pixel, this is the last covered one on the way to `limit`.
    std::int64_t RunEnd(std::int64_t from, std::int64_t limit, std::int64_t y) const {
        if (Covers(limit, y)) {
            return limit;
        }
        std::int64_t covered = from;
        std::int64_t uncovered = limit;
        while (Magnitude(uncovered - covered) > 1) {
            const std::int64_t middle = covered + (uncovered - covered) / 2;
            (Covers(middle, y) ? covered : uncovered) = middle;
        }
        return covered;
    }

  private:
    bool NearEnd(std::int64_t vx, std::int64_t vy) const {
        const std::uint64_t x = 2 * Magnitude(vx);
        const std::uint64_t y = 2 * Magnitude(vy);
        return Multiply(x, x) + Multiply(y, y) <= Wide{0, widthSquared_};
    }

    Segment s_;
    std::int64_t dx_;
    std::int64_t dy_;
    std::uint64_t lengthSquared_;
    std::uint64_t widthSquared_;
};

TRect DrawThickLine(const Surface& surface, const Segment& s, int width, std::uint32_t color) {
    const ThickLine line(s, width);
    const std::int64_t reach = width / 2 + 1;
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const std::int64_t top = std::max<std::int64_t>(clip.Top, std::min(s.Y0, s.Y1) - reach);
        const std::int64_t bottom =
            std::min<std::int64_t>(clip.Bottom, std::max(s.Y0, s.Y1) + reach + 1);
        for (std::int64_t y = top; y < bottom; ++y) {
            const std::int64_t seed = line.SeedOf(y);
            if (!line.Covers(seed, y)) {
                continue;
            }
            const std::int64_t first = std::max<std::int64_t>(
                line.RunEnd(seed, std::min<std::int64_t>(seed, clip.Left), y), clip.Left);
            const std::int64_t last = std::min<std::int64_t>(
                line.RunEnd(seed, std::max<std::int64_t>(seed, clip.Right - 1), y), clip.Right - 1);
            if (first > last) {
                continue;
            }
            const TRect run{static_cast<int>(first), static_cast<int>(y),
                            static_cast<int>(last) + 1, static_cast<int>(y) + 1};
            std::fill_n(surface.Pixels.Row(run.Top) + run.Left, run.Width(), color);
            changed = Union(changed, run);
        }
    });
    return changed;
}

// A line one pixel wide: each pixel along its longer axis, from end to end, and in each the
// one pixel across that lies nearest the line, halves going to the greater coordinate.
TRect DrawThinLine(const Surface& surface, const Segment& s, std::uint32_t color) {
    const std::int64_t dx = s.X1 - s.X0;
    const std::int64_t dy = s.Y1 - s.Y0;
    const bool acrossIsLonger = Magnitude(dx) >= Magnitude(dy);
    // The line in coordinates along and across its longer axis.
    const std::int64_t along0 = acrossIsLonger ? s.X0 : s.Y0;
    const std::int64_t across0 = acrossIsLonger ? s.Y0 : s.X0;
    const std::int64_t alongLength = acrossIsLonger ? dx : dy;
    const std::int64_t acrossLength = acrossIsLonger ? dy : dx;
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const std::int64_t alongFirst = std::max<std::int64_t>(
            std::min(along0, along0 + alongLength), acrossIsLonger ? clip.Left : clip.Top);
        const std::int64_t alongLast =
            std::min<std::int64_t>(std::max(along0, along0 + alongLength),
                                   (acrossIsLonger ? clip.Right : clip.Bottom) - std::int64_t{1});
        for (std::int64_t along = alongFirst; along <= alongLast; ++along) {
            const std::int64_t across =
                alongLength == 0
                    ? across0
                    : across0 + RoundedQuotient((along - along0) * acrossLength, alongLength);
            const std::int64_t x = acrossIsLonger ? along : across;
            const std::int64_t y = acrossIsLonger ? across : along;
            if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) {
                continue;
            }
            const TRect pixel{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1,
                              static_cast<int>(y) + 1};
            surface.Pixels.Row(pixel.Top)[pixel.Left] = color;
            changed = Union(changed, pixel);
        }
    });
    return changed;
}

}  // namespace

TRect DrawLine(const Surface& surface, std::pair<double, double> from, std::pair<double, double> to,
               int width, std::uint32_t color) {
    const auto segment = PulledIn(from.first, from.second, to.first, to.second);
    if (!segment) {
        return {};
    }
    return width <= 1 ? DrawThinLine(surface, *segment, color)
                      : DrawThickLine(surface, *segment, width, color);
}

}  // namespace drawing
