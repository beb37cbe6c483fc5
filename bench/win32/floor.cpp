// The Windows floor program: the least a Win32 window of the game's shape costs. It shows a
// window with the game's client size, one view that stretches a board-sized image over the
// client area less the side panel, as the game's board view does, and one line of text in
// the panel, and runs the message loop until the window is closed.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The game's board image is seven tiles of 96 × 98 pixels across and six down.
constexpr int ImageWidth = 672;
constexpr int ImageHeight = 588;
// The window's client area and the width of the game's side panel, in logical pixels.
constexpr int WindowWidth = 688;
constexpr int WindowHeight = 408;
constexpr int SideWidth = 142;
constexpr int LogicalDpi = 96;
constexpr std::uint32_t ImageColour = 0x0000A0;
constexpr wchar_t Title[] = L"Quatrolle floor";

std::vector<std::uint32_t> image(static_cast<std::size_t>(ImageWidth) * ImageHeight, ImageColour);

int Scaled(int logical, UINT dpi) {
    return MulDiv(logical, static_cast<int>(dpi), LogicalDpi);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const UINT dpi = GetDpiForWindow(window);
    const int viewWidth = std::max(0, static_cast<int>(client.right) - Scaled(SideWidth, dpi));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = ImageWidth;
    // A negative height makes the rows run from the top down, as the image's do.
    info.bmiHeader.biHeight = -ImageHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, viewWidth, client.bottom, 0, 0, ImageWidth, ImageHeight, image.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);

    RECT side{viewWidth, 0, client.right, client.bottom};
    FillRect(dc, &side, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, viewWidth + Scaled(16, dpi), Scaled(16, dpi), L"0", 1);
    EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"QuatrolleFloor";
    RegisterClassExW(&windowClass);

    const UINT dpi = GetDpiForSystem();
    RECT bounds{0, 0, Scaled(WindowWidth, dpi), Scaled(WindowHeight, dpi)};
    AdjustWindowRectExForDpi(&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, Title, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, bounds.right - bounds.left,
                                  bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
