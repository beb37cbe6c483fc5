// The backend for a web page, built with Emscripten: the page is the window. One canvas
// shows the core's device pixels, the page's pointer, resize and close events come back to
// the core, a <dialog> is the modal box, and the browser's 2D canvas rasterises the text. The
// page's half of it is WebBackend.js, which defines the functions declared below.
//
// What it implements of the backend's duties:
// - the window: the page's title as its caption; its size and ratio from the viewport
//   (ViewportFit.h), the smallest and the largest size and the tallest client height kept
//   there; no icon or place, which the page gives itself;
// - the frame: a buffer of its own, lent to the core; the rectangles handed back go onto the
//   canvas with putImageData, and the browser shows the canvas again by itself;
// - pointer input from pointer events (mouse, every finger and pen with its number and whether
//   the browser marks it primary), capture for the left button, resizes, new ratios, and
//   leaving the page as the close box;
// - the event loop's waiting, waking and sleeping through Asyncify, a sleep lasting until the
//   browser has painted the frame presented last;
// - text measured and rasterised to coverage by a 2D canvas, in the design fonts' families as
//   a CSS list, which the browser takes the first it has of; panels' texts for assistive
//   technology;
// - the modal box as a <dialog>, which the browser centres in the viewport, the page's work
//   area; no colours of its own, so the core's palette shows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Backend.h"
#include "platform/BoundedCache.h"
#include "platform/Desktop.h"
#include "platform/Stretch.h"
#include "platform/web/ViewportFit.h"
#include "platform/web/WebBoundary.h"

namespace {

namespace boundary = web_boundary;

// The page writes the core's own values by these names.
static_assert(boundary::ssShift == ssShift && boundary::ssAlt == ssAlt &&
              boundary::ssCtrl == ssCtrl && boundary::ssLeft == ssLeft &&
              boundary::ssRight == ssRight && boundary::ssMiddle == ssMiddle);
static_assert(boundary::mbLeft == static_cast<int>(TMouseButton::mbLeft) &&
              boundary::mbRight == static_cast<int>(TMouseButton::mbRight) &&
              boundary::mbMiddle == static_cast<int>(TMouseButton::mbMiddle));
static_assert(boundary::DeviceMouse == static_cast<int>(TPointerDevice::Mouse) &&
              boundary::DeviceTouch == static_cast<int>(TPointerDevice::Touch) &&
              boundary::DevicePen == static_cast<int>(TPointerDevice::Pen));

// What a queued event is.
enum class EventKind {
    Press = boundary::EventPress,
    DoublePress = boundary::EventDoublePress,
    Move = boundary::EventMove,
    Release = boundary::EventRelease,
    Resize = boundary::EventResize,
    Ratio = boundary::EventRatio,
    Close = boundary::EventClose,
    Cancel = boundary::EventCancel
};

// One queued event, its fields in the order the page writes them; a window's event has its
// kind alone, and only presses and releases name a button.
struct QueuedEvent {
    double Kind = 0;
    double Shift = 0;   // TShiftState
    double Device = 0;  // TPointerDevice
    double X = 0;       // the pointer's position in CSS pixels from the canvas's corner
    double Y = 0;
    double PointerId = 0;  // the browser's number of the pointer
    double Primary = 1;    // whether the browser marks it the primary pointer
    double Button = 0;     // TMouseButton
};

// The text's layout (its advance and the font's ascent and descent) and how far its glyphs
// reach from the baseline's left end (left and ascent upwards, right and descent downwards),
// in the order the page writes them.
struct TextMetrics {
    double Width = 0;
    double Ascent = 0;
    double Descent = 0;
    double InkLeft = 0;
    double InkRight = 0;
    double InkAscent = 0;
    double InkDescent = 0;
};

// The room the window has in device pixels, and the screen's device pixels per CSS pixel, in
// the order the page writes them.
struct ViewportRoom {
    double DeviceWidth = 0;
    double DeviceHeight = 0;
    double DevicePixelRatio = 1;
};

}  // namespace

