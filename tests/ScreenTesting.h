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

// Empty when the widget's pixels in the back buffer equal `expected`; otherwise how many
// differ, and the first of them.
inline std::string ShownDifference(QWidget& widget, const TBitmap& expected) {
    const QImage* buffer = BackBuffer(widget);
    if (!buffer || buffer->format() != QImage::Format_RGB32) {
        return "the window has no back buffer of 32-bit pixels";
    }
    const qreal ratio = buffer->devicePixelRatio();
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0)) * ratio;
    const QImage& want = expected.Image();
    if (!buffer->rect().contains(QRect(at, want.size()))) {
        return "the widget lies outside its window";
    }
    long count = 0;
    QPoint first;
    for (int y = 0; y < want.height(); ++y) {
        const auto* shown =
            reinterpret_cast<const QRgb*>(buffer->constScanLine(at.y() + y)) + at.x();
        const auto* row = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        if (std::equal(row, row + want.width(), shown)) {
            continue;
        }
        for (int x = 0; x < want.width(); ++x) {
            if (shown[x] != row[x] && count++ == 0) {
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
