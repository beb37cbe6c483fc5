/* A stand-in for the desktop window manager's library of Windows 10 and 11, which Wine does
 * not have: it gives every window a frame whose resize borders, 7 pixels wide on the left,
 * the right and the bottom, are invisible, and tells of them once the window is shown, as the
 * real one may. Built with MinGW-w64 as dwmapi.dll and put into a Wine prefix's system32, it
 * lets the Windows program's placement by the visible frame run under Wine. */

#include <windows.h>

enum { ExtendedFrameBounds = 9, InvisibleBorder = 7 };

__declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute,
                                                           PVOID value, DWORD size) {
    RECT frame;
    if (attribute != ExtendedFrameBounds || size != sizeof frame) {
        return E_INVALIDARG;
    }
    if (!GetWindowRect(window, &frame)) {
        return E_HANDLE;
    }
    if (IsWindowVisible(window)) {
        frame.left += InvisibleBorder;
        frame.right -= InvisibleBorder;
        frame.bottom -= InvisibleBorder;
    }
    *(RECT*)value = frame;
    return S_OK;
}
