#pragma once

// Windows, the application object and its event loop, posted messages and the message box.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Text.h"

inline constexpr unsigned WM_USER = 0x0400;

struct TMessage {
    unsigned Msg = 0;
    int WParam = 0;
    int LParam = 0;
};

// The outer size a window's definition gives includes a frame of this width on every
// side and a caption bar of this height; the window manager draws its own.
inline constexpr int DesignFrameWidth = 4;
inline constexpr int DesignCaptionHeight = 26;

struct TSizeConstraints {
    int MinWidth = 0;  // outer size, as the definition gives it
    int MinHeight = 0;
};

class TForm : public TWinControl, private TWindowEvents {
  public:
    TForm();
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TNotifyEvent OnDestroy;
    // The tallest client area worth showing at a width, for a system that would otherwise
    // stretch the window to a screen of any shape; no limit unless set.
    std::function<int(int width)> OnTallestClientHeight;

    void SetCaption(const std::string& caption) override;
    // Places the window by its outer bounds and size constraints, as the definition gives them.
    void SetDesignBounds(int left, int top, int outerWidth, int outerHeight);
    void SetConstraints(const TSizeConstraints& constraints);
    // The height of the client area at the window's smallest size.
    int MinClientHeight() const { return minClientHeight_; }
    // The icon is read once the window is shown, from a folder of pictures of it at several
    // sizes.
    void SetIcon(const char* path);

    // Message handlers are bound to message numbers by the form's class.
    void BindMessage(unsigned msg, std::function<void(TMessage&)> handler);
    void Dispatch(TMessage& message);

    TControl* FindComponent(const std::string& name);

    // Shows the window where its definition placed it, and paints it whole.
    void ShowAtDesignPlace();
    void Hide();
    bool Shown() const;
    // Asks the window to close, as its close box does.
    void Close() { CloseRequested(); }
    // Gives the client area a new size, as the user does by dragging the window's edge,
    // though never below the smallest size.
    void SetClientSize(int width, int height);

    // Where every pointer event of the window goes first: a left press (the second of a
    // double click too) captures the pointer for the control under it until the left
    // button is released; otherwise moves and releases go to the control under the pointer.
    // A finger's or a pen's press is a move to where it touches first, and a cancelled
    // contact only ends the capture. Of the fingers and pens, the pointer is the first: the
    // contact the system marks primary as it presses while no other is the pointer, until it
    // lifts or is taken back; the others are left out meanwhile, as is a finger that stays
    // once the first has gone. The mouse is always followed. A control's handlers are told
    // by ssTouch or ssPen in their shift state that a finger or a pen moved the pointer.
    void RoutePointer(const TPointerInput& input);
    // Ends a capture that a left press began, so that pointer input goes where it points.
    void ReleaseCapture();
    // The topmost visible control at a point of the client area, or nothing.
    TControl* ControlAt(double x, double y);

    // How many device pixels the window shows to a logical pixel.
    double PixelRatio() const { return ratio_; }
    // Where the client area's logical pixels fall on the device pixels the window shows.
    TDeviceGrid DeviceGrid() const;
    // Paints the given device rectangles of the window again into the frame its window lends,
    // every control over them in turn from the window down, and hands them to the screen
    // before it returns. A paint box's handler runs once however many rectangles cross it.
    // The first paint, and the first after a new size or ratio, paints the whole frame.
    // Asked for while the frame is lent, as by a paint handler, the rectangles are painted on
    // the event loop's next turn instead.
    void Repaint(std::span<const TRect> rects);
    // Marks device pixels to be painted again once the pending events have been handled,
    // as when a control moves or changes size.
    void Invalidate(const TRect& rect);
    void PaintInvalid();
    TNativeWindow* NativeWindow() const { return window_.get(); }

    void Paint(const TPaintTarget& target) override;

  private:
    void PointerInput(const TPointerInput& input) override;
    void ClientResized(int width, int height) override;
    void PixelRatioChanged() override;
    void CloseRequested() override;
    void SessionEnding() override;
    int TallestClientHeight(int width) override;

    // Whether the input is the mouse's or the contact that is the pointer's, noting the
    // contact that becomes the pointer and the one that stops being it.
    bool FollowsPointer(const TPointerInput& input);
    void PaintTree(TControl& control, TPixelView frame, std::span<const TRect> rects,
                   const TRect& clip);
    TRect ClipOf(const TControl& control) const;
    TControl* OpaqueOver(const TRect& rect);
    void RepaintWhole();
    // Takes the size the system gives the client area, within the largest size the core paints.
    void KeepClientSize(int width, int height);
    // The device pixels of the client area, as many as the system shows.
    TRect ClientDeviceArea() const;
    // Runs OnResize once for each new size, the first one when the window is shown.
    void NoteSize();

