#pragma once

// What the core needs of the system it runs on. The core decides how the window looks and
// behaves, on every system alike: the controls and their layout, the pointer's routing and
// capture, which finger is the pointer, the pace of the pauses, the colours, the fonts' heights
// and families, and where the message box stands (platform/Desktop.h). A backend only carries
// pixels, input and text between the core and one window system, and answers what only that
// system knows. The program links exactly one backend, which supplies CreateBackend. Its
// duties:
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
// | text                          | MeasureText, RasteriseText, in the first of a font's       |
// |                               |   families the system has; SetControlText for assistive    |
// |                               |   technology                                               |
// | the event loop's waiting      | ProcessPending, WaitForInput, Wake, Sleep, Now             |
// | the modal box                 | ShowModalBox, centred with CentredIn                       |
// | colours a player chose        | SystemColor, where the system has them                     |
//
// Posted messages are the core's own: it queues them, and a backend only wakes its wait.
//
// Threads. The core and its backend run on one thread, the one that called CreateBackend, and
// every call between them is made there. A backend starts no thread that calls the core; what
// must reach the loop from elsewhere, as a signal, wakes it through the system, as a pipe the
// loop watches does.
//
// When a window may speak. A window calls its TWindowEvents only while the core waits or
// dispatches through the backend (ProcessPending, WaitForInput, ShowModalBox), or in the middle
// of a call that asks its system to change the window (SetClientSize, SetMinClientSize, Show,
// Hide), to tell what the system did then, as a resize that Windows reports before
// SetWindowPos returns. Never while CreateNativeWindow runs: the form it would tell is still
// being built, and whatever the system reports of a window being made is left unsaid. Never
// within BeginPaint and EndPaint, Sleep, SetCaption, SetIcon, SetCapture, or its destructor.
// TallestClientHeight is a question rather than news, which a window may ask whenever it lays
// itself out, CreateNativeWindow aside.
//
// Lifetimes.
// - The form makes its window with CreateNativeWindow as its own building begins, and
//   destroys it as it goes; every window dies before the backend that made it, which may
//   therefore keep references from its windows to itself. A destroyed window reports nothing
//   more, also of input the system queued for it before.
// - The TWindowEvents a window is made with outlives the window, which keeps a reference to
//   it. Beyond that a backend keeps no pointer or reference the core hands it past the call.
// - The frame BeginPaint lends stays the window's; the core's view of it ends with EndPaint.
// - SessionEnding does not return: the core ends the program inside it, and destroys every
//   window on the way, the one whose handler is running included. A backend calls it last in
//   that handler, and touches nothing of the window after it; a box open then never returns.
// - The core's controls belong to the control they were made in (platform/Controls.h): they
//   are made with new and never deleted by hand. Only a window, which has no parent, belongs
//   to whoever made it: the application object, or a test.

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
    ssMiddle = 32,
    // A finger or a pen moved the pointer. The core adds these to what a control's handlers
    // are told, from the input's device; a backend reports the device alone.
    ssTouch = 64,
    ssPen = 128
};
using TShiftState = unsigned;

// Colours of the desktop's palette, looked up when painting (platform/Desktop.h).
enum class TSystemColor { clBtnFace, clWindowText, clBtnHighlight, clBtnShadow };

// A font as the window names it. A backend draws it in the first of the families FamiliesOf
// gives for its name that its system has (platform/Desktop.h).
struct TFont {
    std::string Name;
    // Logical pixels. The core gives a font of no height of its own DefaultFontHeight, so a
    // backend is never asked for less than 1.
    int Height = 0;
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
// button's press, and lifting it the left button's release. A backend hands on the input of
// every finger and pen, each with the number its system gives it and whether the system marks
// it the primary one; the core follows the first alone (TForm::RoutePointer).
struct TPointerInput {
    // A cancel that names no contact of its own: the system has taken back all of them.
    static constexpr int EveryContact = -1;

    TPointerAction Action = TPointerAction::Move;
    std::optional<TMouseButton> Button;  // the one pressed or released
    TShiftState Shift = 0;               // keys and buttons held once the event is over
    double X = 0;
    double Y = 0;
    TPointerDevice Device = TPointerDevice::Mouse;
    // Which of the fingers or pens that touch at once this is, the same from its press to its
    // release; the mouse's is 0.
    int PointerId = 0;
    // On a press: the system marks this contact as the first to touch while none did, the one
    // a program that follows a single pointer follows. The mouse always is.
    bool Primary = true;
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
    // The window may now show another number of device pixels per logical pixel: the form
    // asks PixelRatio(), and paints again if it differs from the one it paints at. A backend
    // tells of it whenever its system hints at a change; a hint that changed nothing costs
    // nothing.
    virtual void PixelRatioChanged() = 0;
    // The close box or the system menu.
    virtual void CloseRequested() = 0;
    // The session ends, and the system may end the process as soon as the handler that
    // tells of it returns: the program ends before that, and this does not return. Every
    // window is destroyed inside it, the one that tells of it too.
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
    // Device pixels to a logical pixel, as the system shows the window now. Asking changes
    // nothing: the form asks whenever it likes, and keeps the ratio it paints at itself.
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
    // The sleep of a pause, which the core paces (TApplication::Pause): at least this long,
    // and on a system that shows a frame only once the program yields to it, as a page,
    // until the frame presented last has reached the screen, so that none is replaced
    // unseen. It dispatches nothing; whatever arrives meanwhile waits for the next pause.
    virtual void Sleep(unsigned milliseconds) = 0;
    // The time by the clock that the pauses keep their pace by.
    virtual std::chrono::steady_clock::time_point Now() const {
        return std::chrono::steady_clock::now();
    }

    // A modal box owned by `owner`, with the text and one OK button under the title, its
    // frame centred on the work area of the monitor that shows the owner, where CentredIn
    // puts it (platform/Desktop.h). It returns once it is closed, or at once when `abandoned`
    // turns true. Meanwhile the owner keeps its size, repaints and close box, but no pointer
    // input reaches it.
    virtual void ShowModalBox(TNativeWindow* owner, const std::string& title,
                              const std::string& text, const std::function<bool()>& abandoned) = 0;

    // Text in the font, in the first of its families the system has, or else in a family of
    // its kind (FamiliesOf), in one line, measured in logical pixels.
    virtual TTextSize MeasureText(const TFont& font, const std::string& text) = 0;
    // The text in one line in the font's family as above, as a window whose ratio is `ratio`
    // shows it: the font's height is font.Height * ratio device pixels. Only the coverage
    // matters; the font's colour is the core's to apply.
    virtual TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) = 0;
    // The colour a player chose for this part of the system's controls, where the system
    // keeps such a choice apart from its usual colours, as Windows' high contrast does; else
    // nothing, and the core paints in its own palette (PaletteColor).
    virtual std::optional<TColor> SystemColor(TSystemColor color) {
        (void)color;
        return std::nullopt;
    }
};

std::unique_ptr<TBackend> CreateBackend(const char* programPath);
