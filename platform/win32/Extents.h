#pragma once

// Logical pixels to Windows' device pixels and back, kept within what the window's frame and
// Windows' own 32-bit coordinates hold: LONG, like long, has 32 bits on 64-bit Windows too.

#include <windows.h>

#include "platform/Backend.h"

// Device pixels to a logical pixel at a window's resolution. Windows answers 0 for a window
// that is gone, which counts as the default resolution rather than as no pixels at all.
double RatioOfDpi(UINT dpi);

// A logical coordinate in device pixels, rounded half away from zero, at most as far from
// zero as an int reaches.
int ToDevice(int logical, double ratio);

// A client area's logical extent in device pixels: none below zero, and no more than
// MaxClientExtent logical pixels, the most the core paints.
int DeviceExtent(int logical, double ratio);

// A client area's device extent in logical pixels, rounded to the nearest, within an int.
int LogicalExtent(LONG device, double ratio);

// The part of a client area of this many device pixels that the frame covers: all of it,
// unless it holds more than MaxClientExtent logical pixels either way.
TPoint FrameSize(LONG width, LONG height, double ratio);
