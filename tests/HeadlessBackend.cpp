#include "HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Forms.h"
#include "platform/Stretch.h"

namespace {

// Run again at other scale factors, the window tests find theirs here.
double ScaleFromEnvironment() {
    const char* scale = std::getenv("QUATROLLE_TEST_SCALE");
    if (!scale || !*scale) {
        return 1;
    }
    const double ratio = std::atof(scale);
    return ratio > 0 ? ratio : 1;
}

bool StartsCharacter(unsigned char byte) {
    return (byte & 0xC0) != 0x80;
}

// The text's characters, each as the sum of its bytes, so that different texts differ.
std::vector<unsigned> Characters(const std::string& text) {
    std::vector<unsigned> characters;
    for (const unsigned char byte : text) {
        if (StartsCharacter(byte) || characters.empty()) {
            characters.push_back(0);
        }
        characters.back() += byte;
    }
    return characters;
}

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Clang before 17 deduces no aggregate's arguments by itself.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, TWindowEvents& events)
    : backend_(backend), events_(events) {
    backend_.windows_.push_back(this);
}

HeadlessWindow::~HeadlessWindow() {
    backend_.Forget(this);
}

void HeadlessWindow::SetClientSize(int width, int height) {
    clientSize_ = {width, height};
}

void HeadlessWindow::SetMinClientSize(int width, int height) {
    minClientSize_ = {width, height};
}

void HeadlessWindow::Show(int left, int top) {
    position_ = {left, top};
    shown_ = true;
}

double HeadlessWindow::PixelRatio() const {
    return backend_.ratio_;
}

namespace {

// Columns beyond each row of the frame, and what they hold, which no painter writes.
constexpr int FrameMargin = 3;
constexpr std::uint32_t MarginPixel = 0x00ABCDEF;

std::string Described(const TRect& r) {
    return std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) +
           ", " + std::to_string(r.Bottom);
}

}  // namespace

TPoint HeadlessWindow::ClientDeviceSize() const {
    if (deviceSize_) {
        return *deviceSize_;
    }
    const TRect device = ToDevicePixels({0, 0, clientSize_.X, clientSize_.Y}, PixelRatio());
    return {device.Right, device.Bottom};
}

TPixelView HeadlessWindow::BeginPaint(std::span<const TRect> rects) {
    EXPECT_FALSE(lent_) << "the frame was lent again before it came back";
    const TPoint size = ClientDeviceSize();
    for (const TRect& rect : rects) {
        EXPECT_TRUE(rect.Left >= 0 && rect.Top >= 0 && rect.Right <= size.X &&
                    rect.Bottom <= size.Y && rect.Left < rect.Right && rect.Top < rect.Bottom)
            << "lent for a rectangle empty or beyond the " << size.X << " x " << size.Y
            << " pixels: " << Described(rect);
    }
    if (screen_.Width != size.X || screen_.Height != size.Y) {
        screen_.Reset(size.X, size.Y, NeverPresented);
        frame_.Reset(size.X + FrameMargin, size.Y, MarginPixel);
        for (int y = 0; y < size.Y; ++y) {
            std::fill_n(frame_.Row(y), size.X, NeverPresented);
        }
    }
    if (std::exchange(refuseNext_, false)) {
        lent_.emplace();
        return {};
    }
    lent_.emplace(rects.begin(), rects.end());
    return Frame();
}

void HeadlessWindow::EndPaint() {
    if (!lent_) {
        ADD_FAILURE() << "the frame came back without being lent";
        return;
    }
    if (lent_->empty()) {
        lent_.reset();
        return;
    }
    const TPixelView frame = Frame();
    for (const TRect& rect : *lent_) {
        const TRect part = Intersection(rect, {0, 0, frame.Width, frame.Height});
        for (int y = part.Top; y < part.Bottom; ++y) {
            std::copy(frame.Row(y) + part.Left, frame.Row(y) + part.Right,
                      screen_.Row(y) + part.Left);
        }
    }
    for (int y = 0; y < frame.Height; ++y) {
        const std::uint32_t* margin = frame.Row(y) + frame.Width;
        if (std::any_of(margin, margin + FrameMargin,
                        [](std::uint32_t pixel) { return pixel != MarginPixel; })) {
            ADD_FAILURE() << "the frame was painted beyond its width in row " << y;
            break;
        }
    }
    if (checkOutside_) {
        for (int y = 0; y < frame.Height; ++y) {
            const auto mismatch =
                std::mismatch(screen_.Row(y), screen_.Row(y) + frame.Width, frame.Row(y));
            if (mismatch.first != screen_.Row(y) + frame.Width) {
                ADD_FAILURE() << "pixel " << mismatch.first - screen_.Row(y) << ", " << y
                              << " was painted outside the rectangles lent";
                break;
            }
        }
    }
    presents_.push_back(std::move(*lent_));
    lent_.reset();
}

HeadlessBackend::HeadlessBackend(std::string programPath)
    : programPath_(std::move(programPath)), ratio_(ScaleFromEnvironment()) {}

HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<TNativeWindow> HeadlessBackend::CreateNativeWindow(TWindowEvents& events) {
    return std::make_unique<HeadlessWindow>(*this, events);
}

void HeadlessBackend::Forget(HeadlessWindow* window) {
    std::erase(windows_, window);
    std::erase_if(queue_, [window](const auto& queued) { return queued.first == window; });
}