// Defined by WebBackend.js.
extern "C" {
void web_setup();
bool web_take_event(QueuedEvent* out);
void web_wait(int idle);
void web_wake();
void web_sleep(int milliseconds);
void web_present(const std::uint32_t* frame, int frameWidth, int frameHeight, int left, int top,
                 int width, int height);
void web_end_frame();
void web_viewport(ViewportRoom* out);
void web_place_canvas(int left, int top, int width, int height, double ratio, int clientWidth,
                      int clientHeight, double coreRatio);
void web_size_canvas(int width, int height);
void web_show_canvas(int shown);
double web_ratio();
void web_set_title(const char* caption);
void web_control_text(const char* control, const char* text);
void web_release_capture();
void web_open_box(const char* title, const char* text);
bool web_box_open();
void web_close_box();
void web_measure_text(const char* family, double size, int bold, const char* text,
                      TextMetrics* out);
void web_text_coverage(std::uint8_t* coverage, int width, int height, const char* family,
                       double size, int bold, double x, double baseline, const char* text);
}

namespace {

// A CSS font list of a font's families, best first, then the browser's generic family of its
// kind: the browser draws in the first it has.
std::string FamilyOf(const std::string& name) {
    const TFontFamilies design = FamiliesOf(name);
    std::string list;
    for (const std::string& family : design.Families) {
        list += "\"" + family + "\", ";
    }
    return list + (design.Kind == TFontKind::Serif ? "serif" : "sans-serif");
}

// Texts measured once, as the window asks for the same few texts again and again: each call
// costs a trip into the browser, and the browser's font lookup. The counters' texts and the
// ratios of a page zoomed in and out are many more, of which the latest are kept.
class TextMeasures {
  public:
    TextMetrics Measure(const TFont& font, double size, const std::string& text) {
        return known_.Of(std::tuple(font.Name, size, font.Bold, text), [&] {
            TextMetrics metrics;
            web_measure_text(FamilyOf(font.Name).c_str(), size, font.Bold, text.c_str(), &metrics);
            return metrics;
        });
    }

  private:
    // Enough for every text the window shows at a few ratios at once.
    static constexpr std::size_t MostTexts = 256;

    TBoundedCache<std::tuple<std::string, double, bool, std::string>, TextMetrics, MostTexts>
        known_;
};

class WebWindow final : public TNativeWindow {
  public:
    // `registered` is where the backend finds the window for its events; the window leaves it
    // when it goes, so that no event finds it after.
    WebWindow(TWindowEvents& events, WebWindow*& registered)
        : events_(events), registered_(registered) {
        registered_ = this;
    }
    ~WebWindow() override {
        if (registered_ == this) {
            registered_ = nullptr;
        }
    }
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    TWindowEvents& Events() { return events_; }

    void SetCaption(const std::string& caption) override { web_set_title(caption.c_str()); }

    // The page's viewport decides the client area's size; what the program asks for is
    // answered with it once the window shows.
    void SetClientSize(int, int) override {}

    void SetMinClientSize(int width, int height) override { minimum_ = {width, height}; }

    // The page names its icon itself.
    void SetIcon(const std::string&) override {}

    std::optional<TPoint> ClientSizeWhenShown() override {
        Fit();
        return TPoint{fit_->Width, fit_->Height};
    }

    void Show(int, int) override {
        shown_ = true;
        web_show_canvas(1);
    }

    void Hide() override {
        shown_ = false;
        web_show_canvas(0);
    }

    bool Shown() const override { return shown_; }
    double PixelRatio() const override { return fit_ ? fit_->Ratio : web_ratio(); }

    // The canvas's size, once the window has been fitted to the viewport, which it is before
    // it shows.
    TPoint ClientDeviceSize() const override {
        return fit_ ? TPoint{fit_->Canvas.Width(), fit_->Canvas.Height()} : TPoint{};
    }

