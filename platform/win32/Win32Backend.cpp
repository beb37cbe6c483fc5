// The backend on the Win32 API: one top-level window per form showing the core's pixels
// through GDI, the thread's message queue as the event loop, MessageBoxW as the modal box and
// GDI fonts for text.

#include "platform/Backend.h"
#include "platform/Stretch.h"
#include "platform/win32/TouchInput.h"

#include <windows.h>
// These need windows.h before them.
#include <dwmapi.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

// windows.h names DrawTextW this way, which would rename the backend's own DrawText.
#undef DrawText

namespace {

constexpr double DefaultDpi = USER_DEFAULT_SCREEN_DPI;
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD WindowExStyle = 0;
constexpr wchar_t WindowClassName[] = L"QuatrolleWindow";
constexpr wchar_t WakeClassName[] = L"QuatrolleWake";
// The icon resource every window shows, in the program's resource script.
constexpr WORD ProgramIconId = 1;
// Posted to the wake window so that a wait for input returns. The core keeps its own posted
// messages, so nothing else travels this way.
constexpr UINT WakeMessage = WM_APP + 1;
// The class Windows gives every dialog box, the message box among them.
constexpr wchar_t DialogClassName[] = L"#32770";

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

int ToDevice(int logical, double ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

int ToLogical(int device, double ratio) {
    return static_cast<int>(std::lround(device / ratio));
}

// Copies a rectangle of the pixels to the same place of the device context. The bitmap
// handed to GDI starts at the rectangle's first row, so that the source's vertical origin,
// which GDI counts differently for top-down bitmaps, never matters.
void BlitPixels(HDC dc, const TPixels& pixels, const TRect& rect) {
    const TRect r = Intersection(rect, {0, 0, pixels.Width, pixels.Height});
    if (r.Width() <= 0) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.Width;
    info.bmiHeader.biHeight = -r.Height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), r.Left, 0, r.Width(), r.Height(),
                  pixels.Row(r.Top), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The keys held, as a pointer message without them in its parameters has them.
TShiftState KeysHeld() {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        shift |= ssShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        shift |= ssCtrl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift |= ssAlt;
    }
    return shift;
}

TShiftState ShiftFrom(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) {
        shift |= ssShift;
    }
    if (keys & MK_CONTROL) {
        shift |= ssCtrl;
    }
    if (keys & MK_LBUTTON) {
        shift |= ssLeft;
    }
    if (keys & MK_RBUTTON) {
        shift |= ssRight;
    }
    if (keys & MK_MBUTTON) {
        shift |= ssMiddle;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift |= ssAlt;
    }
    return shift;
}

struct PointerMessage {
    TPointerAction Action;
    std::optional<TMouseButton> Button;
};

std::optional<PointerMessage> PointerMessageOf(UINT message) {
    using enum TPointerAction;
    switch (message) {
        case WM_MOUSEMOVE:
            return PointerMessage{Move, std::nullopt};
        case WM_LBUTTONDOWN:
            return PointerMessage{Press, TMouseButton::mbLeft};
        case WM_RBUTTONDOWN:
            return PointerMessage{Press, TMouseButton::mbRight};
        case WM_MBUTTONDOWN:
            return PointerMessage{Press, TMouseButton::mbMiddle};
        case WM_LBUTTONDBLCLK:
            return PointerMessage{DoublePress, TMouseButton::mbLeft};
        case WM_RBUTTONDBLCLK:
            return PointerMessage{DoublePress, TMouseButton::mbRight};
        case WM_MBUTTONDBLCLK:
            return PointerMessage{DoublePress, TMouseButton::mbMiddle};
        case WM_LBUTTONUP:
            return PointerMessage{Release, TMouseButton::mbLeft};
        case WM_RBUTTONUP:
            return PointerMessage{Release, TMouseButton::mbRight};
        case WM_MBUTTONUP:
            return PointerMessage{Release, TMouseButton::mbMiddle};
        default:
            return std::nullopt;
    }
}

// The message box open now, if any: the window it belongs to, the box once it shows, and
// the question of whether it is still wanted.
struct OpenBox {
    HWND Owner = nullptr;
    HWND Box = nullptr;
    const std::function<bool()>* Abandoned = nullptr;
    bool Closing = false;
};
OpenBox* openBox = nullptr;

