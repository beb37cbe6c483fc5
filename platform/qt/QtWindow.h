#pragma once

// The Qt backend's window, made by the backend; its tests and the benchmarks reach the QWindow
// behind it, so that they can send it Qt's events and read what it shows.

#include <memory>

class QWindow;
class TNativeWindow;
class TWindowEvents;

std::unique_ptr<TNativeWindow> CreateQtWindow(TWindowEvents& events);

// The QWindow of a window the Qt backend made, or nothing for any other window.
QWindow* QtWindowOf(TNativeWindow* window);
