#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/Stretch.h"

namespace {

// Coordinates far outside the target are pulled in to just beyond its edge, so that no
// arithmetic on them can overflow and nothing they address becomes visible.
int ClampAround(int value, int limit) {
    return std::clamp(value, -1, limit + 1);
}

bool IsEmpty(const TRect& r) {
    return r.Width() <= 0 || r.Height() <= 0;
}

// Whether the rectangle holds pixels, and few enough that its width and height fit in int.
bool HasSize(const TRect& r) {
    const std::int64_t width = std::int64_t{r.Right} - r.Left;
    const std::int64_t height = std::int64_t{r.Bottom} - r.Top;
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX;
}

// The smallest rectangle holding both; an empty one adds nothing.
TRect Union(const TRect& a, const TRect& b) {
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
// the parts of its window being painted, `Ratio` device pixels to each of its own, counted
// from `Origin`.
struct Surface {
    TPixelView Pixels;
    const std::vector<TRect>* Parts = nullptr;
    TPoint Origin;
    double Ratio = 1;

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

    TRect ToDevice(const TRect& r) const {
        if (!Parts) {
            return r;
        }
        const TRect device = ToDevicePixels(r, Ratio);
        return {device.Left + Origin.X, device.Top + Origin.Y, device.Right + Origin.X,
                device.Bottom + Origin.Y};
    }

    // The device pixel a canvas pixel begins at, as a whole number.
    std::pair<double, double> ToDevice(TPoint p) const {
        if (!Parts) {
            return {p.X, p.Y};
        }
        return {Origin.X + std::round(p.X * Ratio), Origin.Y + std::round(p.Y * Ratio)};
    }

    int PenToDevice(int width) const {
        return Parts ? static_cast<int>(std::lround(std::max(1, width) * Ratio)) : width;
    }
};

Surface SurfaceOf(TPixels* pixels, const std::optional<TPaintTarget>& target) {
    if (target) {
        return {target->Pixels, &target->Parts, target->Origin, target->Ratio};
    }
    Surface surface;
    if (pixels) {
        surface.Pixels = pixels->View();
    }
    return surface;
}

// Fills a rectangle of device pixels; returns the part it changed.
TRect Fill(const Surface& surface, const TRect& rect, std::uint32_t color) {
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const TRect area = Intersection(rect, clip);
        for (int y = area.Top; y < area.Bottom; ++y) {
            std::fill_n(surface.Pixels.Row(y) + area.Left, area.Width(), color);
        }
        changed = Union(changed, area);
    });
    return changed;
}

// Copies the `from` rectangle of `source` onto the `to` rectangle of device pixels. Each
// target pixel shows the source pixel TStretchAxis gives for its distance from the left and
// top of `to`, so that any part of the copy has the pixels the whole copy would. Target
// pixels whose source pixel lies outside the source keep their colour. Returns the part it
// changed.
TRect Stretch(const Surface& surface, const TRect& to, const TPixels& source, const TRect& from) {
    if (!HasSize(to) || !HasSize(from)) {
        return {};
    }
    const TStretchAxis across(from.Width(), to.Width());
    const TStretchAxis down(from.Height(), to.Height());
    // The source pixels of `from` that lie within the source, counted from its corner.
    const auto within = [](int start, int size, int extent) {
        return std::pair{
            static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{start}, 0, size)),
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{extent} - start, 0, size))};
    };
    const auto [firstColumn, endColumn] = within(from.Left, from.Width(), source.Width);
    const auto [firstRow, endRow] = within(from.Top, from.Height(), source.Height);
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return {};
    }
    const auto [left, right] = across.TargetsOf(firstColumn, endColumn);
    const auto [top, bottom] = down.TargetsOf(firstRow, endRow);
    const TRect shown{to.Left + left, to.Top + top, to.Left + right, to.Top + bottom};
    const bool sameWidth = from.Width() == to.Width();

    std::vector<int> columns;  // the source column of each target column of an area
    TRect changed;
    surface.ForEachClip([&](const TRect& clip) {
        const TRect area = Intersection(shown, clip);
        if (IsEmpty(area)) {
            return;
        }
        const auto width = static_cast<std::size_t>(area.Width());
        if (!sameWidth) {
            columns.resize(width);
            for (std::size_t i = 0; i < width; ++i) {
                columns[i] = from.Left + across.SourceOf(area.Left + static_cast<int>(i) - to.Left);
            }
        }
        int previousRow = -1;
        const std::uint32_t* previous = nullptr;
        for (int y = area.Top; y < area.Bottom; ++y) {
            std::uint32_t* out = surface.Pixels.Row(y) + area.Left;
            const int sourceRow = from.Top + down.SourceOf(y - to.Top);
            if (sourceRow == previousRow) {
                std::memcpy(out, previous, width * sizeof(std::uint32_t));
            } else if (sameWidth) {
                // The source may be the target itself.
                std::memmove(out, source.Row(sourceRow) + from.Left + (area.Left - to.Left),
                             width * sizeof(std::uint32_t));
            } else {
                const std::uint32_t* in = source.Row(sourceRow);
                const int* column = columns.data();
                for (std::size_t i = 0; i < width; ++i) {
                    out[i] = in[column[i]];
                }
            }
            previousRow = sourceRow;
            previous = out;
        }
        changed = Union(changed, area);
    });
    return changed;
}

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