    TPixelView BeginPaint(std::span<const TRect> rects) override {
        const TPoint size = ClientDeviceSize();
        if (frame_.Width != size.X || frame_.Height != size.Y) {
            frame_.Reset(size.X, size.Y, OpaquePixel);
        }
        lent_.assign(rects.begin(), rects.end());
        return frame_.View();
    }

    // The canvas takes each rectangle straight from the frame, whose pixels change into its
    // byte order for that and back: the module's memory is little-endian, so red and blue
    // change places to give the canvas red, green, blue and alpha.
    void EndPaint() override {
        web_size_canvas(frame_.Width, frame_.Height);
        for (const TRect& rect : lent_) {
            const TRect r = Intersection(rect, {0, 0, frame_.Width, frame_.Height});
            if (r.Width() <= 0) {
                continue;
            }
            SwapRedAndBlue(r);
            web_present(frame_.Data.data(), frame_.Width, frame_.Height, r.Left, r.Top, r.Width(),
                        r.Height());
            SwapRedAndBlue(r);
        }
        lent_.clear();
        web_end_frame();
    }

    void SetControlText(const std::string& control, const std::string& text) override {
        web_control_text(control.c_str(), text.c_str());
    }

    void SetCapture(bool captured) override {
        if (!captured) {
            web_release_capture();
        }
    }

    // Lays the window out again in the viewport, and tells the form what changed for it.
    void ViewportChanged() {
        const std::optional<TViewportFit> before = fit_;
        Fit();
        if (!shown_ || !before) {
            return;
        }
        if (fit_->Ratio != before->Ratio) {
            events_.PixelRatioChanged();
        }
        // The window's pixels may take another size with the same logical size.
        if (fit_->Width != before->Width || fit_->Height != before->Height ||
            fit_->Canvas.Width() != before->Canvas.Width() ||
            fit_->Canvas.Height() != before->Canvas.Height()) {
            events_.ClientResized(fit_->Width, fit_->Height);
        }
    }

    // A pointer position in CSS pixels from the canvas's corner, in the client area's
    // logical pixels.
    TPointerInput ToLogical(TPointerInput input) const {
        const double scale = fit_ ? fit_->LogicalPerCss : 1;
        input.X *= scale;
        input.Y *= scale;
        return input;
    }

  private:
    void SwapRedAndBlue(const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y) {
            std::uint32_t* row = frame_.Row(y);
            for (int x = r.Left; x < r.Right; ++x) {
                const std::uint32_t pixel = row[x];
                row[x] = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
            }
        }
    }

    void Fit() {
        ViewportRoom room;
        web_viewport(&room);
        fit_ = FitToViewport({static_cast<int>(room.DeviceWidth),
                              static_cast<int>(room.DeviceHeight), room.DevicePixelRatio},
                             minimum_, {MaxClientExtent, MaxClientExtent},
                             [this](int width) { return events_.TallestClientHeight(width); });
        const TRect& canvas = fit_->Canvas;
        web_place_canvas(canvas.Left, canvas.Top, canvas.Width(), canvas.Height(),
                         room.DevicePixelRatio, fit_->Width, fit_->Height, fit_->Ratio);
    }

    TWindowEvents& events_;
    WebWindow*& registered_;
    // The frame the core paints into; the canvas shows what was handed back of it.
    TPixels frame_;
    std::vector<TRect> lent_;
    TPoint minimum_;
    std::optional<TViewportFit> fit_;
    bool shown_ = false;
};

class WebBackend final : public TBackend {
  public:
    WebBackend() { web_setup(); }

    // The page has no program file; the name gives the title the box is shown under.
    std::string ProgramPath() const override { return "quatrolle"; }

    std::unique_ptr<TNativeWindow> CreateNativeWindow(TWindowEvents& events) override {
        return std::make_unique<WebWindow>(events, window_);
    }

    void ProcessPending() override { Dispatch(true); }

    void WaitForInput() override {
        web_wait(1);
        ProcessPending();
    }

    void Wake() override { web_wake(); }

    void Sleep(unsigned milliseconds) override { web_sleep(static_cast<int>(milliseconds)); }

