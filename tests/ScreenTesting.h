#pragma once

// What a control shows on screen, read back without painting it again, and the picture a
// whole repaint would give it.

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ImageTesting.h"
#include "QtPrinters.h"

// The window's back buffer, where the paints of its widgets, whole or partial, are left.
inline const QImage* BackBuffer(QWidget& widget) {
    return dynamic_cast<const QImage*>(widget.window()->backingStore()->paintDevice());
}

// The image stretched whole over the widget's device pixels, as a whole repaint paints it,
// into a bitmap kept from one comparison to the next.
inline void StretchWhole(const TBitmap& image, const QWidget& widget, TBitmap& into) {
    const QSize device = widget.size() * widget.devicePixelRatioF();
    into.SetWidth(device.width());
    into.SetHeight(device.height());
    into.Canvas().StretchDraw({0, 0, device.width(), device.height()}, image);
}

// Empty when the pixels of `shown` from `at` on equal `expected`; otherwise how many differ,
// and the first of them.
inline std::string PixelDifference(const QImage& shown, QPoint at, const QImage& expected) {
    if (shown.format() != QImage::Format_RGB32 || expected.format() != QImage::Format_RGB32) {
        return "the images are not both of 32-bit pixels";
    }
    if (!shown.rect().contains(QRect(at, expected.size()))) {
        return "the expected picture reaches beyond the shown one";
    }
    long count = 0;
    QPoint first;
    for (int y = 0; y < expected.height(); ++y) {
        const auto* pixels =
            reinterpret_cast<const QRgb*>(shown.constScanLine(at.y() + y)) + at.x();
        const auto* row = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        if (std::equal(row, row + expected.width(), pixels)) {
            continue;
        }
        for (int x = 0; x < expected.width(); ++x) {
            if (pixels[x] != row[x] && count++ == 0) {
                first = {x, y};
            }
        }
    }
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + " pixels differ, first at " + std::to_string(first.x()) + ", " +
           std::to_string(first.y());
}

// Empty when the widget's pixels in the back buffer equal `expected`; otherwise what differs.
inline std::string ShownDifference(QWidget& widget, const TBitmap& expected) {
    const QImage* buffer = BackBuffer(widget);
    if (!buffer) {
        return "the window has no back buffer";
    }
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0)) * buffer->devicePixelRatio();
    return PixelDifference(*buffer, at, expected.Image());
}

// A copy of the widget's device pixels as the back buffer holds them now.
inline QImage ShownPixels(QWidget& widget) {
    const QImage* buffer = BackBuffer(widget);
    if (!buffer) {
        ADD_FAILURE() << "the window has no back buffer";
        return {};
    }
    const qreal ratio = buffer->devicePixelRatio();
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0)) * ratio;
    return buffer->copy(QRect(at, widget.size() * ratio));
}