TRect DrawLine(const Surface& surface, std::pair<double, double> from, std::pair<double, double> to,
               int width, std::uint32_t color) {
    const auto segment = PulledIn(from.first, from.second, to.first, to.second);
    if (!segment) {
        return {};
    }
    return width <= 1 ? DrawThinLine(surface, *segment, color)
                      : DrawThickLine(surface, *segment, width, color);
}

// Reads a little-endian field of a BMP file's headers.
std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// The BMP file header, and the BITMAPINFOHEADER that the later versions of the info header
// begin with.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t Uncompressed = 0;  // BI_RGB

// The picture of an uncompressed 24- or 32-bit BMP file, or nothing. Every size the headers
// state is checked against the bytes there are before any pixel is read.
std::optional<TPixels> ReadBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < FileHeaderSize + InfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint64_t dataOffset = Field(bytes, 10, 4);
    const std::uint64_t infoSize = Field(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(Field(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(Field(bytes, 22, 4));
    const std::uint32_t planes = Field(bytes, 26, 2);
    const std::uint32_t bitsPerPixel = Field(bytes, 28, 2);
    const std::uint32_t compression = Field(bytes, 30, 4);
    if (infoSize < InfoHeaderSize || infoSize > bytes.size() - FileHeaderSize ||
        dataOffset < FileHeaderSize + infoSize || dataOffset > bytes.size() || planes != 1 ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || compression != Uncompressed || width <= 0 ||
        height == 0) {
        return std::nullopt;
    }
    // A positive height stores the bottom row first.
    const bool bottomUp = height > 0;
    const std::uint64_t rows = Magnitude(height);
    const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    if (rows > INT_MAX || rows > (bytes.size() - dataOffset) / stride) {
        return std::nullopt;
    }
    TPixels pixels;
    pixels.Width = width;
    pixels.Height = static_cast<int>(rows);
    pixels.Data.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < pixels.Height; ++y) {
        const std::uint64_t stored = bottomUp ? rows - 1 - static_cast<std::uint64_t>(y) : y;
        const std::uint8_t* in = bytes.data() + dataOffset + stored * stride;
        std::uint32_t* out = pixels.Row(y);
        for (int x = 0; x < width; ++x, in += bytesPerPixel) {
            out[x] = PackColor({in[2], in[1], in[0]});
        }
    }
    return pixels;
}

std::map<std::string, std::vector<std::uint8_t>, std::less<>>& BuiltInPictures() {
    static std::map<std::string, std::vector<std::uint8_t>, std::less<>> pictures;
    return pictures;
}

}  // namespace

void TPixels::Reset(int width, int height, std::uint32_t fill) {
    Width = std::max(0, width);
    Height = std::max(0, height);
    Data.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), fill);
}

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

