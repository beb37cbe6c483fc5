#pragma once

// What the controls need of the system they run on. Every rule of how the window looks and
// behaves lives with the controls; a backend only carries pixels, input and text between
// them and one window system. The program links exactly one backend, which supplies
// CreateBackend. Its duties:
//
// | Duty                          | Calls                                                      |
// |-------------------------------|------------------------------------------------------------|
// | a window and its caption,     | CreateNativeWindow; SetCaption, SetClientSize,             |
// |   size, icon and place        |   SetMinClientSize, ClientSizeWhenShown, SetIcon, Show,    |
// |                               |   Hide, Shown                                              |
// | the window's frame of pixels  | ClientDeviceSize, PixelRatio, BeginPaint, EndPaint; shows  |
// |                               |   the frame again by itself whenever the system asks       |
// | what happens to the window    | TWindowEvents: pointer, resize, ratio, close, session end; |
// |                               |   the tallest client area worth giving at a width          |
// | the pointer's capture         | SetCapture                                                 |
// | text                          | MeasureText, RasteriseText; SetControlText for assistive   |
// |                               |   technology                                               |
// | the event loop's waiting      | ProcessPending, WaitForInput, Wake, Sleep, Now             |
// | the modal box                 | ShowModalBox                                               |
// | the desktop's colours         | SystemColor                                                |
//
// Posted messages are the core's own: it queues them, and a backend only wakes its wait.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/Graphics.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};
using TShiftState = unsigned;

// Colours of the desktop's palette, looked up when painting.
enum class TSystemColor { clBtnFace, clWindowText, clBtnHighlight, clBtnShadow };

struct TFont {
    std::string Name;
    int Height = 0;  // logical pixels
    bool Bold = false;
    std::variant<TColor, TSystemColor> Color = TSystemColor::clWindowText;
};

// What moves the pointer. A finger or a pen reports no position before it touches, so
// their presses are routed as moves to where they touch first.
enum class TPointerDevice { Mouse, Touch, Pen };

// Cancel: the system has taken back a finger's or a pen's contact, which then ends without
// a release.
enum class TPointerAction { Press, DoublePress, Move, Release, Cancel };

// One pointer event of a window, at a position in its client area's logical pixels, which
// may lie outside it while a button is held. A finger or a pen touching down is the left
// button's press, and lifting it the left button's release. A backend hands on one pointer
// only: while one finger touches, the others are left out, as every system marks the first
// one for programs that follow a single pointer.
struct TPointerInput {
    TPointerAction Action = TPointerAction::Move;
    std::optional<TMouseButton> Button;  // the one pressed or released
    TShiftState Shift = 0;               // keys and buttons held once the event is over
    double X = 0;
    double Y = 0;
    TPointerDevice Device = TPointerDevice::Mouse;
};

// The largest client area the core paints, in logical pixels either way: 16K screens are
// 15360 device pixels wide, and at any ratio a screen has, every device coordinate of a
// client area this large stays far within an int.
inline constexpr int MaxClientExtent = 16384;

// What a window tells its form. A backend calls these from its event processing.
class TWindowEvents {
  public:
    virtual void PointerInput(const TPointerInput& input) = 0;
    // The client area now has this size in logical pixels. The form takes a size beyond
    // MaxClientExtent as MaxClientExtent, and asks the window for that.
    virtual void ClientResized(int width, int height) = 0;
    // The window now shows another number of device pixels per logical pixel.
    virtual void PixelRatioChanged() = 0;
    // The close box or the system menu.
    virtual void CloseRequested() = 0;
    // The session ends, and the system may end the process as soon as the handler that
    // tells of it returns: the program ends before that, and this does not return.
    virtual void SessionEnding() = 0;
    // The tallest client area worth giving the window at a width, both in logical pixels,
    // for a system that would otherwise stretch it to a screen of any shape.
    virtual int TallestClientHeight(int width) {
        (void)width;
        return std::numeric_limits<int>::max();
    }

  protected:
    ~TWindowEvents() = default;
};

