// The backend for a web page, built with Emscripten: the page is the window. One canvas
// shows the core's device pixels, the page's pointer, resize and close events come back to
// the core, a <dialog> is the modal box, and the browser's 2D canvas rasterises the text.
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
//
// The browser hands events to JavaScript only while the program is not running, so the
// program's waits and sleeps give control back to it (Asyncify). The event listeners only
// queue what happened; the core's event loop takes it from the queue, as it does from a
// window system's.

#include <emscripten.h>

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

namespace {

// What a queued event is, as the listeners in the page write it.
enum class EventKind : int { Press = 1, DoublePress, Move, Release, Resize, Ratio, Close, Cancel };

// The fields of one queued event, in the order the page writes them.
struct QueuedEvent {
    int Kind = 0;
    int Button = 0;  // 0 left, 1 middle, 2 right, as the DOM numbers them
    int Shift = 0;
    int Device = 0;  // 0 mouse, 1 touch, 2 pen
    double X = 0;    // pointer position in CSS pixels from the canvas's corner
    double Y = 0;
    int PointerId = 0;  // the browser's number of the pointer
    int Primary = 1;    // whether the browser marks it the primary pointer
};

// The JavaScript in the EM_JS blocks below is no C++ for clang-format to lay out.
// clang-format off

// Sets up the page once: the queue, the listeners and what the tests read. Positions are
// CSS pixels from the canvas's corner, which the window turns into logical pixels.
EM_JS(void, web_setup, (), {
    const canvas = document.getElementById('window');
    const page = Module.quatrolle = {queue: [], wake: null, held: new Set()};
    // What a test can read: frames presented, frames that others replaced before the browser
    // had a chance to paint them, and for the last frames when each was presented and how
    // long the program had worked on it since it last woke; and whether its loop waits for
    // input with nothing left to do.
    const seen = window.quatrolle = {
        idle: false,
        frames: 0,
        skipped: 0,
        painting: false,
        pausedSince: false,
        times: [],
        costs: [],
        wokeAt: performance.now()
    };
    const signal = () => {
        if (page.wake) {
            const wake = page.wake;
            page.wake = null;
            wake();
        }
    };
    page.signal = signal;
    const push = (event) => {
        page.queue.push(event);
        signal();
    };
    const shiftOf = (e) => (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
                          (e.buttons & 1 ? 8 : 0) | (e.buttons & 2 ? 16 : 0) |
                          (e.buttons & 4 ? 32 : 0);
    const deviceOf = (e) => (e.pointerType == 'touch' ? 1 : e.pointerType == 'pen' ? 2 : 0);
    // Every pointer with its number, and whether the browser marks it the primary one: the
    // mouse, and the first finger to touch while none did. The core follows the first alone.
    const pointer = (kind, e) => {
        const r = canvas.getBoundingClientRect();
        push([kind, e.button, shiftOf(e), deviceOf(e), e.clientX - r.left, e.clientY - r.top,
              e.pointerId, e.isPrimary ? 1 : 0]);
    };
    // The back and forward buttons play nothing.
    const played = (e) => e.button >= 0 && e.button <= 2;
    // The left button keeps a pointer's events coming to the window wherever it goes until it
    // is released; the others do not.
    const holdLeft = (e, held) => {
        if (held) {
            page.held.add(e.pointerId);
            canvas.setPointerCapture(e.pointerId);
        } else {
            page.held.delete(e.pointerId);
        }
    };
    canvas.addEventListener('pointerdown', (e) => {
        if (!played(e)) {
            return;
        }
        if (e.button == 0) {
            holdLeft(e, true);
        }
        pointer(e.detail == 2 ? 2 : 1, e);
    });
    canvas.addEventListener('pointermove', (e) => {
        // A second button pressed or released while another is held arrives as a move.
        if (e.button >= 0 && played(e)) {
            const pressed = (e.buttons & [1, 4, 2][e.button]) != 0;
            if (e.button == 0) {
                holdLeft(e, pressed);
            }
            pointer(pressed ? 1 : 4, e);
        } else {
            pointer(3, e);
        }
    });
    canvas.addEventListener('pointerup', (e) => {
        if (!played(e)) {
            return;
        }
        if (e.button == 0) {
            holdLeft(e, false);
        }
        pointer(4, e);
    });
    // The browser takes a finger back to scroll or zoom, or when a system gesture begins; it
    // plays nothing then.
    canvas.addEventListener('pointercancel', (e) => {
        holdLeft(e, false);
        pointer(8, e);
    });
    // A long press opens no menu, and selects nothing.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('selectstart', (e) => e.preventDefault());
    const keepPage = (e) => {
        if (e.button > 2) {
            e.preventDefault();
        }
    };
    window.addEventListener('mouseup', keepPage);
    window.addEventListener('auxclick', keepPage);
    // The ratio changes as the page is zoomed, which resizes the viewport too, or as it moves
    // to another monitor, which a media query of the present ratio notices by no longer
    // matching. Either way the window is laid out in the viewport again.
    let ratio = window.devicePixelRatio;
    const noteRatio = () => {
        if (window.devicePixelRatio != ratio) {
            ratio = window.devicePixelRatio;
            push([6, 0, 0, 0, 0, 0, 0, 1]);
        }
    };
    const watchRatio = () => {
        const query = matchMedia('(resolution: ' + ratio + 'dppx)');
        query.addEventListener('change', () => {
            noteRatio();
            watchRatio();
        }, {once: true});
    };
    watchRatio();
    // A phone turned on its side, a browser's bar that comes or goes, and zooming all resize
    // the viewport.
    window.addEventListener('resize', () => {
        noteRatio();
        push([5, 0, 0, 0, 0, 0, 0, 1]);
    });
    // Leaving the page for good closes the window: the core ends its loop as for a close
    // box. A page the browser keeps to show again on Back is only paused, and goes on where
    // it stood when it comes back.
    window.addEventListener('pagehide', (e) => {
        if (!e.persisted) {
            push([7, 0, 0, 0, 0, 0, 0, 1]);
        }
    });
    // While the box is open the focus stays on its button, which Enter presses, whatever is
    // clicked: a click on the box's text or beside it would otherwise take the focus, and
    // Enter with it. Escape closes a modal dialog wherever the focus is.
    const box = document.getElementById('box');
    const ok = document.getElementById('box-ok');
    box.addEventListener('close', signal);
    document.addEventListener('focusin', (e) => {
        if (box.open && e.target != ok) {
            ok.focus();
        }
    });
});

EM_JS(int, web_take_event, (QueuedEvent * out), {
    const e = Module.quatrolle.queue.shift();
    if (!e) {
        return 0;
    }
    HEAP32[out >> 2] = e[0];
    HEAP32[(out >> 2) + 1] = e[1];
    HEAP32[(out >> 2) + 2] = e[2];
    HEAP32[(out >> 2) + 3] = e[3];
    HEAPF64[(out + 16) >> 3] = e[4];
    HEAPF64[(out + 24) >> 3] = e[5];
    HEAP32[(out + 32) >> 2] = e[6];
    HEAP32[(out + 36) >> 2] = e[7];
    return 1;
});

// Returns once an event is queued, the box is closed, or the program has been woken. While
// the program's own loop waits here it has nothing left to do, which the tests can read.
EM_ASYNC_JS(void, web_wait, (int idle), {
    const page = Module.quatrolle;
    if (page.queue.length > 0 || page.woken) {
        page.woken = false;
        return;
    }
    window.quatrolle.idle = idle != 0;
    await new Promise((resolve) => { page.wake = resolve; });
    window.quatrolle.idle = false;
    page.woken = false;
    window.quatrolle.wokeAt = performance.now();
});

EM_JS(void, web_wake, (), {
    const page = Module.quatrolle;
    page.woken = true;
    page.signal();
});

// Sleeps for the time given, and at least until the browser has painted the frame presented
// last, so that no frame of a fall is replaced before it reaches the screen. A hidden page
// paints nothing, so there the time alone counts. The core makes up for a sleep that woke
// late, as the browser's timers do, on the pause that follows.
EM_ASYNC_JS(void, web_sleep, (int milliseconds), {
    const seen = window.quatrolle;
    const timer = new Promise((resolve) => setTimeout(resolve, milliseconds));
    if (seen.painting && document.visibilityState == "visible") {
        // Animation frame callbacks run just before the browser paints; a task queued from
        // one runs after that paint.
        await Promise.all([
            timer, new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
        ]);
    } else {
        await timer;
    }
    seen.wokeAt = performance.now();
    seen.pausedSince = true;
});

// Puts the pixels on the canvas, and notes for the tests that they wait to be painted. A frame
// counts as skipped when the program paused after it and then presented another before the
// browser had painted it: the players never saw what the pause was meant to show.
EM_JS(void, web_present, (const std::uint8_t* rgba, int left, int top, int width, int height), {
    const canvas = document.getElementById('window');
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), left, top);
    const seen = window.quatrolle;
    if (seen.firstFrameAt === undefined) { seen.firstFrameAt = performance.now(); }
    if (seen.painting && seen.pausedSince) {
        seen.skipped++;
    }
    if (!seen.painting) {
        requestAnimationFrame(() => { seen.painting = false; });
    }
    seen.painting = true;
    seen.pausedSince = false;
});

