// The canvas: what a bitmap's or a control's drawing does, on the surface it draws on.

#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Surface.h"

using drawing::ClampAround;
using drawing::DrawLine;
using drawing::Fill;
using drawing::HasSize;
using drawing::IsEmpty;
using drawing::Stretch;
using drawing::Surface;
using drawing::SurfaceOf;

namespace {

// A logical coordinate in device pixels, rounded half away from zero, and kept within an int.
int ToDeviceEdge(std::int64_t logical, double ratio) {
    return static_cast<int>(
        std::clamp<double>(std::round(static_cast<double>(logical) * ratio), INT_MIN, INT_MAX));
}

// Edges on or beyond the client area's last logical pixel reach its last device pixel.
int ToGridEdge(std::int64_t logical, double ratio, int extent, int deviceExtent) {
    const int edge = ToDeviceEdge(logical, ratio);
    return logical >= extent ? std::max(edge, deviceExtent) : edge;
}

}  // namespace

int TDeviceGrid::X(std::int64_t logical) const {
    return ToGridEdge(logical, Ratio, Extent.X, DeviceExtent.X);
}

int TDeviceGrid::Y(std::int64_t logical) const {
    return ToGridEdge(logical, Ratio, Extent.Y, DeviceExtent.Y);
}

TRect TDeviceGrid::Of(const TRect& logical) const {
    return {X(logical.Left), Y(logical.Top), X(logical.Right), Y(logical.Bottom)};
}

TPoint TPaintTarget::ToDevice(TPoint logical) const {
    // The window's grid counts from its corner, and the control's pixels from its origin, which
    // the target may put elsewhere than the grid does.
    const auto along = [](int origin, int gridOrigin, int edge) {
        return static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t{origin} - gridOrigin + edge, INT_MIN, INT_MAX));
    };
    return {
        along(Origin.X, Grid.X(WindowOrigin.X), Grid.X(std::int64_t{WindowOrigin.X} + logical.X)),
        along(Origin.Y, Grid.Y(WindowOrigin.Y), Grid.Y(std::int64_t{WindowOrigin.Y} + logical.Y))};
}

TRect TPaintTarget::ToDevice(const TRect& logical) const {
    const TPoint topLeft = ToDevice(TPoint{logical.Left, logical.Top});
    const TPoint bottomRight = ToDevice(TPoint{logical.Right, logical.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TPixels::Reset(int width, int height, std::uint32_t fill) {
    Width = std::max(0, width);
    Height = std::max(0, height);
    Data.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), fill);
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
    stretched_ = TStretchedCopy{graphic.Drawn(), rect, device, target_->Grid.Ratio, graphic.Width(),
                                graphic.Height()};
    Stretch(surface, device, graphic.Pixels(), whole);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (!source.pixels_ || source.pixels_->Data.empty() || !HasSize(dest) || !HasSize(sourceRect)) {
        return;
    }
    const Surface surface = SurfaceOf(pixels_, target_);
    // Within one bitmap the rows and columns read could already have been written over where
    // the areas overlap, so the copy reads from a copy of the source.
    const TPixels* from = source.pixels_;
    std::optional<TPixels> before;
    if (from->Data.data() == surface.Pixels.Data) {
        from = &before.emplace(*source.pixels_);
    }
    NoteDrawn(Stretch(surface, surface.ToDevice(dest), *from, sourceRect));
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

void TBitmap::TakePixels(TPixels pixels) {
    pixels_ = std::move(pixels);
    drawn_->AddWhole();
}

void TBitmap::Resize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    pixels_.Reset(width, height, PackColor(canvas_.Brush.Color));
    drawn_->AddWhole();
}
