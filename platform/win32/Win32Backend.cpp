// The backend on the Win32 API, for Windows:
// - one top-level window per form, whose frame is a DIB section that the core paints into
//   and that GDI copies to the window, and again on WM_PAINT without asking the core;
// - the client area's size in device pixels, the ratio from the window's DPI, and its changes;
// - mouse messages, double clicks among them, and the pointer messages of every finger and pen
//   with its number and whether it is the primary one (TouchInput.h), and the mouse's capture;
// - the window placed by the frame the user sees, and cloaked until it stands there, its
//   minimum size, its close box, and the session's end;
// - the thread's message queue as the event loop, woken by a message-only window, with the
//   system's timer at a millisecond for the pauses;
// - MessageBoxW as the modal box, centred on the work area of its owner's monitor, and closed
//   once abandoned;
// - GDI's fonts for measuring text and for its coverage (GdiText.h); the system's colours
//   where the player turned high contrast on.

#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/win32/Extents.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GdiText.h"
#include "platform/win32/TouchInput.h"

#include <windows.h>
// These need windows.h before them.
#include <dwmapi.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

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

// Without a window the game cannot go on, and none of it has been shown: the program says
// why on its standard error, where a console or whatever started it sees it, and ends. It
// shows no box, which would most likely fail as the window did.
[[noreturn]] void EndForWantOf(const char* what) {
    const DWORD error = GetLastError();
    char reason[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reason, sizeof reason, nullptr);
    // The system's text ends with a line break of its own.
    while (length > 0 && std::isspace(static_cast<unsigned char>(reason[length - 1]))) {
        reason[--length] = '\0';
    }
    std::fprintf(stderr, "quatrolle: could not make %s: error %lu %s\n", what, error, reason);
    std::exit(EXIT_FAILURE);
}

// Copies a rectangle of device pixels from one device context to the same place of another.
void Copy(HDC to, HDC from, const RECT& rect) {
    BitBlt(to, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, from, rect.left,
           rect.top, SRCCOPY);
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
    const TPoint place = CentredIn({work.left, work.top, work.right, work.bottom},
                                   {frame.right - frame.left, frame.bottom - frame.top});
    SetWindowPos(window, nullptr, place.X, place.Y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

// The desktop window manager's library is looked for when the program runs, so that a system
// without it places the window as well.
struct DesktopWindowManager {
    using GetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    GetWindowAttribute GetAttribute = nullptr;
    SetWindowAttribute SetAttribute = nullptr;
};

const DesktopWindowManager& Dwm() {
    static const DesktopWindowManager manager = [] {
        DesktopWindowManager found;
        if (const HMODULE library =
                LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            found.GetAttribute = std::bit_cast<DesktopWindowManager::GetWindowAttribute>(
                GetProcAddress(library, "DwmGetWindowAttribute"));
            found.SetAttribute = std::bit_cast<DesktopWindowManager::SetWindowAttribute>(
                GetProcAddress(library, "DwmSetWindowAttribute"));
        }
        return found;
    }();
    return manager;
}

// The frame that Windows 10 and 11 draw lies inside the window's rectangle, whose resize
// borders on the left, right and bottom are invisible. The desktop window manager tells the
// visible frame; where it cannot, as under Wine, which draws no such borders, the rectangle
// is the frame.
std::optional<RECT> VisibleFrame(HWND window, const RECT& outer) {
    RECT frame{};
    if (!Dwm().GetAttribute ||
        FAILED(Dwm().GetAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame))) {
        return std::nullopt;
    }
    // Anything but a frame within the rectangle is no answer, as for a window not yet shown.
    if (frame.left < outer.left || frame.top < outer.top || frame.right > outer.right ||
        frame.bottom > outer.bottom || frame.left >= frame.right || frame.top >= frame.bottom) {
        return std::nullopt;
    }
    return frame;
}

// Keeps a window from the user's eyes, or gives it back to them, while to everything else it
// stays as it is: the desktop window manager still composes a cloaked window that is shown,
// and tells its frame. False where the manager cannot cloak, as before Windows 8.
bool Cloak(HWND window, bool cloaked) {
    const BOOL value = cloaked ? TRUE : FALSE;
    return Dwm().SetAttribute &&
           SUCCEEDED(Dwm().SetAttribute(window, DWMWA_CLOAK, &value, sizeof value));
}

RECT ToRect(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Right, rect.Bottom};
}