// A close request that reaches a window while a box is open is the core's to judge; once
// it no longer wants the box, the box closes as its OK button would close it.
void CloseBoxIfAbandoned() {
    if (openBox && openBox->Box && !openBox->Closing && (*openBox->Abandoned)()) {
        openBox->Closing = true;
        PostMessageW(openBox->Box, WM_CLOSE, 0, 0);
    }
}

void CentreOnMonitorOf(HWND window, HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// MessageBoxW centres the box on its owner; the box belongs in the middle of the owner's
// monitor instead, so it is moved as it first activates, before it is drawn.
LRESULT CALLBACK WatchBoxActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && openBox && !openBox->Box) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(window, className, static_cast<int>(std::size(className)));
        if (std::wcscmp(className, DialogClassName) == 0) {
            openBox->Box = window;
            CentreOnMonitorOf(window, openBox->Owner);
            CloseBoxIfAbandoned();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The frame that Windows 10 and 11 draw lies inside the window's rectangle, whose resize
// borders on the left, right and bottom are invisible. The desktop window manager tells the
// visible frame; where it cannot, as under Wine, which draws no such borders, the rectangle
// is the frame. The manager's library is looked for when the program runs, so that a system
// without it places the window as well.
std::optional<RECT> VisibleFrame(HWND window, const RECT& outer) {
    using GetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    static const GetWindowAttribute getWindowAttribute = []() -> GetWindowAttribute {
        const HMODULE library =
            LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? std::bit_cast<GetWindowAttribute>(
                             GetProcAddress(library, "DwmGetWindowAttribute"))
                       : nullptr;
    }();
    RECT frame{};
    if (!getWindowAttribute ||
        FAILED(getWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame))) {
        return std::nullopt;
    }
    // Anything but a frame within the rectangle is no answer, as for a window not yet shown.
    if (frame.left < outer.left || frame.top < outer.top || frame.right > outer.right ||
        frame.bottom > outer.bottom || frame.left >= frame.right || frame.top >= frame.bottom) {
        return std::nullopt;
    }
    return frame;
}

class Win32Window final : public TNativeWindow {
  public:
    explicit Win32Window(TWindowEvents& events) : events_(events) {
        hwnd_ = CreateWindowExW(WindowExStyle, WindowClassName, L"", WindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
        ready_ = true;
    }

    ~Win32Window() override {
        if (hwnd_) {
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
    }

    HWND Handle() const { return hwnd_; }

    void SetCaption(const std::string& caption) override {
        SetWindowTextW(hwnd_, Widen(caption).c_str());
    }

    void SetClientSize(int width, int height) override {
        const SIZE outer = OuterSize(width, height);
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SetMinClientSize(int width, int height) override { minClient_ = {width, height}; }

    // Windows takes the icon from the program's resources, where the build put every size.
    void SetIcon(const std::string&) override {}

    void Show(int left, int top) override {
        // Screen coordinates are device pixels; the position is given in logical ones, which
        // on the primary monitor the system's ratio turns into device pixels.
        const double systemRatio = GetDpiForSystem() / DefaultDpi;
        const POINT corner{ToDevice(left, systemRatio), ToDevice(top, systemRatio)};
        MoveFrameTo(corner);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        // The window manager may know the window's borders only once it is shown.
        MoveFrameTo(corner);
    }

    void Hide() override { ShowWindow(hwnd_, SW_HIDE); }

    bool Shown() const override { return IsWindowVisible(hwnd_) != FALSE; }

    double PixelRatio() const override { return GetDpiForWindow(hwnd_) / DefaultDpi; }

    // The logical size WM_SIZE tells the form is rounded; the pixels cover the device size.
    std::optional<TPoint> ClientDeviceSize() const override {
        RECT client{};
        if (!GetClientRect(hwnd_, &client) || client.right <= 0 || client.bottom <= 0) {
            return std::nullopt;
        }
        return TPoint{client.right, client.bottom};
    }

    void Present(const TPixels& pixels, std::span<const TRect> rects) override {
        shown_ = &pixels;
        HDC dc = GetDC(hwnd_);
        for (const TRect& rect : rects) {
            BlitPixels(dc, pixels, rect);
        }
        ReleaseDC(hwnd_, dc);
        GdiFlush();
    }

    // Windows hands posted messages to the window ahead of the input that was waiting when
    // they were posted, which is what the game's own messages need.
    bool Post(unsigned msg, int wParam, int lParam) override {
        return PostMessageW(hwnd_, msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) !=
               FALSE;
    }

    void SetCapture(bool captured) override {
        if (captured) {
            ::SetCapture(hwnd_);
        } else if (GetCapture() == hwnd_) {
            ::ReleaseCapture();
        }
    }

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            auto* made = static_cast<Win32Window*>(creation->lpCreateParams);
            made->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
        }
        auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!window) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        const LRESULT result = window->Respond(hwnd, message, wParam, lParam);
        CloseBoxIfAbandoned();
        return result;
    }

