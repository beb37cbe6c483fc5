#pragma once

// For the Qt backend's tests and the benchmarks only: the widget that shows a window made by
// the Qt backend, so that they can send it Qt's events and read what it shows.

class QWidget;
class TNativeWindow;

// The top-level widget of a window the Qt backend made, or nothing for any other window.
QWidget* QtWidgetOf(TNativeWindow* window);
