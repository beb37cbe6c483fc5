#include "platform/Forms.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/Stretch.h"

TApplication* Application = nullptr;

TForm::TForm()
    : TWinControl(nullptr),
      window_(Application ? Application->Backend().CreateNativeWindow(*this) : nullptr),
      ratio_(window_ ? window_->PixelRatio() : 1) {}

TForm::~TForm() {
    if (Application) {
        Application->ForgetPosted(this);
    }
}

void TForm::SetCaption(const std::string& caption) {
    TWinControl::SetCaption(caption);
    if (window_) {
        window_->SetCaption(caption);
    }
}

void TForm::SetDesignBounds(int left, int top, int outerWidth, int outerHeight) {
    designPosition_ = {left, top};
    SetClientSize(outerWidth - 2 * DesignFrameWidth,
                  outerHeight - 2 * DesignFrameWidth - DesignCaptionHeight);
}

void TForm::SetConstraints(const TSizeConstraints& constraints) {
    minClientWidth_ = std::max(0, constraints.MinWidth - 2 * DesignFrameWidth);
    minClientHeight_ =
        std::max(0, constraints.MinHeight - 2 * DesignFrameWidth - DesignCaptionHeight);
    if (window_) {
        window_->SetMinClientSize(minClientWidth_, minClientHeight_);
    }
}

void TForm::SetIcon(const char* path) {
    if (window_) {
        window_->SetIcon(path);
    }
}

void TForm::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
    messageHandlers_[msg] = std::move(handler);
}

void TForm::Dispatch(TMessage& message) {
    const auto handler = messageHandlers_.find(message.Msg);
    if (handler != messageHandlers_.end()) {
        handler->second(message);
    }
}