// Counts a presented frame for the tests, with when it came and how long the program had
// worked on it since it last woke.
EM_JS(void, web_count_frame, (), {
    const seen = window.quatrolle;
    seen.frames++;
    const now = performance.now();
    seen.times.push(now);
    seen.costs.push(now - seen.wokeAt);
    if (seen.times.length > 256) {
        seen.times.shift();
        seen.costs.shift();
    }
});

// The room the window has, in device pixels, and the screen's device pixels per CSS pixel:
// the page's body fills the viewport, and the window takes its content box, whose size in CSS
// pixels need not be whole.
EM_JS(void, web_viewport, (double* out), {
    const body = document.body;
    const box = body.getBoundingClientRect();
    const style = getComputedStyle(body);
    const ratio = window.devicePixelRatio || 1;
    const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    HEAPF64[out >> 3] = Math.round((box.width - across) * ratio);
    HEAPF64[(out >> 3) + 1] = Math.round((box.height - down) * ratio);
    HEAPF64[(out >> 3) + 2] = ratio;
});

// Places the canvas on the page at device pixels of the viewport, its size on the page that of
// its device pixels, so that each of them is one pixel of the screen. The tests read the
// client area's size, the ratio the core paints at, where the canvas lies in CSS pixels and
// how many device pixels it holds.
EM_JS(void, web_place_canvas, (int left, int top, int width, int height, double ratio,
                               int clientWidth, int clientHeight, double coreRatio), {
    const style = document.getElementById('window').style;
    style.left = (left / ratio) + 'px';
    style.top = (top / ratio) + 'px';
    style.width = (width / ratio) + 'px';
    style.height = (height / ratio) + 'px';
    window.quatrolle.fit = {width: clientWidth, height: clientHeight, ratio: coreRatio,
                            left: left / ratio, top: top / ratio, pixels: [width, height]};
});

