// The Win32 backend's own tests, run under Wine at several of Windows' scales: the window
// paints every device pixel of its client area at any size, its pixels are opaque, and the
// pointer messages of fingers and pens become the window's pointer input.

// The core comes first: windows.h makes macros of names it declares itself.
#include "platform/Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/TouchInput.h"

namespace {

// What a window shows where nothing painted it since the test filled it.
constexpr COLORREF Unpainted = RGB(255, 0, 255);
constexpr char Caption[] = "Every pixel";

// The window's client area as it is on screen, in device pixels, as 0x00RRGGBB.
std::vector<std::uint32_t> ShownPixels(HWND window, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    HDC screen = GetDC(window);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> shown(first, first + static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : shown) {
        pixel &= 0xFFFFFF;
    }
    SelectObject(memory, before);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return shown;
}

void FillClientArea(HWND window, COLORREF colour) {
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    GdiFlush();
}

// Gives the client area a size in device pixels, as the user does by dragging an edge.
void ResizeClientArea(HWND window, int width, int height) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                             FALSE, 0, GetDpiForWindow(window));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window laid out as the game's is at its edges: a strip along the top, a panel along the
// right and one along the bottom, each with a raised edge, and a navy area in the middle.
class WindowEdgesTest : public testing::Test {
  protected:
    WindowEdgesTest() : application_("quatrolle") {
        form_.SetCaption(Caption);
        const auto panel = [this](TAlign align, int width, int height) {
            auto* made = new TPanel(&form_);  // the form owns it
            made->Align = align;
            made->SetBounds(0, 0, width, height);
            return made;
        };
        panel(TAlign::alTop, 0, 52)->SetCaption("Joueur 1");
        panel(TAlign::alBottom, 0, 41)->SetCaption("0");
        panel(TAlign::alRight, 142, 0);
        TPanel* middle = panel(TAlign::alClient, 0, 0);
        middle->BevelOuter = TBevelCut::bvNone;
        middle->Color = clNavy;
        form_.SetDesignBounds(10, 10, 696, 442);
        form_.ShowAtDesignPlace();
        Application->ProcessMessages();
        window_ = FindWindowW(L"QuatrolleWindow", L"Every pixel");
    }

    TApplication application_;
    TForm form_;
    HWND window_ = nullptr;
};

// Client sizes a little larger than the window's designed one at the present scale, odd and
// even, in both directions; none of them is the size the window opens at.
std::vector<SIZE> SweptSizes(double ratio) {
    const int width = static_cast<int>(std::lround(688 * ratio));
    const int height = static_cast<int>(std::lround(408 * ratio));
    std::vector<SIZE> sizes;
    for (int across = 1; across <= 6; ++across) {
        for (int down = 1; down <= 6; ++down) {
            sizes.push_back({width + across, height + down});
        }
    }
    return sizes;
}

TEST_F(WindowEdgesTest, EveryDevicePixelOfTheClientAreaIsTheWindowsAtEverySize) {
    ASSERT_NE(window_, nullptr);
    const double ratio = form_.PixelRatio();
    const std::vector<SIZE> sizes = SweptSizes(ratio);
    int sizesWithUnpainted = 0;
    for (const SIZE size : sizes) {
        FillClientArea(window_, Unpainted);
        ResizeClientArea(window_, size.cx, size.cy);
        Application->ProcessMessages();
        RECT client{};
        GetClientRect(window_, &client);
        ASSERT_EQ(client.right, size.cx);
        ASSERT_EQ(client.bottom, size.cy);

        // A pixel is left unpainted where it still shows the fill, or where the window's
        // pixels do not reach it.
        const std::vector<std::uint32_t> shown = ShownPixels(window_, size.cx, size.cy);
        const TPixels& pixels = form_.Pixels();
        int unpainted = 0;
        int differing = 0;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                const std::uint32_t seen = shown[static_cast<std::size_t>(y) * size.cx + x];
                if (x >= pixels.Width || y >= pixels.Height || seen == 0xFF00FF) {
                    ++unpainted;
                } else if (seen != (pixels.Row(y)[x] & 0xFFFFFF)) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(unpainted, 0) << size.cx << " x " << size.cy << " device pixels";
        EXPECT_EQ(differing, 0) << size.cx << " x " << size.cy << " device pixels";
        sizesWithUnpainted += unpainted > 0;
    }
    std::printf(
        "at %d dpi: %zu client sizes from %ld x %ld to %ld x %ld, %d with unpainted "
        "pixels\n",
        static_cast<int>(GetDpiForWindow(window_)), sizes.size(), sizes.front().cx,
        sizes.front().cy, sizes.back().cx, sizes.back().cy, sizesWithUnpainted);
}