// A top-level window whose client area shows a frame of device pixels that the window keeps
// and lends to the core for painting.
class TNativeWindow {
  public:
    virtual ~TNativeWindow() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    // The client area's size in logical pixels. Sizes beyond what the core can paint are
    // never asked for (MaxClientExtent).
    virtual void SetClientSize(int width, int height) = 0;
    virtual void SetMinClientSize(int width, int height) = 0;
    // The size the client area takes when the window shows, where the system decides it
    // rather than the program, as a page's viewport does; the form lays itself out for it
    // before it paints its first frame, within MaxClientExtent as after ClientResized. A window
    // that stays larger all the same has the form's colour beyond the largest size.
    virtual std::optional<TPoint> ClientSizeWhenShown() { return std::nullopt; }
    // The icon is read once the window has shown its first frame.
    virtual void SetIcon(const std::string& path) = 0;
    // Shows the window with its frame's top-left corner where it is asked for. The core has
    // painted the whole frame before, so that the window never appears empty.
    virtual void Show(int left, int top) = 0;
    virtual void Hide() = 0;
    virtual bool Shown() const = 0;
    // Device pixels to a logical pixel.
    virtual double PixelRatio() const = 0;
    // The client area's size in device pixels, which the frame covers to the last one, though
    // the logical size at the ratio may round to another. Known before the window is shown.
    virtual TPoint ClientDeviceSize() const = 0;

    // Lends the frame for painting the given rectangles of device pixels, which are not empty
    // and lie within ClientDeviceSize(): a view of ClientDeviceSize() pixels, 0xFFRRGGBB,
    // valid until EndPaint. Pixels outside the rectangles keep what was presented last; those
    // within hold nothing certain until the core has painted them. A window that cannot lend
    // its frame now lends an empty view; the core then paints nothing, calls EndPaint all the
    // same, and paints the whole frame next time. Never called while the frame is lent.
    virtual TPixelView BeginPaint(std::span<const TRect> rects) = 0;
    // Takes the frame back and shows the rectangles given to BeginPaint: they are on their way
    // to the screen when this returns. A window that is not shown keeps them for when it is.
    // After a new size or ratio the core paints the whole frame before anything else.
    virtual void EndPaint() = 0;

    // Keeps pointer input coming to this window wherever the pointer goes.
    virtual void SetCapture(bool captured) = 0;
    // A panel of the window, named by its control, now shows this text. A system whose
    // pixels alone would hide it from assistive technology gives it the text this way.
    virtual void SetControlText(const std::string& control, const std::string& text) {
        (void)control, (void)text;
    }
};

struct TTextSize {
    int Width = 0;  // logical pixels
    int Height = 0;
};

// One line of text rasterised for the core, which colours it and blends it into the frame:
// how much of each device pixel its glyphs cover, from 0 (none) to 255 (all), Width bytes a
// row, row after row. The text's layout box, Advance device pixels wide and LineHeight high,
// has its top-left corner at Origin in the mask; glyphs may reach beyond the box on any side,
// so Origin may lie inside the mask, and the mask may be larger than the box.
struct TTextMask {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Coverage;
    TPoint Origin;
    int Advance = 0;
    int LineHeight = 0;
};

class TBackend {
  public:
    virtual ~TBackend() = default;

    // The path the program was started from, as the system knows it.
    virtual std::string ProgramPath() const = 0;
    virtual std::unique_ptr<TNativeWindow> CreateNativeWindow(TWindowEvents& events) = 0;

    // Handles every pending event of the system without waiting for more.
    virtual void ProcessPending() = 0;
    // Waits until an event arrives or Wake is called, and handles what has arrived.
    virtual void WaitForInput() = 0;
    virtual void Wake() = 0;
    // The sleep of a pause.
    virtual void Sleep(unsigned milliseconds) = 0;
    // The time by the clock that the pauses keep their pace by.
    virtual std::chrono::steady_clock::time_point Now() const {
        return std::chrono::steady_clock::now();
    }

    // A modal box owned by `owner`, with the text and one OK button under the title,
    // centred on the monitor that shows the owner. It returns once it is closed, or at
    // once when `abandoned` turns true.
    virtual void ShowModalBox(TNativeWindow* owner, const std::string& title,
                              const std::string& text, const std::function<bool()>& abandoned) = 0;

    // Text in the font, or in the system's substitute for it, in one line, measured in
    // logical pixels.
    virtual TTextSize MeasureText(const TFont& font, const std::string& text) = 0;
    // The text in one line in the font, or its substitute, as a window whose ratio is `ratio`
    // shows it: the font's height is font.Height * ratio device pixels. Only the coverage
    // matters; the font's colour is the core's to apply.
    virtual TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) = 0;
    virtual TColor SystemColor(TSystemColor color) = 0;
};

std::unique_ptr<TBackend> CreateBackend(const char* programPath);
