#pragma once

// The frame a Qt window lends its form: the image its backing store paints on, lent as it is
// when it holds opaque 0xFFRRGGBB pixels at the size the form paints. Backing stores clear
// what they are to paint in an image with an alpha channel, as on Wayland, and may hold
// another size than the form's; such a frame is painted in a buffer of the window's own,
// which keeps the whole frame, and is copied into the image when taken back.

#include <QRegion>
#include <QSize>

#include "platform/Graphics.h"

class QPaintDevice;

class QtFrame {
  public:
    // A view of `size` device pixels over what `device` shows, valid until Return. A device
    // that is no image lends nothing.
    TPixelView Lend(QPaintDevice* device, QSize size);
    // Puts the frame's pixels within `region`, in device pixels, into `device`, the one that
    // was lent: all that the backing store may have cleared when its paint began.
    void Return(QPaintDevice* device, const QRegion& region);
    // Puts the whole frame into `device` again where the frame is kept in a buffer of its own:
    // a backing store that clears may also lose or move what it holds, as Wayland's does when
    // it makes room for the window's decorations. A frame lent as the image itself is left.
    void Restore(QPaintDevice* device);

  private:
    TPixels own_;
    bool throughOwn_ = false;
    bool ownHoldsTheFrame_ = false;
};