class Win32Window final : public TNativeWindow {
  public:
    explicit Win32Window(TWindowEvents& events) : events_(events) {
        hwnd_ = CreateWindowExW(WindowExStyle, WindowClassName, L"", WindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
        if (!hwnd_) {
            EndForWantOf("the game's window");
        }
        ready_ = true;
    }

    ~Win32Window() override {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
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
        const double systemRatio = RatioOfDpi(GetDpiForSystem());
        const POINT corner{ToDevice(left, systemRatio), ToDevice(top, systemRatio)};
        // The window manager may know the window's borders only once it is shown, so the
        // window is shown cloaked and moved again, and the user first sees it where it belongs.
        const bool cloaked = Cloak(hwnd_, true);
        MoveFrameTo(corner);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        MoveFrameTo(corner);
        if (cloaked) {
            Cloak(hwnd_, false);
        }
    }

    void Hide() override { ShowWindow(hwnd_, SW_HIDE); }

    bool Shown() const override { return IsWindowVisible(hwnd_) != FALSE; }

    double PixelRatio() const override { return RatioOfDpi(GetDpiForWindow(hwnd_)); }

    // A minimised window has no client area; its frame keeps the size it had, for the
    // window's return.
    TPoint ClientDeviceSize() const override {
        if (IsIconic(hwnd_) && frame_) {
            return {frame_->View().Width, frame_->View().Height};
        }
        RECT client{};
        GetClientRect(hwnd_, &client);
        return FrameSize(client.right, client.bottom, PixelRatio());
    }

    TPixelView BeginPaint(std::span<const TRect> rects) override {
        lent_.assign(rects.begin(), rects.end());
        if (!FitFrame()) {
            return {};
        }
        // GDI may not yet have finished copying the frame to the window.
        GdiFlush();
        return frame_->View();
    }

    void EndPaint() override {
        const std::vector<TRect> rects = std::exchange(lent_, {});
        if (!frame_) {
            return;
        }
        HDC dc = GetDC(hwnd_);
        if (!dc) {
            // The frame holds them, and WM_PAINT shows them once the window can be drawn on.
            for (const TRect& rect : rects) {
                const RECT r = ToRect(rect);
                InvalidateRect(hwnd_, &r, FALSE);
            }
            return;
        }
        for (const TRect& rect : rects) {
            Copy(dc, frame_->Dc(), ToRect(rect));
        }
        ReleaseDC(hwnd_, dc);
        GdiFlush();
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
    // Gives the frame the client area's device size; the core paints a frame of a new size
    // whole. False if there is no room for it.
    bool FitFrame() {
        const TPoint size = ClientDeviceSize();
        if (!frame_ || frame_->View().Width != size.X || frame_->View().Height != size.Y) {
            frame_ = TDib::Make(size.X, size.Y);
        }
        return frame_.has_value();
    }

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
        const double ratio = RatioOfDpi(dpi);
        RECT rect{0, 0, DeviceExtent(clientWidth, ratio), DeviceExtent(clientHeight, ratio)};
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
                if (const auto input = TouchInputOf(message, wParam, type, at.x / ratio,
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
                // The message's own size has 16 bits a side; the client rectangle has them all.
                if (wParam != SIZE_MINIMIZED) {
                    RECT client{};
                    GetClientRect(hwnd, &client);
                    const double ratio = PixelRatio();
                    events_.ClientResized(LogicalExtent(client.right, ratio),
                                          LogicalExtent(client.bottom, ratio));
                }
                return 0;
            case WM_DPICHANGED: {
                // The form takes the new ratio first, so that the resize that follows is
                // painted at it.
                events_.PixelRatioChanged();
                const auto* suggested = reinterpret_cast<const RECT*>(lParam);
                SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                return 0;
            }
            case WM_PAINT: {
                // The frame holds what the core painted last, so the core is not asked.
                PAINTSTRUCT paint;
                if (HDC dc = ::BeginPaint(hwnd, &paint); dc && frame_) {
                    Copy(dc, frame_->Dc(), paint.rcPaint);
                }
                ::EndPaint(hwnd, &paint);
                return 0;
            }
            case WM_ERASEBKGND:
                // The frame covers the client area; erasing first would make it flicker.
                return 1;
            case WM_CLOSE:
                events_.CloseRequested();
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
    // The client area's pixels, once it has a size, and the rectangles lent of them.
    std::optional<TDib> frame_;
    std::vector<TRect> lent_;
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
        if (!wakeWindow_) {
            EndForWantOf("the window that wakes the event loop");
        }

        // The pause between frames of a falling disc is a few milliseconds; the default
        // timer period of 15.6 ms would stretch every one of them.
        timeBeginPeriod(1);
    }

    ~Win32Backend() override {
        timeEndPeriod(1);
        DestroyWindow(wakeWindow_);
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
        return text_.Measure(font, text);
    }

    TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) override {
        return text_.Rasterise(font, ratio, text);
    }

    // Windows 10 and 11 show the core's palette by their own default; the colours a player
    // chooses are those of high contrast, which the window then takes too.
    std::optional<TColor> SystemColor(TSystemColor color) override {
        HIGHCONTRASTW contrast{};
        contrast.cbSize = sizeof contrast;
        if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) ||
            !(contrast.dwFlags & HCF_HIGHCONTRASTON)) {
            return std::nullopt;
        }
        const COLORREF value = GetSysColor(SystemColorIndex(color));
        return TColor{GetRValue(value), GetGValue(value), GetBValue(value)};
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

    HWND wakeWindow_ = nullptr;
    TGdiText text_;
};

}  // namespace

std::unique_ptr<TBackend> CreateBackend(const char*) {
    return std::make_unique<Win32Backend>();
}