void HeadlessBackend::Queue(TNativeWindow* window, Input input) {
    auto* headless = dynamic_cast<HeadlessWindow*>(window);
    ASSERT_NE(headless, nullptr) << "input queued for a window of no headless backend";
    queue_.emplace_back(headless, std::move(input));
}

void HeadlessBackend::Deliver(HeadlessWindow* window, const Input& input) {
    std::visit(
        Overloaded{
            [window](const TPointerInput& pointer) { window->Events().PointerInput(pointer); },
            [window](const Resize& resize) {
                // The window manager keeps a window at its smallest size at least.
                const int width = std::max(resize.Width, window->MinClientSize().X);
                const int height = std::max(resize.Height, window->MinClientSize().Y);
                window->clientSize_ = {width, height};
                window->Events().ClientResized(width, height);
            },
            [window](CloseRequest) { window->Events().CloseRequested(); },
            [this, window](RatioChange change) {
                ratio_ = change.Ratio;
                window->Events().PixelRatioChanged();
            },
            [this](Work work) { clock_ += work.Milliseconds; },
        },
        input);
}

void HeadlessBackend::ProcessPending() {
    wakesSeen_ = wakes_;
    // Taken one at a time, as a handler may run the loop again or queue more.
    while (!queue_.empty()) {
        auto [window, input] = std::move(queue_.front());
        queue_.pop_front();
        Deliver(window, input);
    }
}

void HeadlessBackend::WaitForInput() {
    if (!queue_.empty()) {
        ProcessPending();
        return;
    }
    if (wakesSeen_ != wakes_) {
        wakesSeen_ = wakes_;
        return;
    }
    if (!idleSteps_.empty()) {
        const std::function<void()> step = std::move(idleSteps_.front());
        idleSteps_.pop_front();
        step();
        return;
    }
    ADD_FAILURE() << "the program waits for input, and no test will send any";
    // Closing every window ends the loop that waits, instead of leaving it to hang.
    const std::vector<HeadlessWindow*> windows = windows_;
    for (HeadlessWindow* window : windows) {
        window->Events().CloseRequested();
    }
}

void HeadlessBackend::Sleep(unsigned milliseconds) {
    clock_ += milliseconds + wakeLate_;
    if (asleepHook_) {
        asleepHook_(milliseconds);
    }
}

void HeadlessBackend::ShowModalBox(TNativeWindow* owner, const std::string& title,
                                   const std::string& text,
                                   const std::function<bool()>& abandoned) {
    HeadlessBox box{owner, title, text, abandoned && abandoned()};
    boxes_.push_back(box);
    if (box.ClosedAtOnce) {
        return;
    }
    auto hook = std::move(boxHook_);
    boxHook_ = nullptr;
    if (!hook) {
        ADD_FAILURE() << "a box opened that no test answers: \"" << text << "\"";
        return;
    }
    hook(box);
}

TTextSize HeadlessBackend::MeasureText(const TFont& font, const std::string& text) {
    const int characters = static_cast<int>(Characters(text).size());
    return {characters * (font.Height / 2), font.Height + font.Height / 4};
}

TTextMask HeadlessBackend::RasteriseText(const TFont& font, double ratio, const std::string& text) {
    constexpr std::uint8_t Full = 255;
    constexpr std::uint8_t Half = 128;
    constexpr std::uint8_t Quarter = 64;
    constexpr std::uint8_t Eighth = 32;
    const TTextSize size = MeasureText(font, text);
    const int advance = std::max(1, static_cast<int>(font.Height / 2 * ratio));
    const int height = std::max(1, static_cast<int>(size.Height * ratio));
    const std::vector<unsigned> characters = Characters(text);
    TTextMask mask;
    mask.Advance = advance * static_cast<int>(characters.size());
    mask.LineHeight = height;
    // A row above the layout box, and a column beyond it.
    mask.Origin = {0, 1};
    mask.Width = mask.Advance + 1;
    mask.Height = height + 1;
    mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
    const auto at = [&mask](int x, int y) -> std::uint8_t& {
        return mask
            .Coverage[static_cast<std::size_t>(y + mask.Origin.Y) * mask.Width + x + mask.Origin.X];
    };
    // One block a character, as high as the character's code says: a changed text shows.
    // Each block ends where its character's advance does, so that a text cut short by one
    // pixel shows it.
    int left = 0;
    for (const unsigned character : characters) {
        const int blockHeight = 1 + static_cast<int>(character % static_cast<unsigned>(height));
        const int first = left + advance - std::max(1, advance - 1);
        for (int y = 0; y < blockHeight; ++y) {
            for (int x = first; x < left + advance; ++x) {
                at(x, y) = y == blockHeight - 1 && blockHeight > 1 ? Half : Full;
            }
            at(left + advance, y) = std::max(at(left + advance, y), Quarter);
        }
        at(first, -1) = Eighth;
        left += advance;
    }
    return mask;
}

std::unique_ptr<TBackend> CreateBackend(const char* programPath) {
    return std::make_unique<HeadlessBackend>(programPath ? programPath : "");
}

HeadlessBackend& Headless() {
    return dynamic_cast<HeadlessBackend&>(Application->Backend());
}

HeadlessWindow& HeadlessWindowOf(const TForm& form) {
    return dynamic_cast<HeadlessWindow&>(*form.NativeWindow());
}
