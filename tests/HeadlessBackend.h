#pragma once

// A backend with no window system, for the tests of windows: its windows lend a frame of
// their own and keep as their screen what they were asked to show, its input is what the
// test queued, its clock advances only when the program sleeps or handles input that the test
// says takes time, its text is blocks of known coverage, and its message box is answered by
// the test.
//
// What it implements of the backend's duties:
// - windows: caption, client size and smallest size, icon path, place, shown or hidden;
// - the frame: lent with a margin beyond each row, so that a painter who mistakes the stride
//   for the width is caught; its rectangles copied to the screen on EndPaint; every lending
//   checked to be within the client area and never nested; refused once when the test asks;
// - input, resizes, new ratios and close requests as the test queues them;
// - the event loop's waiting, waking and sleeping on a clock of its own;
// - text measured and rasterised as blocks, one a character, of full and partial coverage;
// - the modal box, answered by the test; no colours of its own, so the core's palette shows.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/Backend.h"

class HeadlessBackend;

class HeadlessWindow : public TNativeWindow {
  public:
    HeadlessWindow(HeadlessBackend& backend, TWindowEvents& events);
    ~HeadlessWindow() override;

    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetClientSize(int width, int height) override;
    void SetMinClientSize(int width, int height) override;
    void SetIcon(const std::string& path) override { icon_ = path; }
    void Show(int left, int top) override;
    void Hide() override { shown_ = false; }
    bool Shown() const override { return shown_; }
    double PixelRatio() const override;
    TPoint ClientDeviceSize() const override;
    TPixelView BeginPaint(std::span<const TRect> rects) override;
    void EndPaint() override;
    void SetCapture(bool captured) override { captured_ = captured; }
    std::optional<TPoint> ClientSizeWhenShown() override {
        if (sizeWhenShown_) {
            clientSize_ = *sizeWhenShown_;
        }
        return sizeWhenShown_;
    }

    // Makes the window take this client size when it shows, as a page takes its viewport's.
    void DecideSizeWhenShown(TPoint size) { sizeWhenShown_ = size; }

    // The window tells its form this size of the client area in device pixels from now on,
    // as a system does whose logical sizes are rounded from it; otherwise the client area's
    // logical size at the ratio.
    void TellClientDeviceSize(TPoint size) { deviceSize_ = size; }
    // From now on every EndPaint also checks that the form changed no pixel of the frame
    // outside the rectangles it was lent, which costs a look at the whole frame.
    void CheckPaintsStayWithinTheirRectangles() { checkOutside_ = true; }
    // The next BeginPaint lends an empty view, as a window that cannot lend its frame does,
    // and its EndPaint presents nothing.
    void RefuseNextLending() { refuseNext_ = true; }

    const std::string& Caption() const { return caption_; }
    const std::string& Icon() const { return icon_; }
    TPoint ClientSize() const { return clientSize_; }
    TPoint MinClientSize() const { return minClientSize_; }
    TPoint Position() const { return position_; }
    bool Captured() const { return captured_; }
    // The rectangles of every frame presented since the record was last cleared, one list a
    // paint.
    const std::vector<std::vector<TRect>>& Presents() const { return presents_; }
    void ClearPresents() { presents_.clear(); }
    // What the screen shows: every rectangle presented, copied from the frame as it was handed
    // back. Pixels never presented since the window took its size show NeverPresented.
    const TPixels& Screen() const { return screen_; }
    static constexpr std::uint32_t NeverPresented = 0xFF00FF;
    // The frame the window lends, for a test to look at or mark between paints; valid until
    // the frame takes another size.
    TPixelView Frame() { return {frame_.Data.data(), frame_.Width, screen_.Width, screen_.Height}; }

    TWindowEvents& Events() { return events_; }

  private:
    friend class HeadlessBackend;

    HeadlessBackend& backend_;
    TWindowEvents& events_;
    std::string caption_;
    std::string icon_;
    TPoint clientSize_;
    TPoint minClientSize_;
    TPoint position_;
    std::optional<TPoint> sizeWhenShown_;
    std::optional<TPoint> deviceSize_;
    bool shown_ = false;
    bool captured_ = false;
    bool checkOutside_ = false;
    bool refuseNext_ = false;
    std::vector<std::vector<TRect>> presents_;
    // The rectangles lent, while the frame is.
    std::optional<std::vector<TRect>> lent_;
    // The frame's rows are as wide as the screen's and a margin that only the window writes.
    TPixels frame_;
    TPixels screen_;
};

