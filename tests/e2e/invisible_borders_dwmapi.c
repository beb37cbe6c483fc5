/* A stand-in for the desktop window manager's library of Windows 10 and 11, which Wine does
 * not have: it gives every window a frame whose resize borders, 7 pixels wide on the left,
 * the right and the bottom, are invisible, and tells of them once the window is shown, as the
 * real one may. Built with MinGW-w64 as dwmapi.dll and put into a Wine prefix's system32, it
 * lets the Windows program's placement by the visible frame run under Wine.
 *
 * It also takes a window's cloak, which Wine cannot show, and keeps a record of it: with
 * QUATROLLE_DWMAPI_RECORD naming a file, from the first call on, it writes a line for each
 * cloak and uncloak, and for each time one of the thread's windows has been moved, sized,
 * shown or hidden, in order:
 *
 *   EVENT WINDOW VISIBLE LEFT TOP RIGHT BOTTOM
 *
 * EVENT is cloak, uncloak or placed, WINDOW the window's handle, VISIBLE 1 when the window is
 * shown, and the rest its rectangle on the screen. */

#include <stdio.h>
#include <windows.h>

enum { ExtendedFrameBounds = 9, Cloak = 13, InvisibleBorder = 7 };

static HANDLE record = INVALID_HANDLE_VALUE;

static void Note(const char* event, HWND window) {
    RECT outer = {0};
    char line[128];
    DWORD written = 0;
    GetWindowRect(window, &outer);
    const int length =
        snprintf(line, sizeof line, "%s %p %d %ld %ld %ld %ld\r\n", event, (void*)window,
                 IsWindowVisible(window) ? 1 : 0, outer.left, outer.top, outer.right, outer.bottom);
    WriteFile(record, line, (DWORD)length, &written, NULL);
}

static LRESULT CALLBACK WatchPlacement(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* message = (const CWPRETSTRUCT*)lParam;
    if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED &&
        !(GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD)) {
        Note("placed", message->hwnd);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

/* Opens the record on the first call, and from then on watches the windows of the thread
 * that made it, which are the program's. */
static void StartRecord(void) {
    static BOOL started = FALSE;
    char path[MAX_PATH];
    if (started) {
        return;
    }
    started = TRUE;
    const DWORD length = GetEnvironmentVariableA("QUATROLLE_DWMAPI_RECORD", path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return;
    }
    record = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, NULL);
    if (record != INVALID_HANDLE_VALUE) {
        SetWindowsHookExW(WH_CALLWNDPROCRET, WatchPlacement, NULL, GetCurrentThreadId());
    }
}

__declspec(dllexport) HRESULT WINAPI
    DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size) {
    RECT frame;
    StartRecord();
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

__declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    StartRecord();
    if (attribute != Cloak || size != sizeof(BOOL)) {
        return E_INVALIDARG;
    }
    if (!IsWindow(window)) {
        return E_HANDLE;
    }
    if (record != INVALID_HANDLE_VALUE) {
        Note(*(const BOOL*)value ? "cloak" : "uncloak", window);
    }
    return S_OK;
}