// The canvas's backing store holds the core's device pixels.
EM_JS(void, web_size_canvas, (int width, int height), {
    const canvas = document.getElementById('window');
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
});

// The window's caption is the page's title and the name of the canvas.
EM_JS(void, web_set_title, (const char* caption), {
    document.title = UTF8ToString(caption);
    document.getElementById('window').setAttribute('aria-label', document.title);
});

// A panel's text, in a line that only assistive technology sees; it describes the canvas,
// and a change of it is read out, as the player to move is.
EM_JS(void, web_control_text, (const char* control, const char* text), {
    const id = 'text-' + UTF8ToString(control);
    let line = document.getElementById(id);
    if (!line) {
        line = document.createElement('p');
        line.id = id;
        line.setAttribute('role', 'status');
        document.getElementById('texts').append(line);
        const canvas = document.getElementById('window');
        const described = canvas.getAttribute('aria-describedby');
        canvas.setAttribute('aria-describedby', described ? described + ' ' + id : id);
    }
    line.textContent = UTF8ToString(text);
});
EM_JS(double, web_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, web_show_canvas, (int shown), { document.getElementById('window').hidden = !shown; });

// The core ends a capture when the left button is no longer held, or a box opens; the
// browser ends it by itself with the release, so it is ended here only for the pointers whose
// left button is still down, as when a box opens.
EM_JS(void, web_release_capture, (), {
    const canvas = document.getElementById('window');
    for (const id of Module.quatrolle.held) {
        if (canvas.hasPointerCapture(id)) {
            canvas.releasePointerCapture(id);
        }
    }
});

