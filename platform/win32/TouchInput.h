#pragma once

// Fingers and pens as Windows reports them to a window, in its pointer messages, turned into
// the window's pointer input. A window that handles these messages itself gets no mouse
// messages made from them, so a finger's touch is told from a click, and a contact the
// system takes back from one that is lifted.

#include <windows.h>

#include <optional>

#include "platform/Backend.h"

// What one of WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP or WM_POINTERCAPTURECHANGED of a
// pointer of the given type means: `x` and `y` are its position in the client area's logical
// pixels, and `keys` the keys held. Every finger and pen comes with its pointer's number, and
// as primary when Windows marks it so, as it does the first to touch until every finger is
// lifted. Nothing for a mouse, which sends mouse messages.
std::optional<TPointerInput> TouchInputOf(UINT message, WPARAM wParam, POINTER_INPUT_TYPE type,
                                          double x, double y, TShiftState keys);

// Whether the pointer messages of a pointer of this type are a finger's or a pen's.
bool IsTouchOrPen(POINTER_INPUT_TYPE type);
