#include "platform/Graphics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/Stretch.h"

namespace {

QColor ToQColor(TColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

// Coordinates far outside the target are pulled in to just beyond its edge, so that no
// arithmetic on them can overflow and nothing they address becomes visible.
int ClampAround(int value, int limit) {
    return std::clamp(value, -1, limit + 1);
}

QRect ToQRect(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

// A band of stretched pixels goes on screen once it holds about this many, so that a
// whole repaint of a large view needs no buffer the size of the view.
constexpr int BandPixels = 1 << 16;

// Fills `area` (target pixels) of a stretched copy of `source` over `target`: row y of
// the area goes to `rowOf(y)`. Rows that show the same source row as the one before are
// copied from it.
template <typename RowOf>
void StretchRows(const QImage& source, const TRect& target, const TRect& area, RowOf&& rowOf) {
    const TStretchAxis across(source.width(), target.Width());
    const TStretchAxis down(source.height(), target.Height());
    std::vector<int> columns(static_cast<std::size_t>(area.Width()));
    for (int x = area.Left; x < area.Right; ++x) {
        columns[static_cast<std::size_t>(x - area.Left)] = across.SourceOf(x - target.Left);
    }
    const std::size_t rowBytes = columns.size() * sizeof(QRgb);
    int previousRow = -1;
    QRgb* previous = nullptr;
    for (int y = area.Top; y < area.Bottom; ++y) {
        QRgb* out = rowOf(y);
        const int sourceRow = down.SourceOf(y - target.Top);
        if (sourceRow == previousRow) {
            std::memcpy(out, previous, rowBytes);
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sourceRow));
            for (std::size_t i = 0; i < columns.size(); ++i) {
                out[i] = in[columns[i]];
            }
        }
        previousRow = sourceRow;
        previous = out;
    }
}

}  // namespace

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

