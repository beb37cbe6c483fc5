#pragma once

// The frame a Qt window lends its form: the image its backing store paints on, lent as it is
// when it holds 0xFFRRGGBB as it stands, that is 32-bit pixels whose top byte is opacity or
// unused, at the size the form paints. Any other image is painted through a buffer of the
// window's own, whose painted rectangles go into the image when the frame is taken back.

#include <QSize>

#include <span>

#include "platform/Graphics.h"

class QPaintDevice;

class QtFrame {
  public:
    // A view of `size` device pixels over what `device` shows, valid until Return. A device
    // that is no image lends nothing.
    TPixelView Lend(QPaintDevice* device, QSize size);
    // Puts what was painted within `rects` into `device`, the one that was lent.
    void Return(QPaintDevice* device, std::span<const TRect> rects);

  private:
    TPixels own_;
    bool throughOwn_ = false;
};