// A message box as the program asked for it.
struct HeadlessBox {
    TNativeWindow* Owner = nullptr;
    std::string Title;
    std::string Text;
    // The program had been asked to close, so the box returned without waiting for anyone.
    bool ClosedAtOnce = false;
};

class HeadlessBackend : public TBackend {
  public:
    struct Resize {
        int Width = 0;
        int Height = 0;
    };
    struct CloseRequest {};
    // The window moves to a screen with another number of device pixels to a logical pixel.
    struct RatioChange {
        double Ratio = 1;
    };
    // Input whose handling takes this long on the clock, as a slow handler would.
    struct Work {
        unsigned Milliseconds = 0;
    };
    using Input = std::variant<TPointerInput, Resize, CloseRequest, RatioChange, Work>;

    explicit HeadlessBackend(std::string programPath);
    ~HeadlessBackend() override;

    std::string ProgramPath() const override { return programPath_; }
    std::unique_ptr<TNativeWindow> CreateNativeWindow(TWindowEvents& events) override;
    void ProcessPending() override;
    void WaitForInput() override;
    void Wake() override { ++wakes_; }
    void Sleep(unsigned milliseconds) override;
    std::chrono::steady_clock::time_point Now() const override {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock_));
    }
    void ShowModalBox(TNativeWindow* owner, const std::string& title, const std::string& text,
                      const std::function<bool()>& abandoned) override;
    // Half the font's height a character, and its height and a quarter high.
    TTextSize MeasureText(const TFont& font, const std::string& text) override;
    // One block a character, as high as its code says, full in its coverage but for its last
    // row, which is half covered; a faint column of a quarter's coverage just beyond it, beyond
    // the layout box for the last character; and a mark of an eighth's coverage over the
    // block's first column in the row above the layout box.
    TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) override;

    // From now on every sleep wakes this much later than it was asked to, as a browser's
    // timers do.
    void WakeLate(unsigned milliseconds) { wakeLate_ = milliseconds; }

    // Input that arrives for a window as the window system would deliver it, on the next
    // turn of the event loop.
    void Queue(TNativeWindow* window, Input input);
    bool InputWaiting() const { return !queue_.empty(); }

    // What the next box does while it is open: look at it, answer it, or act meanwhile. It
    // answers that box only; a box opened when no test expects one fails the test.
    void AnswerNextBox(std::function<void(const HeadlessBox&)> hook) { boxHook_ = std::move(hook); }
    const std::vector<HeadlessBox>& Boxes() const { return boxes_; }

    // What happens while the program sleeps, after the clock has advanced: the test looks at
    // the window, or queues input that arrives meanwhile.
    void WhileAsleep(std::function<void(unsigned milliseconds)> hook) {
        asleepHook_ = std::move(hook);
    }
    // What happens on a later turn of the event loop, when it waits with nothing queued: the
    // test acts as a handler would, looks at the window, or queues input. Steps run one a
    // turn, in the order given; waiting with none left fails the test.
    void WhenIdle(std::function<void()> step) { idleSteps_.push_back(std::move(step)); }

    // The milliseconds the program has slept, and spent on Work, since it started.
    unsigned long long Clock() const { return clock_; }
    int Wakes() const { return wakes_; }
    const std::vector<HeadlessWindow*>& Windows() const { return windows_; }

  private:
    friend class HeadlessWindow;
    void Forget(HeadlessWindow* window);
    void Deliver(HeadlessWindow* window, const Input& input);

    std::string programPath_;
    // Every window shows this many device pixels to a logical pixel.
    double ratio_;
    std::vector<HeadlessWindow*> windows_;
    std::deque<std::pair<HeadlessWindow*, Input>> queue_;
    std::function<void(const HeadlessBox&)> boxHook_;
    std::vector<HeadlessBox> boxes_;
    std::function<void(unsigned)> asleepHook_;
    std::deque<std::function<void()>> idleSteps_;
    unsigned long long clock_ = 0;
    unsigned wakeLate_ = 0;
    int wakes_ = 0;
    int wakesSeen_ = 0;
};

// The backend of the application object that exists now.
HeadlessBackend& Headless();

// Its window of a form.
HeadlessWindow& HeadlessWindowOf(const class TForm& form);