template <typename Painting>
void TCanvas::Paint(const TRect& changed, Painting&& painting) {
    if (painter_) {
        paintedOther_ = true;
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painting(*painter_);
        painter_->restore();
        return;
    }
    if (!image_ || image_->isNull()) {
        return;
    }
    QPainter painter(image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painting(painter);
    if (drawn_) {
        drawn_->Add(Intersection(changed, ClipRect()));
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
    const int band = std::max(1, Pen.Width);
    Paint({x1, y1, x2, y2}, [&](QPainter& painter) {
        painter.fillRect(ToQRect(x1, y1, x2, y2), ToQColor(Pen.Color));
        if (x2 - x1 > 2 * band && y2 - y1 > 2 * band) {
            painter.fillRect(ToQRect(x1 + band, y1 + band, x2 - band, y2 - band),
                             ToQColor(Brush.Color));
        }
    });
}

void TCanvas::Draw(int x, int y, const TBitmap& graphic) {
    const TRect clip = ClipRect();
    if (graphic.Image().isNull() || x >= clip.Right || y >= clip.Bottom ||
        x <= clip.Left - graphic.Width() || y <= clip.Top - graphic.Height()) {
        return;
    }
    Paint({x, y, x + graphic.Width(), y + graphic.Height()},
          [&](QPainter& painter) { painter.drawImage(QPoint(x, y), graphic.Image()); });
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& graphic) {
    if (graphic.Image().isNull() || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    if (painter_) {
        StretchOntoPainter(rect, graphic);
    } else if (image_ && !image_->isNull()) {
        StretchOntoBitmap(rect, graphic.Image());
    }
}

void TCanvas::StretchOntoBitmap(const TRect& rect, const QImage& source) {
    const TRect area = Intersection(rect, ClipRect());
    if (area.Width() <= 0) {
        return;
    }
    StretchRows(source, rect, area,
                [&](int y) { return reinterpret_cast<QRgb*>(image_->scanLine(y)) + area.Left; });
    if (drawn_) {
        drawn_->Add(area);
    }
}

// Each device pixel of the control takes its source pixel by the same rule as a bitmap
// pixel does, whatever part of the control is painted; the pixels are worked out here and
// reach the screen without further scaling.
void TCanvas::StretchOntoPainter(const TRect& rect, const TBitmap& graphic) {
    const double ratio = painter_->device()->devicePixelRatio();
    // A second copy in one paint is more than EndPaint can describe.
    paintedOther_ = paintedOther_ || stretched_.has_value();
    const TRect target = ToDevicePixels(rect, ratio);
    // A rectangle that rounds to no device pixel shows nothing of the bitmap, so no later
    // drawing on the bitmap has a part of it to repaint.
    if (target.Width() <= 0 || target.Height() <= 0) {
        return;
    }
    stretched_ = TStretchedCopy{graphic.Drawn(), rect, ratio, graphic.Width(), graphic.Height()};
    // At a fractional ratio a control can begin part-way into a device pixel (at 150 %,
    // one at an odd position does), where the painter would round each band's edges on
    // its own. The bands go instead unscaled onto whole device pixels, counted from the
    // one the control's origin rounds to.
    const QTransform world = painter_->worldTransform();
    const QTransform device = painter_->deviceTransform();
    const QPointF origin = device.map(QPointF(0, 0));
    painter_->setWorldTransform(
        QTransform::fromTranslate(std::round(origin.x()), std::round(origin.y())) *
        device.inverted() * world);
    for (const TRect& part : paintParts_) {
        const TRect area = Intersection(ToDevicePixels(part, ratio), target);
        const int bandRows = std::max(1, BandPixels / std::max(1, area.Width()));
        for (int top = area.Top; top < area.Bottom; top += bandRows) {
            const TRect band{area.Left, top, area.Right, std::min(area.Bottom, top + bandRows)};
            band_.resize(static_cast<std::size_t>(band.Width()) * band.Height());
            StretchRows(graphic.Image(), target, band, [&](int y) {
                return band_.data() + static_cast<std::size_t>(y - band.Top) * band.Width();
            });
            const QImage pixels(reinterpret_cast<const uchar*>(band_.data()), band.Width(),
                                band.Height(), band.Width() * int(sizeof(QRgb)),
                                QImage::Format_RGB32);
            painter_->drawImage(QPoint(band.Left, band.Top), pixels);
        }
    }
    painter_->setWorldTransform(world);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (!source.image_ || source.image_->isNull() || dest.Width() <= 0 || dest.Height() <= 0 ||
        sourceRect.Width() <= 0 || sourceRect.Height() <= 0) {
        return;
    }
    Paint(dest, [&](QPainter& painter) {
        painter.drawImage(
            ToQRect(dest.Left, dest.Top, dest.Right, dest.Bottom), *source.image_,
            ToQRect(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom));
    });
}

void TCanvas::MoveTo(int x, int y) {
    penPosition_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPosition_;
    penPosition_ = {x, y};
    // Round ends reach half the pen's width beyond both points; a pixel more on each side
    // allows for where the rasteriser puts the edge.
    const int reach = std::max(1, Pen.Width) / 2 + 2;
    const TRect box{std::min(from.X, x) - reach, std::min(from.Y, y) - reach,
                    std::max(from.X, x) + reach + 1, std::max(from.Y, y) + reach + 1};
    Paint(box, [&](QPainter& painter) {
        painter.setPen(QPen(ToQColor(Pen.Color), std::max(1, Pen.Width), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPoint(from.X, from.Y), QPoint(x, y));
    });
}

std::optional<TColor> TCanvas::Pixels(int x, int y) const {
    if (!image_ || !image_->valid(x, y)) {
        return std::nullopt;
    }
    const QRgb rgb = image_->pixel(x, y);
    return TColor{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                  static_cast<std::uint8_t>(qBlue(rgb))};
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (image_ && image_->valid(x, y)) {
        image_->setPixel(x, y, qRgb(color.Red, color.Green, color.Blue));
        if (drawn_) {
            drawn_->Add({x, y, x + 1, y + 1});
        }
    }
}

TRect TCanvas::ClipRect() const {
    if (painter_) {
        return paintBounds_;
    }
    if (!image_ || image_->isNull()) {
        return {};
    }
    return {0, 0, image_->width(), image_->height()};
}

void TCanvas::BeginPaint(QPainter& painter, const TRect& bounds, std::vector<TRect> parts) {
    painter_ = &painter;
    paintBounds_ = bounds;
    paintParts_ = parts.empty() ? std::vector<TRect>{bounds} : std::move(parts);
    stretched_.reset();
    paintedOther_ = false;
}

std::optional<TStretchedCopy> TCanvas::EndPaint() {
    painter_ = nullptr;
    paintParts_.clear();
    if (paintedOther_) {
        return std::nullopt;
    }
    return std::exchange(stretched_, std::nullopt);
}

TBitmap::TBitmap()
    : image_(std::make_unique<QImage>()),
      drawn_(std::make_shared<TDrawnRects>()),
      canvas_(image_.get(), drawn_.get()) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) {
    Resize(std::max(0, width), height_);
}

void TBitmap::SetHeight(int height) {
    Resize(width_, std::max(0, height));
}

void TBitmap::Resize(int width, int height) {
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    *image_ = QImage();
    if (width > 0 && height > 0) {
        *image_ = QImage(width, height, QImage::Format_RGB32);
        image_->fill(ToQColor(canvas_.Brush.Color));
    }
    drawn_->AddWhole();
}

bool TBitmap::LoadFromFile(const char* path) {
    QImage loaded(QString::fromUtf8(path));
    if (loaded.isNull()) {
        return false;
    }
    *image_ = loaded.convertToFormat(QImage::Format_RGB32);
    width_ = image_->width();
    height_ = image_->height();
    drawn_->AddWhole();
    return true;
}
