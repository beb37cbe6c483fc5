#include "platform/qt/QtFrame.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr int PixelBytes = int(sizeof(std::uint32_t));

QImage* ImageOf(QPaintDevice* device) {
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)
                                                           : nullptr;
}

// Formats whose pixels are 0xAARRGGBB words, where an opaque 0xFFRRGGBB means what it says.
bool HoldsFramePixels(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

}  // namespace

TPixelView QtFrame::Lend(QPaintDevice* device, QSize size) {
    QImage* image = ImageOf(device);
    if (!image || size.isEmpty()) {
        return {};
    }
    throughOwn_ = !HoldsFramePixels(*image) || image->size() != size;
    if (!throughOwn_) {
        // bits() is asked of the image itself: a copy of it would detach and be painted alone.
        return {reinterpret_cast<std::uint32_t*>(image->bits()), int(image->bytesPerLine()) / PixelBytes,
                size.width(), size.height()};
    }
    if (own_.Width != size.width() || own_.Height != size.height()) {
        own_.Reset(size.width(), size.height(), OpaquePixel);
    }
    return own_.View();
}

void QtFrame::Return(QPaintDevice* device, std::span<const TRect> rects) {
    QImage* image = ImageOf(device);
    if (!throughOwn_ || !image) {
        return;
    }
    throughOwn_ = false;
    const QImage painted(reinterpret_cast<const uchar*>(own_.Data.data()), own_.Width, own_.Height,
                         own_.Width * PixelBytes, QImage::Format_RGB32);
    // The same pixels without the ratio a backing store's image may carry, so that the copy
    // counts device pixels.
    QImage target(image->bits(), image->width(), image->height(), image->bytesPerLine(),
                  image->format());
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect shared = painted.rect().intersected(target.rect());
    for (const TRect& r : rects) {
        const QRect part = QRect(r.Left, r.Top, r.Width(), r.Height()).intersected(shared);
        if (!part.isEmpty()) {
            painter.drawImage(part.topLeft(), painted, part);
        }
    }
}
