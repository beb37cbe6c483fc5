#include "platform/qt/QtFrame.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr int PixelBytes = int(sizeof(std::uint32_t));

QImage* ImageOf(QPaintDevice* device) {
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

}  // namespace

TPixelView QtFrame::Lend(QPaintDevice* device, QSize size) {
    QImage* image = ImageOf(device);
    if (!image || size.isEmpty()) {
        return {};
    }
    throughOwn_ = image->format() != QImage::Format_RGB32 || image->size() != size;
    ownHoldsTheFrame_ = throughOwn_;
    if (!throughOwn_) {
        // bits() is asked of the image itself: a copy of it would detach and be painted alone.
        return {reinterpret_cast<std::uint32_t*>(image->bits()),
                int(image->bytesPerLine()) / PixelBytes, size.width(), size.height()};
    }
    if (own_.Width != size.width() || own_.Height != size.height()) {
        own_.Reset(size.width(), size.height(), OpaquePixel);
    }
    return own_.View();
}

void QtFrame::Restore(QPaintDevice* device) {
    if (ownHoldsTheFrame_) {
        throughOwn_ = true;
        Return(device, QRegion(0, 0, own_.Width, own_.Height));
    }
}

void QtFrame::Return(QPaintDevice* device, const QRegion& region) {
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
    for (const QRect& part : region.intersected(shared)) {
        painter.drawImage(part.topLeft(), painted, part);
    }
}