namespace {

TControl* FindIn(const TWinControl& parent, const std::string& name) {
    for (const auto& child : parent.Controls()) {
        if (child->Name == name) {
            return child.get();
        }
        if (const auto* holder = dynamic_cast<const TWinControl*>(child.get())) {
            if (TControl* found = FindIn(*holder, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

TControl* TForm::FindComponent(const std::string& name) {
    if (Name == name) {
        return this;
    }
    return FindIn(*this, name);
}

void TForm::ShowAtDesignPlace() {
    if (window_) {
        if (const auto size = window_->ClientSizeWhenShown()) {
            KeepClientSize(size->X, size->Y);
        }
        ratio_ = window_->PixelRatio();
    }
    NoteSize();
    shown_ = true;
    // The first frame is painted before the window appears, so that it never shows an empty
    // client area.
    RepaintWhole();
    if (window_) {
        window_->Show(designPosition_.X, designPosition_.Y);
    }
}

void TForm::Hide() {
    shown_ = false;
    ReleaseCapture();
    if (window_) {
        window_->Hide();
    }
}

bool TForm::Shown() const {
    return shown_;
}

void TForm::SetClientSize(int width, int height) {
    width = std::clamp(width, minClientWidth_, MaxClientExtent);
    height = std::clamp(height, minClientHeight_, MaxClientExtent);
    if (window_) {
        window_->SetClientSize(width, height);
    }
    ClientResized(width, height);
}

namespace {

TShiftState HeldFlag(TMouseButton button) {
    switch (button) {
        case TMouseButton::mbLeft:
            return ssLeft;
        case TMouseButton::mbRight:
            return ssRight;
        case TMouseButton::mbMiddle:
            return ssMiddle;
    }
    return 0;
}

// What a control's handlers are told of the device that moved the pointer.
TShiftState DeviceFlag(TPointerDevice device) {
    switch (device) {
        case TPointerDevice::Mouse:
            return 0;
        case TPointerDevice::Touch:
            return ssTouch;
        case TPointerDevice::Pen:
            return ssPen;
    }
    return 0;
}

}  // namespace

bool TForm::FollowsPointer(const TPointerInput& input) {
    if (input.Device == TPointerDevice::Mouse) {
        return true;
    }
    const bool presses =
        input.Action == TPointerAction::Press || input.Action == TPointerAction::DoublePress;
    const bool ends =
        input.Action == TPointerAction::Release || input.Action == TPointerAction::Cancel;
    if (!contact_) {
        if (presses && input.Primary) {
            contact_ = input.PointerId;
        }
        return input.Primary;
    }
    const bool itsOwn =
        input.PointerId == *contact_ ||
        (input.Action == TPointerAction::Cancel && input.PointerId == TPointerInput::EveryContact);
    if (itsOwn && ends) {
        contact_.reset();
    }
    return itsOwn;
}

void TForm::RoutePointer(const TPointerInput& input) {
    if (!FollowsPointer(input)) {
        return;
    }
    // A contact the system took back releases nothing; the capture it began ends with it.
    if (input.Action == TPointerAction::Cancel) {
        ReleaseCapture();
        return;
    }
    const bool pressed =
        input.Action == TPointerAction::Press || input.Action == TPointerAction::DoublePress;
    // A finger or a pen was nowhere before it touched: the control beneath first learns
    // where the pointer now is, with what was held before the press, so that a tap acts
    // where it lands. A mouse has always moved to where it presses.
    if (pressed && input.Device != TPointerDevice::Mouse) {
        TPointerInput arrival = input;
        arrival.Action = TPointerAction::Move;
        arrival.Button = std::nullopt;
        arrival.Shift = input.Button ? input.Shift & ~HeldFlag(*input.Button) : input.Shift;
        RoutePointer(arrival);
    }
    const bool leftReleased =
        input.Action == TPointerAction::Release && input.Button == TMouseButton::mbLeft;
    // A left release can go astray, for instance into a modal box; once the left button is
    // no longer held, the capture it began has ended, whatever became of its release.
    if (!leftReleased && !(input.Shift & ssLeft)) {
        ReleaseCapture();
    }
    // The second press of a double click is a press like the first.
    if (pressed) {
        if (input.Button == TMouseButton::mbLeft) {
            capture_ = ControlAt(input.X, input.Y);
            if (capture_ && window_) {
                window_->SetCapture(true);
            }
        }
        return;
    }
    TControl* target = capture_ ? capture_ : ControlAt(input.X, input.Y);
    if (leftReleased) {
        ReleaseCapture();
    }
    if (!target) {
        return;
    }
    const TPoint origin = target->WindowOrigin();
    const int x = static_cast<int>(std::floor(input.X - origin.X));
    const int y = static_cast<int>(std::floor(input.Y - origin.Y));
    const TShiftState shift = input.Shift | DeviceFlag(input.Device);
    if (input.Action == TPointerAction::Move && target->OnMouseMove) {
        target->OnMouseMove(target, shift, x, y);
    } else if (input.Action == TPointerAction::Release && input.Button && target->OnMouseUp) {
        target->OnMouseUp(target, *input.Button, shift, x, y);
    }
}

void TForm::ReleaseCapture() {
    if (capture_ && window_) {
        window_->SetCapture(false);
    }
    capture_ = nullptr;
}

namespace {

// The topmost visible control under a point of the parent's client area: later children lie
// over earlier ones, and a child's children over the child.
TControl* TopmostAt(TControl& control, double x, double y) {
    if (const auto* holder = dynamic_cast<const TWinControl*>(&control)) {
        const auto& children = holder->Controls();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            const TRect b = (*child)->BoundsRect();
            if ((*child)->Visible() && x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) {
                return TopmostAt(**child, x - b.Left, y - b.Top);
            }
        }
    }
    return &control;
}

}  // namespace

TControl* TForm::ControlAt(double x, double y) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return nullptr;
    }
    return TopmostAt(*this, x, y);
}

namespace {

// Adds the parts of `rect` that none of `rects` holds yet, as few rectangles as the bands
// above, below, left and right of each one already there make.
void AddUncovered(std::vector<TRect>& rects, const TRect& rect) {
    std::vector<TRect> pieces{rect};
    for (const TRect& held : rects) {
        std::vector<TRect> rest;
        for (const TRect& piece : pieces) {
            const TRect overlap = Intersection(piece, held);
            if (overlap.Width() <= 0) {
                rest.push_back(piece);
                continue;
            }
            const TRect bands[] = {{piece.Left, piece.Top, piece.Right, overlap.Top},
                                   {piece.Left, overlap.Bottom, piece.Right, piece.Bottom},
                                   {piece.Left, overlap.Top, overlap.Left, overlap.Bottom},
                                   {overlap.Right, overlap.Top, piece.Right, overlap.Bottom}};
            for (const TRect& band : bands) {
                if (band.Width() > 0 && band.Height() > 0) {
                    rest.push_back(band);
                }
            }
        }
        pieces = std::move(rest);
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

// Hands the frame back to its window however the paint ends, and with it the note that the
// form is painting, so that a paint handler that throws leaves later repaints painted at once.
class LentFrame {
  public:
    LentFrame(TNativeWindow& window, std::span<const TRect> rects, bool& painting)
        : window_(window), painting_(painting), view_(window.BeginPaint(rects)) {
        painting_ = true;
    }
    LentFrame(const LentFrame&) = delete;
    LentFrame& operator=(const LentFrame&) = delete;
    ~LentFrame() {
        painting_ = false;
        window_.EndPaint();
    }

    TPixelView View() const { return view_; }

  private:
    TNativeWindow& window_;
    bool& painting_;
    TPixelView view_;
};

}  // namespace

void TForm::Repaint(std::span<const TRect> rects) {
    if (!shown_ || !window_) {
        return;
    }
    if (painting_) {
        for (const TRect& rect : rects) {
            Invalidate(rect);
        }
        return;
    }
    const TDeviceGrid grid = DeviceGrid();
    const TPoint size = grid.DeviceExtent;
    const TRect whole{0, 0, size.X, size.Y};
    std::vector<TRect> inside;
    if (paintedSize_ != size) {
        if (whole.Width() > 0 && whole.Height() > 0) {
            inside.push_back(whole);
        }
    } else {
        // No pixel is painted twice in one paint, which a text's blend could not bear.
        for (const TRect& rect : rects) {
            if (const TRect part = Intersection(rect, whole); part.Width() > 0) {
                AddUncovered(inside, part);
            }
        }
    }
    if (inside.empty()) {
        return;
    }
    frameGrid_ = grid;
    // Pixels that an opaque control covers need nothing beneath it painted first: a fall
    // repaints one cell of the board view, not the window's background behind it as well.
    std::vector<std::pair<TControl*, std::vector<TRect>>> groups;
    for (const TRect& rect : inside) {
        TControl* start = OpaqueOver(rect);
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [start](const auto& g) { return g.first == start; });
        if (group == groups.end()) {
            groups.push_back({start, {rect}});
        } else {
            group->second.push_back(rect);
        }
    }
    const LentFrame frame(*window_, inside, painting_);
    const TPixelView view = frame.View();
    if (view.Data && view.Width == size.X && view.Height == size.Y) {
        for (const auto& [start, parts] : groups) {
            PaintTree(*start, view, parts, start == this ? whole : ClipOf(*start));
        }
        paintedSize_ = size;
    } else {
        // The window could not lend its frame; it is painted whole next time.
        paintedSize_.reset();
    }
}

// The device pixels of a control that its window shows: its own, within every control
// around it.
TRect TForm::ClipOf(const TControl& control) const {
    TRect clip{0, 0, frameGrid_.DeviceExtent.X, frameGrid_.DeviceExtent.Y};
    for (const TControl* c = &control; c->Parent(); c = c->Parent()) {
        clip = Intersection(clip, c->DeviceBounds(frameGrid_));
    }
    return clip;
}

// The control from which painting the rectangle must begin: the deepest one that lies on top
// over all of it and paints every pixel of it, or else the window.
TControl* TForm::OpaqueOver(const TRect& rect) {
    TControl* start = this;
    TControl* control = this;
    while (const auto* holder = dynamic_cast<const TWinControl*>(control)) {
        TControl* over = nullptr;
        const auto& children = holder->Controls();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if ((*child)->Visible() &&
                Intersection((*child)->DeviceBounds(frameGrid_), rect).Width() > 0) {
                over = child->get();
                break;
            }
        }
        if (!over || Intersection(ClipOf(*over), rect) != rect) {
            break;
        }
        control = over;
        if (control->Opaque()) {
            start = control;
        }
    }
    return start;
}

void TForm::PaintTree(TControl& control, TPixelView frame, std::span<const TRect> rects,
                      const TRect& clip) {
    if (!control.Visible()) {
        return;
    }
    // The window paints all of its pixels, also those beyond its logical size at its ratio.
    const TRect device = &control == this
                             ? TRect{0, 0, frameGrid_.DeviceExtent.X, frameGrid_.DeviceExtent.Y}
                             : control.DeviceBounds(frameGrid_);
    const TRect bounds = Intersection(device, clip);
    if (bounds.Width() <= 0) {
        return;
    }
    std::vector<TRect> parts;
    for (const TRect& rect : rects) {
        if (const TRect part = Intersection(rect, bounds); part.Width() > 0) {
            parts.push_back(part);
        }
    }
    if (parts.empty()) {
        return;
    }
    control.Paint(TPaintTarget{frame,
                               {device.Left, device.Top},
                               bounds,
                               parts,
                               frameGrid_,
                               control.ClientRect(),
                               control.WindowOrigin()});
    if (const auto* holder = dynamic_cast<const TWinControl*>(&control)) {
        for (const auto& child : holder->Controls()) {
            PaintTree(*child, frame, parts, bounds);
        }
    }
}

void TForm::Paint(const TPaintTarget& target) {
    const std::uint32_t pixel = PackColor(Resolve(Color));
    for (const TRect& part : target.Parts) {
        for (int y = part.Top; y < part.Bottom; ++y) {
            std::fill_n(target.Pixels.Row(y) + part.Left, part.Width(), pixel);
        }
    }
}

TDeviceGrid TForm::DeviceGrid() const {
    const TRect device = ClientDeviceArea();
    return {ratio_, {Width(), Height()}, {device.Right, device.Bottom}};
}

TRect TForm::ClientDeviceArea() const {
    if (!window_) {
        return ToDevicePixels({0, 0, Width(), Height()}, ratio_);
    }
    // A system's device size lies within a pixel or two of the logical size at the ratio. A
    // window that did not keep to the largest size lends a larger frame all the same; the form
    // paints all of it, its controls within the largest size and its own colour beyond.
    const TPoint size = window_->ClientDeviceSize();
    return {0, 0, std::max(size.X, 0), std::max(size.Y, 0)};
}

void TForm::Invalidate(const TRect& rect) {
    if (shown_ && rect.Width() > 0 && rect.Height() > 0) {
        invalid_.push_back(rect);
    }
}

void TForm::PaintInvalid() {
    if (!invalid_.empty()) {
        const std::vector<TRect> rects = std::exchange(invalid_, {});
        Repaint(rects);
    }
}

void TForm::RepaintWhole() {
    if (!shown_) {
        return;
    }
    invalid_.clear();
    paintedSize_.reset();
    const TRect whole = ClientDeviceArea();
    Repaint(std::span(&whole, 1));
}

void TForm::NoteSize() {
    if (resizedFor_ != BoundsRect()) {
        resizedFor_ = BoundsRect();
        if (OnResize) {
            OnResize(this);
        }
    }
}

void TForm::PointerInput(const TPointerInput& input) {
    RoutePointer(input);
}

void TForm::KeepClientSize(int width, int height) {
    // Beyond the largest size the window's device pixels could no longer be counted; the
    // window is asked to keep to it, as to its smallest size.
    const int keptWidth = std::clamp(width, 0, MaxClientExtent);
    const int keptHeight = std::clamp(height, 0, MaxClientExtent);
    if ((keptWidth != width || keptHeight != height) && window_) {
        window_->SetClientSize(keptWidth, keptHeight);
    }
    SetBounds(0, 0, keptWidth, keptHeight);
}

void TForm::ClientResized(int width, int height) {
    KeepClientSize(width, height);
    if (shown_) {
        NoteSize();
        RepaintWhole();
    }
}

void TForm::PixelRatioChanged() {
    if (window_ && window_->PixelRatio() != ratio_) {
        ratio_ = window_->PixelRatio();
        RepaintWhole();
    }
}

void TForm::CloseRequested() {
    // The window stays until the main loop has stopped, so that a move under way can
    // finish on screen; the loop then hides and destroys it.
    if (Application) {
        Application->Terminate();
    }
}

void TForm::SessionEnding() {
    if (Application) {
        Application->EndNow();
    }
    // Without an application object there is nothing to run down.
    std::exit(0);
}

int TForm::TallestClientHeight(int width) {
    return OnTallestClientHeight ? OnTallestClientHeight(width)
                                 : TWindowEvents::TallestClientHeight(width);
}

TApplication::TApplication(const char* programPath) : backend_(CreateBackend(programPath)) {
    title_ = ApplicationTitle(backend_->ProgramPath());
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Run() {
    TForm* main = MainForm();
    if (!main) {
        return;
    }
    main->ShowAtDesignPlace();
    bool waited = false;
    while (!terminated_) {
        DispatchPostedMessages();
        PaintInvalid();
        if (terminated_ || !posted_.empty()) {
            continue;
        }
        if (waited && OnIdle) {
            OnIdle();
        }
        if (!terminated_ && posted_.empty()) {
            backend_->WaitForInput();
            waited = true;
        }
    }
    DestroyForms();
}

void TApplication::EndNow() {
    terminated_ = true;
    DestroyForms();
    std::exit(0);
}

void TApplication::DestroyForms() {
    TForm* main = MainForm();
    if (!main) {
        return;
    }
    main->Hide();
    if (main->OnDestroy) {
        main->OnDestroy(main);
    }
    forms_.clear();
}

void TApplication::ProcessMessages() {
    DispatchPostedMessages();
    backend_->ProcessPending();
    PaintInvalid();
}

void TApplication::Pause(std::chrono::milliseconds length) {
    const auto start = backend_->Now();
    ProcessMessages();
    const auto spent = backend_->Now() - start;
    // A browser's timers, and others, may wake a millisecond or two late; a pause that follows
    // a late one at once sleeps that much less, so that the run keeps its pace.
    const auto madeUp = start - lastWake_ < length ? overslept_ : decltype(overslept_){};
    // To the nearest millisecond, so that a run of pauses keeps its length on average.
    const auto left = std::chrono::round<std::chrono::milliseconds>(length - spent - madeUp);
    const auto asleep = std::max(left, std::chrono::milliseconds{0});
    const auto before = backend_->Now();
    backend_->Sleep(static_cast<unsigned>(asleep.count()));
    lastWake_ = backend_->Now();
    overslept_ = std::max(lastWake_ - before - asleep, decltype(overslept_){});
}

void TApplication::PaintInvalid() {
    for (const auto& form : forms_) {
        form->PaintInvalid();
    }
}

void TApplication::ReleaseCapture() {
    for (const auto& form : forms_) {
        form->ReleaseCapture();
    }
}

void TApplication::Post(TForm* target, const TMessage& message) {
    posted_.emplace_back(target, message);
    backend_->Wake();
}

void TApplication::ForgetPosted(const TForm* target) {
    std::erase_if(posted_, [target](const auto& posted) { return posted.first == target; });
}

void TApplication::DispatchPostedMessages() {
    while (!posted_.empty()) {
        auto [target, message] = posted_.front();
        posted_.pop_front();
        target->Dispatch(message);
    }
}

std::string ApplicationTitle(const std::string& programPath) {
    const std::size_t folder = programPath.find_last_of("/\\");
    const std::string name =
        folder == std::string::npos ? programPath : programPath.substr(folder + 1);
    std::string stem = name.substr(0, name.find('.'));
    // Only ASCII letters change case: the bytes of other characters are left as they are.
    for (std::size_t i = 1; i < stem.size(); ++i) {
        if (stem[i] >= 'A' && stem[i] <= 'Z') {
            stem[i] = static_cast<char>(stem[i] - 'A' + 'a');
        }
    }
    return stem;
}

void PostMessage(TForm* handle, unsigned msg, int wParam, int lParam) {
    if (Application && handle) {
        Application->Post(handle, {msg, wParam, lParam});
    }
}

void Sleep(unsigned milliseconds) {
    if (Application) {
        Application->Backend().Sleep(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

std::chrono::steady_clock::time_point Now() {
    return Application ? Application->Backend().Now() : std::chrono::steady_clock::now();
}

void ShowMessage(const std::string& text) {
    if (!Application || Application->Terminated()) {
        return;
    }
    // A left press whose release the box takes would otherwise leave its control capturing.
    Application->ReleaseCapture();
    // The main window owns the box, so that window managers keep the box above it, list it
    // under the game and offer no way to minimise it on its own.
    TForm* owner = Application->MainForm();
    Application->Backend().ShowModalBox(owner ? owner->NativeWindow() : nullptr,
                                        Application->Title(), text,
                                        [] { return !Application || Application->Terminated(); });
}