void TCanvas::NoteDrawn(const TRect& changed) {
    if (target_) {
        paintedOther_ = true;
    } else if (drawn_) {
        drawn_->Add(changed);
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const TRect clip = ClipRect();
    x1 = ClampAround(x1, clip.Right);
    x2 = ClampAround(x2, clip.Right);
    y1 = ClampAround(y1, clip.Bottom);
    y2 = ClampAround(y2, clip.Bottom);
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    const int band = std::max(1, Pen.Width);
    const TRect changed = Fill(surface, surface.ToDevice({x1, y1, x2, y2}), PackColor(Pen.Color));
    if (x2 - x1 > 2 * std::int64_t{band} && y2 - y1 > 2 * std::int64_t{band}) {
        Fill(surface, surface.ToDevice({x1 + band, y1 + band, x2 - band, y2 - band}),
             PackColor(Brush.Color));
    }
    NoteDrawn(changed);
}

void TCanvas::Draw(int x, int y, const TBitmap& graphic) {
    const TRect clip = ClipRect();
    const std::int64_t right = std::int64_t{x} + graphic.Width();
    const std::int64_t bottom = std::int64_t{y} + graphic.Height();
    if (graphic.Pixels().Data.empty() || x >= clip.Right || y >= clip.Bottom ||
        right <= clip.Left || bottom <= clip.Top || right > INT_MAX || bottom > INT_MAX) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    const TRect placed{x, y, static_cast<int>(right), static_cast<int>(bottom)};
    NoteDrawn(Stretch(surface, surface.ToDevice(placed), graphic.Pixels(),
                      {0, 0, graphic.Width(), graphic.Height()}));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& graphic) {
    if (graphic.Pixels().Data.empty() || !HasSize(rect)) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    const TRect whole{0, 0, graphic.Width(), graphic.Height()};
    if (!target_) {
        NoteDrawn(Stretch(surface, rect, graphic.Pixels(), whole));
        return;
    }
    // A second copy in one paint is more than EndPaint can describe.
    paintedOther_ = paintedOther_ || stretched_.has_value();
    const TRect device = surface.ToDevice(rect);
    // A rectangle that rounds to no device pixel shows nothing of the bitmap, so no later
    // drawing on the bitmap has a part of it to repaint.
    if (IsEmpty(device)) {
        return;
    }
    stretched_ =
        TStretchedCopy{graphic.Drawn(), rect, target_->Ratio, graphic.Width(), graphic.Height()};
    Stretch(surface, device, graphic.Pixels(), whole);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (!source.pixels_ || source.pixels_->Data.empty() || !HasSize(dest) || !HasSize(sourceRect)) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    NoteDrawn(Stretch(surface, surface.ToDevice(dest), *source.pixels_, sourceRect));
}

void TCanvas::MoveTo(int x, int y) {
    penPosition_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPosition_;
    penPosition_ = {x, y};
    const Surface surface = SurfaceOf(pixels_, target_);
    NoteDrawn(DrawLine(surface, surface.ToDevice(from), surface.ToDevice(TPoint{x, y}),
                       surface.PenToDevice(Pen.Width), PackColor(Pen.Color)));
}

std::optional<TColor> TCanvas::Pixels(int x, int y) const {
    if (target_ || !pixels_ || x < 0 || y < 0 || x >= pixels_->Width || y >= pixels_->Height) {
        return std::nullopt;
    }
    return UnpackColor(pixels_->Row(y)[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    const TRect clip = ClipRect();
    if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    NoteDrawn(Fill(surface, surface.ToDevice({x, y, x + 1, y + 1}), PackColor(color)));
}

TRect TCanvas::ClipRect() const {
    if (target_) {
        return target_->ClientRect;
    }
    if (!pixels_ || pixels_->Width <= 0 || pixels_->Height <= 0) {
        return {};
    }
    return {0, 0, pixels_->Width, pixels_->Height};
}

void TCanvas::BeginPaint(TPaintTarget target) {
    // The parts are kept within the control and its window's pixels here, once, so that no
    // drawing can reach beyond them.
    const TRect window =
        target.Pixels.Data ? TRect{0, 0, target.Pixels.Width, target.Pixels.Height} : TRect{};
    const TRect bounds = Intersection(target.Bounds, window);
    for (TRect& part : target.Parts) {
        part = Intersection(part, bounds);
    }
    std::erase_if(target.Parts, IsEmpty);
    target_ = std::move(target);
    stretched_.reset();
    paintedOther_ = false;
}

std::optional<TStretchedCopy> TCanvas::EndPaint() {
    target_.reset();
    if (paintedOther_) {
        stretched_.reset();
        return std::nullopt;
    }
    return std::exchange(stretched_, std::nullopt);
}

TBitmap::TBitmap() : drawn_(std::make_shared<TDrawnRects>()), canvas_(&pixels_, drawn_.get()) {}

void TBitmap::SetWidth(int width) {
    Resize(std::max(0, width), Height());
}

void TBitmap::SetHeight(int height) {
    Resize(Width(), std::max(0, height));
}

void TBitmap::Resize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    pixels_.Reset(width, height, PackColor(canvas_.Brush.Color));
    drawn_->AddWhole();
}

bool TBitmap::LoadFromBmp(std::span<const std::uint8_t> bytes) {
    auto picture = ReadBmp(bytes);
    if (!picture) {
        return false;
    }
    pixels_ = std::move(*picture);
    drawn_->AddWhole();
    return true;
}

namespace {

// Opens a file by its name as the system spells it: in wide characters on Windows.
std::FILE* OpenForReading(const char* name) {
    return std::fopen(name, "rb");
}

#ifdef _WIN32
std::FILE* OpenForReading(const wchar_t* name) {
    return _wfopen(name, L"rb");
}
#endif

}  // namespace

bool TBitmap::LoadFromFile(const char* path) {
    if (!path) {
        return false;
    }
    const std::string_view name(path);
    if (name.starts_with(":/")) {
        const auto bytes = BuiltInPicture(std::string(name));
        return !bytes.empty() && LoadFromBmp(bytes);
    }
    // Names are UTF-8 on every system; C's streams read the file, as C++'s would bring their
    // locales into the page's module, where they took half its size.
    const std::filesystem::path file(std::u8string(name.begin(), name.end()));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(OpenForReading(file.c_str()),
                                                                 &std::fclose);
    if (!stream) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, stream.get())) > 0;) {
        bytes.insert(bytes.end(), block, block + read);
    }
    return LoadFromBmp(bytes);
}

void RegisterBuiltInPicture(const std::string& name, std::span<const std::uint8_t> bmpBytes) {
    BuiltInPictures()[name].assign(bmpBytes.begin(), bmpBytes.end());
}

std::span<const std::uint8_t> BuiltInPicture(const std::string& name) {
    const auto& pictures = BuiltInPictures();
    const auto found = pictures.find(name);
    return found == pictures.end() ? std::span<const std::uint8_t>{} : found->second;
}