TEST_F(WindowEdgesTest, TheWindowsPixelsAreOpaqueUnderItsText) {
    const TPixels& pixels = form_.Pixels();
    int transparent = 0;
    for (const std::uint32_t pixel : pixels.Data) {
        transparent += (pixel & OpaquePixel) != OpaquePixel;
    }
    EXPECT_EQ(transparent, 0);
}

// One pointer message of a finger or a pen, with its flags as Windows packs them.
struct PointerMessage {
    UINT message;
    UINT32 pointer;
    UINT flags;  // POINTER_MESSAGE_FLAG_*
    POINTER_INPUT_TYPE type;
};

constexpr UINT Primary = POINTER_MESSAGE_FLAG_PRIMARY | POINTER_MESSAGE_FLAG_INRANGE;
constexpr UINT Touching =
    Primary | POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
constexpr UINT Second = POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_INCONTACT |
                        POINTER_MESSAGE_FLAG_FIRSTBUTTON;

std::string Describe(const TPointerInput& input) {
    static const char* const actions[] = {"press", "double press", "move", "release", "cancel"};
    static const char* const devices[] = {"mouse", "touch", "pen"};
    std::ostringstream line;
    line << actions[int(input.Action)] << (input.Button ? " left" : "");
    if (input.Action != TPointerAction::Cancel) {
        line << " holding " << input.Shift;
    }
    line << " by " << devices[int(input.Device)];
    return line.str();
}

struct TouchCase {
    const char* name;
    std::vector<PointerMessage> messages;
    std::vector<std::string> inputs;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

const TouchCase kTouches[] = {
    {"a_finger_touches_moves_and_lifts",
     {{WM_POINTERDOWN, 7, Touching | POINTER_MESSAGE_FLAG_NEW, PT_TOUCH},
      {WM_POINTERUPDATE, 7, Touching, PT_TOUCH},
      {WM_POINTERUP, 7, Primary, PT_TOUCH}},
     {"press left holding 8 by touch", "move holding 8 by touch",
      "release left holding 0 by touch"}},
    {"a_pen_moves_above_the_screen_then_touches",
     {{WM_POINTERUPDATE, 3, Primary, PT_PEN},
      {WM_POINTERDOWN, 3, Touching, PT_PEN},
      {WM_POINTERUP, 3, Primary, PT_PEN}},
     {"move holding 0 by pen", "press left holding 8 by pen", "release left holding 0 by pen"}},
    {"a_second_finger_is_left_out",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH},
      {WM_POINTERDOWN, 8, Second, PT_TOUCH},
      {WM_POINTERUPDATE, 8, Second, PT_TOUCH},
      {WM_POINTERUP, 7, Primary, PT_TOUCH},
      {WM_POINTERUP, 8, POINTER_MESSAGE_FLAG_INRANGE, PT_TOUCH}},
     {"press left holding 8 by touch", "release left holding 0 by touch"}},
    {"a_contact_the_system_cancels",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH},
      {WM_POINTERUP, 7, Primary | POINTER_MESSAGE_FLAG_CANCELED, PT_TOUCH}},
     {"press left holding 8 by touch", "cancel by touch"}},
    {"a_contact_another_window_captures",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH},
      {WM_POINTERCAPTURECHANGED, 8, 0, PT_TOUCH},
      {WM_POINTERCAPTURECHANGED, 7, 0, PT_TOUCH},
      {WM_POINTERCAPTURECHANGED, 7, 0, PT_TOUCH}},
     {"press left holding 8 by touch", "cancel by touch"}},
    {"a_mouse_sends_mouse_messages_instead",
     {{WM_POINTERDOWN, 1, Touching, PT_MOUSE}, {WM_POINTERUP, 1, Primary, PT_MOUSE}},
     {}},
};

class TouchContactTest : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchContactTest, TheFirstContactIsThePointer) {
    TTouchContact contact;
    std::vector<std::string> inputs;
    for (const PointerMessage& m : GetParam().messages) {
        const WPARAM wParam = MAKEWPARAM(m.pointer, m.flags);
        if (const auto input = contact.Input(m.message, wParam, m.type, 12.5, 30, 0)) {
            if (input->Action != TPointerAction::Cancel) {
                EXPECT_EQ(input->X, 12.5);
                EXPECT_EQ(input->Y, 30);
            }
            inputs.push_back(Describe(*input));
        }
    }
    EXPECT_EQ(inputs, GetParam().inputs);
}

INSTANTIATE_TEST_SUITE_P(Messages, TouchContactTest, testing::ValuesIn(kTouches),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
