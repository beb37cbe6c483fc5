// The Win32 backend's own tests, run under Wine at several of Windows' scales: the window
// shows every device pixel of its client area at any size from the frame it lends, and shows
// it again without the core; text comes as coverage; a window the system refuses ends the
// program; sizes stay within what 32 bits hold; GDI keeps a bounded number of fonts; and the
// pointer messages of fingers and pens become the window's pointer input.

// The core comes first: windows.h makes macros of names it declares itself.
#include "platform/Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/Extents.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GdiText.h"
#include "platform/win32/TouchInput.h"

namespace {

// What a window shows where nothing painted it since the test filled it.
constexpr COLORREF Unpainted = RGB(255, 0, 255);
// The form's own colour, which its controls cover everywhere.
constexpr TColor FormColour{0, 160, 0};
constexpr char Caption[] = "Every pixel";

// The window's client area as it is on screen, in device pixels, as 0x00RRGGBB.
std::vector<std::uint32_t> ShownPixels(HWND window, int width, int height) {
    std::optional<TDib> copy = TDib::Make(width, height);
    if (!copy) {
        ADD_FAILURE() << "no bitmap of " << width << " x " << height;
        return {};
    }
    HDC screen = GetDC(window);
    BitBlt(copy->Dc(), 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    GdiFlush();
    const TPixelView view = copy->View();
    std::vector<std::uint32_t> shown(view.Data, view.Data + std::size_t(width) * height);
    for (std::uint32_t& pixel : shown) {
        pixel &= 0xFFFFFF;
    }
    return shown;
}

// The frame the window keeps for its client area, as the core painted it last: this window
// lends it as it is.
std::vector<std::uint32_t> FramePixels(TNativeWindow& window, TPoint& size) {
    size = window.ClientDeviceSize();
    const TRect whole{0, 0, size.X, size.Y};
    const TPixelView frame = window.BeginPaint(std::span(&whole, 1));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < frame.Height; ++y) {
        pixels.insert(pixels.end(), frame.Row(y), frame.Row(y) + frame.Width);
    }
    window.EndPaint();
    return pixels;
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
// right and one along the bottom, each with a raised edge, and a navy view in the middle that
// counts its paints.
class WindowEdgesTest : public testing::Test {
  protected:
    WindowEdgesTest() : application_("quatrolle") {
        form_.SetCaption(Caption);
        form_.Color = FormColour;
        const auto panel = [this](TAlign align, int width, int height) {
            auto* made = new TPanel(&form_);  // the form owns it
            made->Align = align;
            made->SetBounds(0, 0, width, height);
            return made;
        };
        panel(TAlign::alTop, 0, 52)->SetCaption("Joueur 1");
        panel(TAlign::alBottom, 0, 41)->SetCaption("0");
        panel(TAlign::alRight, 142, 0);
        auto* view = new TPaintBox(&form_);
        view->Align = TAlign::alClient;
        view->OnPaint = [this, view](TObject*) {
            ++viewPaints_;
            view->Canvas.Brush.Color = clNavy;
            view->Canvas.Pen.Color = clNavy;
            view->Canvas.Rectangle(0, 0, view->Width(), view->Height());
        };
        form_.SetDesignBounds(10, 10, 696, 442);
        form_.ShowAtDesignPlace();
        Application->ProcessMessages();
        window_ = FindWindowW(L"QuatrolleWindow", L"Every pixel");
    }

    TApplication application_;
    TForm form_;
    HWND window_ = nullptr;
    int viewPaints_ = 0;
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
        // frame does not reach it.
        const std::vector<std::uint32_t> shown = ShownPixels(window_, size.cx, size.cy);
        TPoint frameSize;
        const std::vector<std::uint32_t> frame = FramePixels(*form_.NativeWindow(), frameSize);
        int unpainted = 0;
        int differing = 0;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                const std::uint32_t seen = shown[static_cast<std::size_t>(y) * size.cx + x];
                if (x >= frameSize.X || y >= frameSize.Y || seen == 0xFF00FF) {
                    ++unpainted;
                } else if (seen != (frame[std::size_t(y) * frameSize.X + x] & 0xFFFFFF)) {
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

std::string ColourText(std::uint32_t pixel) {
    std::ostringstream text;
    text << "(" << (pixel >> 16 & 0xFF) << ", " << (pixel >> 8 & 0xFF) << ", " << (pixel & 0xFF)
         << ") ";
    return text.str();
}

// The colours along one edge of the client area, from the top or the left, each run of equal
// pixels once, whatever its length.
std::string EdgeColours(const std::vector<std::uint32_t>& shown, SIZE size, bool rightEdge) {
    const int length = rightEdge ? size.cy : size.cx;
    std::string colours;
    for (int i = 0; i < length; ++i) {
        const std::size_t at = rightEdge ? std::size_t(i) * size.cx + size.cx - 1
                                         : std::size_t(size.cy - 1) * size.cx + i;
        const std::size_t before = rightEdge ? at - size.cx : at - 1;
        if (i == 0 || shown[at] != shown[before]) {
            colours += ColourText(shown[at]);
        }
    }
    return colours;
}

// The panels along the right and the bottom reach the client area's last device column and
// row at every size, as at the first: no seam shows the form's colour between them and the
// window's edge.
TEST_F(WindowEdgesTest, ThePanelsReachTheRightAndBottomEdgesAtEverySize) {
    ASSERT_NE(window_, nullptr);
    const std::vector<SIZE> sizes = SweptSizes(form_.PixelRatio());
    std::string firstRight;
    std::string firstBottom;
    int sizesUnlikeTheFirst = 0;
    for (const SIZE size : sizes) {
        ResizeClientArea(window_, size.cx, size.cy);
        Application->ProcessMessages();
        const std::vector<std::uint32_t> shown = ShownPixels(window_, size.cx, size.cy);
        ASSERT_EQ(shown.size(), std::size_t(size.cx) * size.cy);
        const std::string right = EdgeColours(shown, size, true);
        const std::string bottom = EdgeColours(shown, size, false);
        if (firstRight.empty()) {
            firstRight = right;
            firstBottom = bottom;
            const std::string form = ColourText(PackColor(FormColour) & 0xFFFFFF);
            EXPECT_EQ(right.find(form), std::string::npos) << "the first right edge: " << right;
            EXPECT_EQ(bottom.find(form), std::string::npos) << "the first bottom edge: " << bottom;
        }
        EXPECT_EQ(right, firstRight) << "right edge at " << size.cx << " x " << size.cy;
        EXPECT_EQ(bottom, firstBottom) << "bottom edge at " << size.cx << " x " << size.cy;
        sizesUnlikeTheFirst += right != firstRight || bottom != firstBottom;
    }
    std::printf(
        "at %d dpi: %zu client sizes, %d whose right or bottom edge differs from the first\n",
        static_cast<int>(GetDpiForWindow(window_)), sizes.size(), sizesUnlikeTheFirst);
}

TEST_F(WindowEdgesTest, TheWindowShowsItsFrameAgainWithoutTheCore) {
    ASSERT_NE(window_, nullptr);
    TPoint size;
    const std::vector<std::uint32_t> frame = FramePixels(*form_.NativeWindow(), size);
    const int paintsBefore = viewPaints_;
    FillClientArea(window_, Unpainted);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    GdiFlush();

    const std::vector<std::uint32_t> shown = ShownPixels(window_, size.X, size.Y);
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        differing += shown[i] != (frame[i] & 0xFFFFFF);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(viewPaints_, paintsBefore);
}

TEST_F(WindowEdgesTest, TheFramesPixelsAreOpaqueUnderItsText) {
    TPoint size;
    const std::vector<std::uint32_t> frame = FramePixels(*form_.NativeWindow(), size);
    ASSERT_EQ(frame.size(), std::size_t(size.X) * size.Y);
    int transparent = 0;
    for (const std::uint32_t pixel : frame) {
        transparent += (pixel & OpaquePixel) != OpaquePixel;
    }
    EXPECT_EQ(transparent, 0);
}

// Texts of the game's fonts at ratios Windows offers.
// Small sizes keep sharp edges where the font's own table of sizes asks for them, as the
// Liberation fonts that Wine puts in place of the game's do up to about 17 pixels.
struct TextCase {
    const char* name;
    TFont font;
    double ratio;
    const char* text;
    bool smoothed;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

const TextCase kTexts[] = {
    {"a_caption_at_100_percent", {.Name = "MS Sans Serif", .Height = 11}, 1.0, "Joueur 1", false},
    {"a_caption_at_150_percent", {.Name = "MS Sans Serif", .Height = 11}, 1.5, "Joueur 2", false},
    {"a_bold_count_at_200_percent",
     {.Name = "MS Sans Serif", .Height = 16, .Bold = true},
     2.0,
     "42",
     true},
    {"an_accented_turn_at_250_percent",
     {.Name = "Times New Roman", .Height = 24},
     2.5,
     "égalité",
     true},
};

class TextCoverageTest : public testing::TestWithParam<TextCase> {
  protected:
    TApplication application_{"quatrolle"};
};

TEST_P(TextCoverageTest, TheMaskCoversTheGlyphsInTheLayoutBoxOfTheFontAtTheRatio) {
    const TextCase& c = GetParam();
    TBackend& backend = Application->Backend();
    const TTextMask mask = backend.RasteriseText(c.font, c.ratio, c.text);

    // The layout box is the text's size in the same font made as large as the ratio makes it.
    TFont scaled = c.font;
    scaled.Height = static_cast<int>(std::lround(c.font.Height * c.ratio));
    const TTextSize size = backend.MeasureText(scaled, c.text);
    EXPECT_EQ(mask.Advance, size.Width);
    EXPECT_EQ(mask.LineHeight, size.Height);

    ASSERT_EQ(mask.Coverage.size(), std::size_t(mask.Width) * mask.Height);
    EXPECT_GE(mask.Origin.X, 0);
    EXPECT_GE(mask.Origin.Y, 0);
    EXPECT_LE(mask.Origin.X + mask.Advance, mask.Width);
    EXPECT_LE(mask.Origin.Y + mask.LineHeight, mask.Height);

    // Glyphs cover some pixels whole, and their edges are smoothed in grey at the larger sizes.
    const auto count = [&](auto which) {
        return std::count_if(mask.Coverage.begin(), mask.Coverage.end(), which);
    };
    EXPECT_GT(count([](std::uint8_t c) { return c == 255; }), 0);
    if (c.smoothed) {
        EXPECT_GT(count([](std::uint8_t c) { return c > 0 && c < 255; }), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCoverageTest, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextCoverage, ASpaceHasAnAdvanceButCoversNothing) {
    TApplication application("quatrolle");
    const TTextMask mask =
        Application->Backend().RasteriseText({.Name = "MS Sans Serif", .Height = 11}, 2.0, " ");
    EXPECT_GT(mask.Advance, 0);
    EXPECT_TRUE(std::all_of(mask.Coverage.begin(), mask.Coverage.end(),
                            [](std::uint8_t c) { return c == 0; }));
}

TEST(TextCoverage, InkBeyondTheLayoutBoxIsKeptWithTheBoxMovedIntoTheMask) {
    TApplication application("quatrolle");
    // A serif j's tail reaches left of where the text begins.
    const TTextMask mask =
        Application->Backend().RasteriseText({.Name = "Times New Roman", .Height = 24}, 2.5, "j");
    ASSERT_GT(mask.Origin.X, 0);
    int inkLeftOfTheBox = 0;
    for (int y = 0; y < mask.Height; ++y) {
        for (int x = 0; x < mask.Origin.X; ++x) {
            inkLeftOfTheBox += mask.Coverage[std::size_t(y) * mask.Width + x] != 0;
        }
    }
    EXPECT_GT(inkLeftOfTheBox, 0);
}

// Client extents in logical pixels, as the core asks for them, in the device pixels of the
// window, which Windows keeps in 32-bit LONGs.
struct ExtentCase {
    const char* name;
    int logical;
    double ratio;
    int device;
};

const ExtentCase kExtents[] = {
    {"the_designed_width_at_100_percent", 688, 1.0, 688},
    {"half_a_pixel_rounds_away_from_zero", 5, 1.5, 8},
    {"the_largest_client_area_at_250_percent", MaxClientExtent, 2.5, 40960},
    {"beyond_the_largest_is_the_largest", 1'000'000'000, 2.5, 40960},
    {"below_zero_is_none", -20, 2.0, 0},
};

TEST(Extents, AClientExtentStaysWithinWhatTheCorePaintsInDevicePixels) {
    for (const ExtentCase& c : kExtents) {
        EXPECT_EQ(DeviceExtent(c.logical, c.ratio), c.device) << c.name;
    }
}

TEST(Extents, ConversionsOutOfRangeStopAtTheEndsOfAnInt) {
    EXPECT_EQ(ToDevice(INT_MAX, 2.0), INT_MAX);
    EXPECT_EQ(ToDevice(INT_MIN, 2.0), INT_MIN);
    EXPECT_EQ(ToDevice(-5, 1.5), -8);
    EXPECT_EQ(LogicalExtent(41, 1.5), 27);
    EXPECT_EQ(LogicalExtent(LONG_MAX, 0.75), INT_MAX);
    EXPECT_EQ(LogicalExtent(-3, 1.0), 0);
}

TEST(Extents, TheFrameCoversTheClientAreaUpToTheLargestTheCorePaints) {
    EXPECT_EQ(FrameSize(1377, 817, 2.0), (TPoint{1377, 817}));
    EXPECT_EQ(FrameSize(50000, 300, 2.0), (TPoint{32768, 300}));
    EXPECT_EQ(FrameSize(-1, 0, 1.0), (TPoint{0, 0}));
}

TEST(Extents, AWindowThatGivesNoResolutionHasTheDefaultOne) {
    EXPECT_EQ(RatioOfDpi(0), 1.0);
    EXPECT_EQ(RatioOfDpi(96), 1.0);
    EXPECT_EQ(RatioOfDpi(240), 2.5);
}

TEST(FrameBitmap, ABitmapWhoseBytesOverflowThirtyTwoBitsIsRefused) {
    EXPECT_TRUE(TDib::Make(1, 1));
    EXPECT_FALSE(TDib::Make(0, 5));
    // 23171 x 23171 pixels of 4 bytes are 2147580964 bytes, just beyond the most an int counts.
    EXPECT_FALSE(TDib::Make(23171, 23171));
}

// Refuses the game's windows as they are made, as a system out of room for them would.
LRESULT CALLBACK RefuseGameWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        wchar_t className[32] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), className, 32);
        if (std::wcscmp(className, L"QuatrolleWindow") == 0) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowCreationDeathTest, AWindowTheSystemRefusesEndsTheProgramSayingWhy) {
    EXPECT_EXIT(
        {
            SetWindowsHookExW(WH_CBT, RefuseGameWindows, nullptr, GetCurrentThreadId());
            TApplication application("quatrolle");
            TForm form;
            form.ShowAtDesignPlace();
            std::fprintf(stderr, "the form went on at ratio %g\n", form.PixelRatio());
            std::fflush(stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "quatrolle: could not make the game's window");
}

// A program that runs for days asks for text in ever new sizes, as a page zoomed through many
// ratios does: GDI keeps only some of the fonts made for them, and measures as well after it
// has let the others go.
TEST(GdiTextTest, KeepsFewerFontsThanItWasAskedFor) {
    constexpr int Heights = 200;
    TGdiText text;
    const TFont counter{"MS Sans Serif", 11};
    const TTextSize first = text.Measure(counter, "12");

    for (int height = 1; height <= Heights; ++height) {
        text.Measure({"MS Sans Serif", height}, "12");
    }

    EXPECT_LT(text.FontsKept(), std::size_t{Heights} / 2);
    const TTextSize again = text.Measure(counter, "12");
    EXPECT_EQ(again.Width, first.Width);
    EXPECT_EQ(again.Height, first.Height);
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

// An input as one line, such as "press left holding 8 by touch 7, primary".
std::string Describe(const TPointerInput& input) {
    static const char* const actions[] = {"press", "double press", "move", "release", "cancel"};
    static const char* const devices[] = {"mouse", "touch", "pen"};
    std::ostringstream line;
    line << actions[int(input.Action)] << (input.Button ? " left" : "");
    if (input.Action != TPointerAction::Cancel) {
        line << " holding " << input.Shift;
    }
    line << " by " << devices[int(input.Device)] << " " << input.PointerId
         << (input.Primary ? ", primary" : "");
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
     {"press left holding 8 by touch 7, primary", "move holding 8 by touch 7, primary",
      "release left holding 0 by touch 7, primary"}},
    {"a_pen_moves_above_the_screen_then_touches_and_moves",
     {{WM_POINTERUPDATE, 3, Primary, PT_PEN},
      {WM_POINTERDOWN, 3, Touching, PT_PEN},
      {WM_POINTERUPDATE, 3, Touching, PT_PEN},
      {WM_POINTERUP, 3, Primary, PT_PEN}},
     {"move holding 0 by pen 3, primary", "press left holding 8 by pen 3, primary",
      "move holding 8 by pen 3, primary", "release left holding 0 by pen 3, primary"}},
    {"a_second_finger_comes_with_its_number_and_not_as_primary",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH},
      {WM_POINTERDOWN, 8, Second, PT_TOUCH},
      {WM_POINTERUPDATE, 8, Second, PT_TOUCH},
      {WM_POINTERUP, 7, Primary, PT_TOUCH},
      {WM_POINTERUP, 8, POINTER_MESSAGE_FLAG_INRANGE, PT_TOUCH}},
     {"press left holding 8 by touch 7, primary", "press left holding 8 by touch 8",
      "move holding 8 by touch 8", "release left holding 0 by touch 7, primary",
      "release left holding 0 by touch 8"}},
    {"a_contact_the_system_cancels",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH},
      {WM_POINTERUP, 7, Primary | POINTER_MESSAGE_FLAG_CANCELED, PT_TOUCH}},
     {"press left holding 8 by touch 7, primary", "cancel by touch 7, primary"}},
    {"a_contact_another_window_captures",
     {{WM_POINTERDOWN, 7, Touching, PT_TOUCH}, {WM_POINTERCAPTURECHANGED, 7, 0, PT_TOUCH}},
     {"press left holding 8 by touch 7, primary", "cancel by touch 7"}},
    {"a_mouse_sends_mouse_messages_instead",
     {{WM_POINTERDOWN, 1, Touching, PT_MOUSE}, {WM_POINTERUP, 1, Primary, PT_MOUSE}},
     {}},
};

class TouchContactTest : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchContactTest, EachContactComesWithItsNumber) {
    std::vector<std::string> inputs;
    for (const PointerMessage& m : GetParam().messages) {
        const WPARAM wParam = MAKEWPARAM(m.pointer, m.flags);
        if (const auto input = TouchInputOf(m.message, wParam, m.type, 12.5, 30, 0)) {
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