EM_JS(void, web_open_box, (const char* title, const char* text), {
    document.getElementById('box-title').textContent = UTF8ToString(title);
    document.getElementById('box-text').textContent = UTF8ToString(text);
    const box = document.getElementById('box');
    box.returnValue = "";
    box.showModal();
    document.getElementById('box-ok').focus();
});

EM_JS(int, web_box_open, (), { return document.getElementById('box').open ? 1 : 0; });
EM_JS(void, web_close_box, (), { document.getElementById('box').close(); });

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

EM_JS(void, web_measure_text,
      (const char* family, double size, int bold, const char* text, double* out), {
          const page = Module.quatrolle;
          if (!page.measure) {
              page.measure = new OffscreenCanvas(1, 1).getContext('2d');
          }
          const context = page.measure;
          context.font = (bold ? 'bold ' : "") + size + 'px ' + UTF8ToString(family);
          const metrics = context.measureText(UTF8ToString(text));
          HEAPF64[out >> 3] = metrics.width;
          HEAPF64[(out >> 3) + 1] = metrics.fontBoundingBoxAscent;
          HEAPF64[(out >> 3) + 2] = metrics.fontBoundingBoxDescent;
          HEAPF64[(out >> 3) + 3] = metrics.actualBoundingBoxLeft;
          HEAPF64[(out >> 3) + 4] = metrics.actualBoundingBoxRight;
          HEAPF64[(out >> 3) + 5] = metrics.actualBoundingBoxAscent;
          HEAPF64[(out >> 3) + 6] = metrics.actualBoundingBoxDescent;
      });

// Writes how much the text's glyphs cover each pixel of `width` x `height` into `coverage`,
// a byte a pixel, with its baseline's left end at the position given: drawn opaque on a
// transparent canvas, whose opacity is then the coverage.
EM_JS(void, web_text_coverage,
      (std::uint8_t * coverage, int width, int height, const char* family, double size,
       int bold, double x, double baseline, const char* text),
      {
          const page = Module.quatrolle;
          if (!page.text) {
              page.text =
                  new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
          }
          const context = page.text;
          context.canvas.width = width;
          context.canvas.height = height;
          context.clearRect(0, 0, width, height);
          context.font = (bold ? 'bold ' : "") + size + 'px ' + UTF8ToString(family);
          context.fillStyle = 'white';
          context.textBaseline = 'alphabetic';
          context.fillText(UTF8ToString(text), x, baseline);
          const rgba = context.getImageData(0, 0, width, height).data;
          for (let i = 0; i < width * height; ++i) {
              HEAPU8[coverage + i] = rgba[4 * i + 3];
          }
      });

// clang-format on

