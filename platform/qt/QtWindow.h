#pragma once

// For the Qt backend's tests and the benchmarks only: the QWindow that shows a window made by
// the Qt backend, so that they can send it Qt's events, and the frame it holds.

#include <QImage>

class QWindow;
class TNativeWindow;

// The QWindow of a window the Qt backend made, or nothing for any other window.
QWindow* QtWindowOf(TNativeWindow* window);

// The device pixels the window's backing store holds, which it shows on every expose, as
// opaque 0xFFRRGGBB; empty for any other window and for a window not painted yet.
QImage QtFrameOf(TNativeWindow* window);