    void ShowModalBox(TNativeWindow*, const std::string& title, const std::string& text,
                      const std::function<bool()>& abandoned) override {
        if (abandoned()) {
            return;
        }
        web_release_capture();
        web_open_box(title.c_str(), text.c_str());
        // The window keeps its size and its close, but its pointer input goes nowhere while
        // the box is open.
        while (web_box_open() && !abandoned()) {
            web_wait(0);
            Dispatch(false);
        }
        if (web_box_open()) {
            web_close_box();
        }
    }

    TTextSize MeasureText(const TFont& font, const std::string& text) override {
        const TextMetrics metrics = measures_.Measure(font, font.Height, text);
        return {static_cast<int>(std::ceil(metrics.Width)),
                static_cast<int>(std::ceil(metrics.Ascent + metrics.Descent))};
    }

    TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) override {
        const double size = font.Height * ratio;
        const TextMetrics metrics = measures_.Measure(font, size, text);
        TTextMask mask;
        mask.Advance = static_cast<int>(std::ceil(metrics.Width));
        mask.LineHeight = static_cast<int>(std::ceil(metrics.Ascent + metrics.Descent));
        // The mask holds the layout box and whatever the glyphs reach beyond it, and a pixel
        // more on every side for their smoothed edges.
        const auto reach = [](double beyond) {
            return static_cast<int>(std::ceil(std::max(0.0, beyond))) + 1;
        };
        const int left = reach(metrics.InkLeft);
        const int top = reach(metrics.InkAscent - metrics.Ascent);
        const int right = reach(metrics.InkRight - mask.Advance);
        const int bottom = reach(metrics.InkDescent - metrics.Descent);
        mask.Origin = {left, top};
        mask.Width = left + mask.Advance + right;
        mask.Height = top + mask.LineHeight + bottom;
        mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
        web_text_coverage(mask.Coverage.data(), mask.Width, mask.Height,
                          FamilyOf(font.Name).c_str(), size, font.Bold, left, top + metrics.Ascent,
                          text.c_str());
        return mask;
    }

  private:
    // Hands the queued events to the window. While a box is open, pointer input is dropped.
    void Dispatch(bool withPointer) {
        for (QueuedEvent event; web_take_event(&event); event = {}) {
            if (!window_) {
                continue;
            }
            const auto kind = static_cast<EventKind>(event.Kind);
            switch (kind) {
                case EventKind::Resize:
                case EventKind::Ratio:
                    window_->ViewportChanged();
                    break;
                case EventKind::Close:
                    window_->Events().CloseRequested();
                    break;
                default:
                    if (withPointer) {
                        window_->Events().PointerInput(window_->ToLogical(PointerOf(kind, event)));
                    }
                    break;
            }
        }
    }

    static TPointerInput PointerOf(EventKind kind, const QueuedEvent& event) {
        TPointerInput input{.Shift = static_cast<TShiftState>(event.Shift),
                            .X = event.X,
                            .Y = event.Y,
                            .Device = static_cast<TPointerDevice>(event.Device),
                            .PointerId = static_cast<int>(event.PointerId),
                            .Primary = event.Primary != 0};
        const auto button = static_cast<TMouseButton>(event.Button);
        switch (kind) {
            case EventKind::Press:
                input.Action = TPointerAction::Press;
                input.Button = button;
                break;
            case EventKind::DoublePress:
                input.Action = TPointerAction::DoublePress;
                input.Button = button;
                break;
            case EventKind::Release:
                input.Action = TPointerAction::Release;
                input.Button = button;
                break;
            case EventKind::Cancel:
                input.Action = TPointerAction::Cancel;
                break;
            default:
                input.Action = TPointerAction::Move;
                break;
        }
        return input;
    }

    WebWindow* window_ = nullptr;
    TextMeasures measures_;
};

}  // namespace

std::unique_ptr<TBackend> CreateBackend(const char*) {
    return std::make_unique<WebBackend>();
}