  private:
    // Puts the top-left corner of the frame the user sees at a point of the screen.
    void MoveFrameTo(POINT corner) {
        RECT outer{};
        GetWindowRect(hwnd_, &outer);
        POINT place = corner;
        if (const auto frame = VisibleFrame(hwnd_, outer)) {
            place.x -= frame->left - outer.left;
            place.y -= frame->top - outer.top;
        }
        if (place.x != outer.left || place.y != outer.top) {
            SetWindowPos(hwnd_, nullptr, place.x, place.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    SIZE OuterSize(int clientWidth, int clientHeight) const {
        const UINT dpi = GetDpiForWindow(hwnd_);
        const double ratio = dpi / DefaultDpi;
        RECT rect{0, 0, ToDevice(clientWidth, ratio), ToDevice(clientHeight, ratio)};
        AdjustWindowRectExForDpi(&rect, WindowStyle, FALSE, WindowExStyle, dpi);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    LRESULT Respond(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // The window sends itself messages while it is made, before the form that asked for
        // it is ready to hear of them.
        if (!ready_) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        if (const auto pointer = PointerMessageOf(message)) {
            const double ratio = PixelRatio();
            events_.PointerInput({.Action = pointer->Action,
                                  .Button = pointer->Button,
                                  .Shift = ShiftFrom(wParam),
                                  .X = GET_X_LPARAM(lParam) / ratio,
                                  .Y = GET_Y_LPARAM(lParam) / ratio});
            return 0;
        }
        switch (message) {
            case WM_POINTERDOWN:
            case WM_POINTERUPDATE:
            case WM_POINTERUP:
            case WM_POINTERCAPTURECHANGED: {
                POINTER_INPUT_TYPE type = PT_POINTER;
                GetPointerType(GET_POINTERID_WPARAM(wParam), &type);
                if (!IsTouchOrPen(type) && message != WM_POINTERCAPTURECHANGED) {
                    return DefWindowProcW(hwnd, message, wParam, lParam);
                }
                // The window may move a pointer's capture to itself, as when the core
                // captures the mouse; only another window takes the contact away.
                if (message == WM_POINTERCAPTURECHANGED && reinterpret_cast<HWND>(lParam) == hwnd) {
                    return 0;
                }
                POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(hwnd, &at);
                const double ratio = PixelRatio();
                if (const auto input = touch_.Input(message, wParam, type, at.x / ratio,
                                                    at.y / ratio, KeysHeld())) {
                    events_.PointerInput(*input);
                }
                // Handled here, they make no mouse messages.
                return 0;
            }
            case WM_GETMINMAXINFO: {
                const SIZE smallest = OuterSize(minClient_.cx, minClient_.cy);
                auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
                limits->ptMinTrackSize = {smallest.cx, smallest.cy};
                return 0;
            }
            case WM_SIZE:
                if (wParam != SIZE_MINIMIZED) {
                    const double ratio = PixelRatio();
                    events_.ClientResized(ToLogical(LOWORD(lParam), ratio),
                                          ToLogical(HIWORD(lParam), ratio));
                }
                return 0;
            case WM_DPICHANGED: {
                // The form paints at the new ratio first, so that the resize that follows
                // finds its pixels already at the new scale.
                events_.PixelRatioChanged();
                const auto* suggested = reinterpret_cast<const RECT*>(lParam);
                SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                return 0;
            }
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(hwnd, &paint);
                if (shown_) {
                    const RECT& r = paint.rcPaint;
                    BlitPixels(dc, *shown_, {r.left, r.top, r.right, r.bottom});
                }
                EndPaint(hwnd, &paint);
                return 0;
            }
            case WM_ERASEBKGND:
                // The pixels cover the client area; erasing first would make it flicker.
                return 1;
            case WM_CLOSE:
                events_.CloseRequested();
                return 0;
            case WM_USER:
                events_.MessagePosted(message, static_cast<int>(wParam), static_cast<int>(lParam));
                return 0;
            case WM_QUERYENDSESSION:
                return TRUE;
            case WM_ENDSESSION:
                // Windows may end the process as soon as this returns, so the program ends
                // here, its window destroyed, without returning.
                if (wParam) {
                    events_.SessionEnding();
                }
                return 0;
            default:
                return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    TWindowEvents& events_;
    HWND hwnd_ = nullptr;
    SIZE minClient_{0, 0};
    TTouchContact touch_;
    const TPixels* shown_ = nullptr;
    bool ready_ = false;
};

std::atomic<bool> wakePosted{false};

LRESULT CALLBACK WakeProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WakeMessage) {
        wakePosted = false;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Win32Backend final : public TBackend {
  public:
    Win32Backend() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Double clicks arrive as messages of their own only with CS_DBLCLKS.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = Win32Window::Procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ProgramIconId));
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(ProgramIconId), IMAGE_ICON,
                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.lpszClassName = WindowClassName;
        RegisterClassExW(&windowClass);

        WNDCLASSEXW wakeClass{};
        wakeClass.cbSize = sizeof wakeClass;
        wakeClass.lpfnWndProc = WakeProcedure;
        wakeClass.hInstance = instance;
        wakeClass.lpszClassName = WakeClassName;
        RegisterClassExW(&wakeClass);
        wakeWindow_ = CreateWindowExW(0, WakeClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr);

        // The pause between frames of a falling disc is a few milliseconds; the default
        // timer period of 15.6 ms would stretch every one of them.
        timeBeginPeriod(1);
    }

    ~Win32Backend() override {
        timeEndPeriod(1);
        for (const auto& [key, font] : fonts_) {
            DeleteObject(font);
        }
        if (wakeWindow_) {
            DestroyWindow(wakeWindow_);
        }
    }

    std::string ProgramPath() const override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length =
                GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length < path.size()) {
                path.resize(length);
                return Narrow(path);
            }
            path.resize(path.size() * 2);
        }
    }

    std::unique_ptr<TNativeWindow> CreateNativeWindow(TWindowEvents& events) override {
        return std::make_unique<Win32Window>(events);
    }

    void ProcessPending() override {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The core ends its loop by its own rules; nothing here asks to quit.
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    void WaitForInput() override {
        // Unlike WaitMessage, this returns for messages that were already in the queue when
        // something last looked at it without taking them.
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ProcessPending();
    }

    void Wake() override {
        if (!wakePosted.exchange(true)) {
            PostMessageW(wakeWindow_, WakeMessage, 0, 0);
        }
    }

    void Sleep(unsigned milliseconds) override { ::Sleep(milliseconds); }

    void ShowModalBox(TNativeWindow* owner, const std::string& title, const std::string& text,
                      const std::function<bool()>& abandoned) override {
        if (abandoned()) {
            return;
        }
        const HWND ownerHandle = owner ? static_cast<Win32Window*>(owner)->Handle() : nullptr;
        OpenBox box{.Owner = ownerHandle, .Abandoned = &abandoned};
        OpenBox* const outer = openBox;
        openBox = &box;
        const HHOOK hook =
            SetWindowsHookExW(WH_CBT, WatchBoxActivation, nullptr, GetCurrentThreadId());
        MessageBoxW(ownerHandle, Widen(text).c_str(), Widen(title).c_str(), MB_OK);
        if (hook) {
            UnhookWindowsHookEx(hook);
        }
        openBox = outer;
    }

    TTextSize MeasureText(const TFont& font, const std::string& text) override {
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ before = SelectObject(dc, FontFor(font, 1.0));
        const std::wstring wide = Widen(text);
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, before);
        DeleteDC(dc);
        return {static_cast<int>(size.cx), static_cast<int>(std::max(size.cy, metrics.tmHeight))};
    }

    void DrawText(TPixels& pixels, const TRect& clip, const TRect& box, double ratio,
                  const TFont& font, TColor color, TTextAlign align,
                  const std::string& text) override {
        const TRect changed =
            Intersection(Intersection(clip, box), {0, 0, pixels.Width, pixels.Height});
        if (changed.Width() <= 0 || box.Width() <= 0 || box.Height() <= 0) {
            return;
        }
        // GDI draws the text onto a copy of the pixels beneath it, so that its smoothed edges
        // blend with what is there; the copy then goes back within the clip.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = box.Width();
        info.bmiHeader.biHeight = -box.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) {
            return;
        }
        auto* canvas = static_cast<std::uint32_t*>(bits);
        auto CanvasRow = [&](int y) {
            return canvas + static_cast<std::size_t>(y - box.Top) * box.Width() - box.Left;
        };
        for (int y = changed.Top; y < changed.Bottom; ++y) {
            std::copy(pixels.Row(y) + changed.Left, pixels.Row(y) + changed.Right,
                      CanvasRow(y) + changed.Left);
        }

        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ bitmapBefore = SelectObject(dc, bitmap);
        const HGDIOBJ fontBefore = SelectObject(dc, FontFor(font, ratio));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(color.Red, color.Green, color.Blue));
        RECT area{0, 0, box.Width(), box.Height()};
        const UINT placement =
            align == TTextAlign::Centre ? DT_CENTER | DT_VCENTER : DT_LEFT | DT_TOP;
        std::wstring wide = Widen(text);
        DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &area,
                  DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | placement);
        GdiFlush();
        SelectObject(dc, fontBefore);
        SelectObject(dc, bitmapBefore);
        DeleteDC(dc);

        // GDI clears the top byte of the pixels it draws text on.
        for (int y = changed.Top; y < changed.Bottom; ++y) {
            const std::uint32_t* from = CanvasRow(y);
            std::uint32_t* to = pixels.Row(y);
            for (int x = changed.Left; x < changed.Right; ++x) {
                to[x] = from[x] | OpaquePixel;
            }
        }
        DeleteObject(bitmap);
    }

    TColor SystemColor(TSystemColor color) override {
        const COLORREF value = GetSysColor(SystemColorIndex(color));
        return {GetRValue(value), GetGValue(value), GetBValue(value)};
    }

  private:
    static int SystemColorIndex(TSystemColor color) {
        switch (color) {
            case TSystemColor::clBtnFace:
                return COLOR_BTNFACE;
            case TSystemColor::clWindowText:
                return COLOR_WINDOWTEXT;
            case TSystemColor::clBtnHighlight:
                return COLOR_BTNHIGHLIGHT;
            case TSystemColor::clBtnShadow:
                return COLOR_BTNSHADOW;
        }
        return COLOR_BTNFACE;
    }

    // A font's height is the height of its characters' cell without the leading, in
    // logical pixels, as the window was designed; GDI takes it as a negative height.
    // MS Sans Serif is a bitmap font drawn for a few small sizes, which turns coarse at
    // 150 % and 200 %; Microsoft Sans Serif is its outline successor with the same shapes
    // and metrics, and every Windows has it.
    HFONT FontFor(const TFont& font, double ratio) {
        const int height = std::max(1, ToDevice(font.Height, ratio));
        const auto key = std::make_tuple(font.Name, height, font.Bold);
        if (const auto found = fonts_.find(key); found != fonts_.end()) {
            return found->second;
        }
        const HFONT created = CreateFontW(
            -height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
            OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
            Widen(font.Name == "MS Sans Serif" ? "Microsoft Sans Serif" : font.Name).c_str());
        fonts_.emplace(key, created);
        return created;
    }

    HWND wakeWindow_ = nullptr;
    std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
};

}  // namespace

std::unique_ptr<TBackend> CreateBackend(const char*) {
    return std::make_unique<Win32Backend>();
}
