#include "platform/win32/TouchInput.h"

namespace {

TPointerDevice DeviceOf(POINTER_INPUT_TYPE type) {
    return type == PT_PEN ? TPointerDevice::Pen : TPointerDevice::Touch;
}

}  // namespace

bool IsTouchOrPen(POINTER_INPUT_TYPE type) {
    return type == PT_TOUCH || type == PT_PEN;
}

std::optional<TPointerInput> TouchInputOf(UINT message, WPARAM wParam, POINTER_INPUT_TYPE type,
                                          double x, double y, TShiftState keys) {
    const int pointer = static_cast<int>(GET_POINTERID_WPARAM(wParam));
    // Another window took the pointer: its contact goes on there, and nothing is released
    // here. The message names the pointer alone, which is never a new primary one.
    if (message == WM_POINTERCAPTURECHANGED) {
        return TPointerInput{TPointerAction::Cancel, std::nullopt, 0,    0, 0,
                             DeviceOf(type),         pointer,      false};
    }
    if (!IsTouchOrPen(type)) {
        return std::nullopt;
    }
    TPointerInput input{TPointerAction::Move,
                        std::nullopt,
                        keys,
                        x,
                        y,
                        DeviceOf(type),
                        pointer,
                        IS_POINTER_PRIMARY_WPARAM(wParam) != 0};
    switch (message) {
        case WM_POINTERDOWN:
            input.Action = TPointerAction::Press;
            input.Button = TMouseButton::mbLeft;
            input.Shift |= ssLeft;
            return input;
        case WM_POINTERUPDATE:
            // A pen also moves above the screen, touching nothing.
            if (IS_POINTER_INCONTACT_WPARAM(wParam)) {
                input.Shift |= ssLeft;
            }
            return input;
        case WM_POINTERUP:
            if (IS_POINTER_CANCELED_WPARAM(wParam)) {
                input.Action = TPointerAction::Cancel;
            } else {
                input.Action = TPointerAction::Release;
                input.Button = TMouseButton::mbLeft;
            }
            return input;
        default:
            return std::nullopt;
    }
}