    std::unique_ptr<TNativeWindow> window_;
    double ratio_ = 1;
    // The grid of the frame being painted, and the size of the one painted last; a frame of
    // another size is painted whole.
    TDeviceGrid frameGrid_;
    std::optional<TPoint> paintedSize_;
    bool painting_ = false;
    std::map<unsigned, std::function<void(TMessage&)>> messageHandlers_;
    TControl* capture_ = nullptr;
    // The finger or pen that is the pointer while it touches, by its number.
    std::optional<int> contact_;
    std::optional<TRect> resizedFor_;
    TPoint designPosition_;
    int minClientWidth_ = 0;
    int minClientHeight_ = 0;
    bool shown_ = false;
    std::vector<TRect> invalid_;
};

class TApplication {
  public:
    // The backend is given the program's path only: the game takes nothing from its
    // command line.
    explicit TApplication(const char* programPath);
    ~TApplication();

    void Initialize() {}

    // Runs whenever the main loop has handled every event and is about to wait for more. The
    // first time is after the loop has once waited for the system, which shows the main
    // window's first frame meanwhile, so that nothing done here delays that frame.
    std::function<void()> OnIdle;

    // Sets `reference` before the window exists, builds the window from its definition,
    // runs its OnCreate handler, and makes the first window created the main window.
    template <typename Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        form->LoadDefinition();
        if (form->OnCreate) {
            form->OnCreate(form.get());
        }
        forms_.push_back(std::move(form));
    }

    // Shows the main window and dispatches events until it is closed; then the window is
    // hidden, its OnDestroy handler runs, and it is destroyed with its controls.
    void Run();
    // Dispatches every pending event and returns without waiting for more.
    void ProcessMessages();
    // A pause of the event loop: dispatches every pending event, then sleeps what they left
    // of `length`, so that a run of pauses keeps its pace, and yields to the system even when
    // they left nothing. Time the events took is not made up; time a sleep overslept is, on
    // the pause that follows it at once, by sleeping as much less.
    void Pause(std::chrono::milliseconds length);
    // Asks the main loop to stop once the running handler returns.
    void Terminate() { terminated_ = true; }
    // Ends the program from inside the running handler, as the main loop's end would: the
    // main window is hidden, its OnDestroy handler runs, the windows are destroyed, and the
    // process exits with code 0 without going back to the handlers beneath, whose move under
    // way is left unplayed. For a session that ends, which may end the process as soon as
    // the handler returns.
    [[noreturn]] void EndNow();
    bool Terminated() const { return terminated_; }
    const std::string& Title() const { return title_; }

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    void Post(TForm* target, const TMessage& message);
    // Drops the messages posted to a window that is going.
    void ForgetPosted(const TForm* target);
    // Ends every capture of every window.
    void ReleaseCapture();

    TBackend& Backend() { return *backend_; }
    // The text as the backend rasterises it, kept from one paint to the next.
    std::shared_ptr<const TTextMask> TextMask(const TFont& font, double ratio,
                                              const std::string& text) {
        return textMasks_.Of(*backend_, font, ratio, text);
    }

  private:
    void DispatchPostedMessages();
    void PaintInvalid();
    // Hides the main window, runs its OnDestroy handler and destroys the windows.
    void DestroyForms();

    std::unique_ptr<TBackend> backend_;
    TTextMasks textMasks_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::deque<std::pair<TForm*, TMessage>> posted_;
    bool terminated_ = false;
    std::string title_;
    // When the last pause's sleep ended, and how much longer than asked it took.
    std::chrono::steady_clock::time_point lastWake_;
    std::chrono::steady_clock::duration overslept_{};
};

extern TApplication* Application;

// The title a program is known by: its file name without folder and from the first dot on,
// the first character as it is and the others in lower case.
std::string ApplicationTitle(const std::string& programPath);

// Queued for the window and handled on a later turn of the event loop, ahead of any pointer
// input waiting at that time.
void PostMessage(TForm* handle, unsigned msg, int wParam, int lParam);

void Sleep(unsigned milliseconds);
// The time by the clock that Sleep sleeps by.
std::chrono::steady_clock::time_point Now();

// A modal box with the text and one OK button, titled with the application's title and
// centred on the monitor of the main window. It ends any pointer capture. The other windows
// keep repainting but take no input until it is closed. Once the program has been asked to
// close, the box closes again at once.
void ShowMessage(const std::string& text);