// The text's layout (its advance and the font's ascent and descent) and how far its glyphs
// reach from the baseline's left end (left and ascent upwards, right and descent downwards).
struct TextMetrics {
    double Width = 0;
    double Ascent = 0;
    double Descent = 0;
    double InkLeft = 0;
    double InkRight = 0;
    double InkAscent = 0;
    double InkDescent = 0;
};

// Texts measured once, as the window asks for the same few texts again and again: each call
// costs a trip into the browser, and the browser's font lookup. The counters' texts and the
// ratios of a page zoomed in and out are many more, of which the latest are kept.
class TextMeasures {
  public:
    TextMetrics Measure(const TFont& font, double size, const std::string& text) {
        return known_.Of(std::tuple(font.Name, size, font.Bold, text), [&] {
            double out[7] = {};
            web_measure_text(FamilyOf(font.Name).c_str(), size, font.Bold, text.c_str(), out);
            return TextMetrics{out[0], out[1], out[2], out[3], out[4], out[5], out[6]};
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

    void EndPaint() override {
        web_size_canvas(frame_.Width, frame_.Height);
        for (const TRect& rect : lent_) {
            const TRect r = Intersection(rect, {0, 0, frame_.Width, frame_.Height});
            if (r.Width() <= 0) {
                continue;
            }
            rgba_.resize(static_cast<std::size_t>(r.Width()) * r.Height());
            std::uint32_t* to = rgba_.data();
            for (int y = r.Top; y < r.Bottom; ++y) {
                const std::uint32_t* from = frame_.Row(y) + r.Left;
                for (int x = 0; x < r.Width(); ++x) {
                    // The module's memory is little-endian: red and blue change places, and
                    // the bytes come in the canvas's order, red, green, blue and alpha.
                    const std::uint32_t pixel = from[x];
                    *to++ = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
                }
            }
            web_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), r.Left, r.Top,
                        r.Width(), r.Height());
        }
        lent_.clear();
        web_count_frame();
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
    void Fit() {
        double viewport[3] = {};
        web_viewport(viewport);
        fit_ = FitToViewport(
            {static_cast<int>(viewport[0]), static_cast<int>(viewport[1]), viewport[2]}, minimum_,
            {MaxClientExtent, MaxClientExtent},
            [this](int width) { return events_.TallestClientHeight(width); });
        const TRect& canvas = fit_->Canvas;
        web_place_canvas(canvas.Left, canvas.Top, canvas.Width(), canvas.Height(), viewport[2],
                         fit_->Width, fit_->Height, fit_->Ratio);
    }

    TWindowEvents& events_;
    WebWindow*& registered_;
    // The frame the core paints into; the canvas shows what was handed back of it.
    TPixels frame_;
    std::vector<TRect> lent_;
    std::vector<std::uint32_t> rgba_;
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
        QueuedEvent event;
        while (web_take_event(&event)) {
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
                            .Device = event.Device == 1   ? TPointerDevice::Touch
                                      : event.Device == 2 ? TPointerDevice::Pen
                                                          : TPointerDevice::Mouse,
                            .PointerId = event.PointerId,
                            .Primary = event.Primary != 0};
        switch (kind) {
            case EventKind::Press:
                input.Action = TPointerAction::Press;
                break;
            case EventKind::DoublePress:
                input.Action = TPointerAction::DoublePress;
                break;
            case EventKind::Release:
                input.Action = TPointerAction::Release;
                break;
            case EventKind::Cancel:
                input.Action = TPointerAction::Cancel;
                return input;
            default:
                input.Action = TPointerAction::Move;
                return input;
        }
        input.Button = event.Button == 0   ? TMouseButton::mbLeft
                       : event.Button == 1 ? TMouseButton::mbMiddle
                                           : TMouseButton::mbRight;
        return input;
    }

    WebWindow* window_ = nullptr;
    TextMeasures measures_;
};

}  // namespace

std::unique_ptr<TBackend> CreateBackend(const char*) {
    return std::make_unique<WebBackend>();
}
