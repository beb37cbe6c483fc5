#include "platform/Graphics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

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

}  // namespace

template <typename Painting>
void TCanvas::Paint(Painting&& painting) {
    if (painter_) {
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
    Paint([&](QPainter& painter) {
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
    Paint([&](QPainter& painter) { painter.drawImage(QPoint(x, y), graphic.Image()); });
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& graphic) {
    if (graphic.Image().isNull() || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    Paint([&](QPainter& painter) {
        painter.drawImage(ToQRect(rect.Left, rect.Top, rect.Right, rect.Bottom), graphic.Image());
    });
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (!source.image_ || source.image_->isNull() || dest.Width() <= 0 || dest.Height() <= 0 ||
        sourceRect.Width() <= 0 || sourceRect.Height() <= 0) {
        return;
    }
    Paint([&](QPainter& painter) {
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
    Paint([&](QPainter& painter) {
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

void TCanvas::BeginPaint(QPainter& painter, const TRect& bounds) {
    painter_ = &painter;
    paintBounds_ = bounds;
}

void TCanvas::EndPaint() {
    painter_ = nullptr;
}

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(image_.get()) {}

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
}

bool TBitmap::LoadFromFile(const char* path) {
    QImage loaded(QString::fromUtf8(path));
    if (loaded.isNull()) {
        return false;
    }
    *image_ = loaded.convertToFormat(QImage::Format_RGB32);
    width_ = image_->width();
    height_ = image_->height();
    return true;
}
