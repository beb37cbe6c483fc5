#include "HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Forms.h"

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

TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) {
        return {};
    }
    return r;
}

void Fill(TPixels& pixels, const TRect& rect, std::uint32_t colour) {
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        std::fill(pixels.Row(y) + rect.Left, pixels.Row(y) + rect.Right, colour);
    }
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

void HeadlessWindow::Present(const TPixels& pixels, std::span<const TRect> rects) {
    for (const TRect& rect : rects) {
        EXPECT_TRUE(rect.Left >= 0 && rect.Top >= 0 && rect.Right <= pixels.Width &&
                    rect.Bottom <= pixels.Height && rect.Left <= rect.Right &&
                    rect.Top <= rect.Bottom)
            << "presented a rectangle beyond the " << pixels.Width << " x " << pixels.Height
            << " pixels: " << rect.Left << ", " << rect.Top << ", " << rect.Right << ", "
            << rect.Bottom;
    }
    if (screen_.Width != pixels.Width || screen_.Height != pixels.Height) {
        screen_.Reset(pixels.Width, pixels.Height, NeverPresented);
    }
    for (const TRect& rect : rects) {
        const TRect part = Intersect(rect, {0, 0, pixels.Width, pixels.Height});
        for (int y = part.Top; y < part.Bottom; ++y) {
            std::copy(pixels.Row(y) + part.Left, pixels.Row(y) + part.Right,
                      screen_.Row(y) + part.Left);
        }
    }
    presents_.emplace_back(rects.begin(), rects.end());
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
    clock_ += milliseconds;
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

void HeadlessBackend::DrawText(TPixels& pixels, const TRect& clip, const TRect& box, double ratio,
                               const TFont& font, TColor color, TTextAlign align,
                               const std::string& text) {
    const TRect area = Intersect(Intersect(clip, box), {0, 0, pixels.Width, pixels.Height});
    const TTextSize size = MeasureText(font, text);
    const int advance = std::max(1, static_cast<int>(font.Height / 2 * ratio));
    const int height = std::max(1, static_cast<int>(size.Height * ratio));
    const std::vector<unsigned> characters = Characters(text);
    int left = box.Left;
    int top = box.Top;
    if (align == TTextAlign::Centre) {
        left += (box.Width() - advance * static_cast<int>(characters.size())) / 2;
        top += (box.Height() - height) / 2;
    }
    // One block a character, as high as the character's code says: a changed text shows.
    // Each block ends where its character's advance does, so that a text cut short by one
    // pixel shows it.
    for (const unsigned character : characters) {
        const int blockHeight = 1 + static_cast<int>(character % static_cast<unsigned>(height));
        const TRect block{left + advance - std::max(1, advance - 1), top, left + advance,
                          top + blockHeight};
        Fill(pixels, Intersect(area, block), PackColor(color));
        left += advance;
    }
}

TColor HeadlessBackend::SystemColor(TSystemColor color) {
    switch (color) {
        case TSystemColor::clBtnFace:
            return {236, 233, 216};
        case TSystemColor::clWindowText:
            return clBlack;
        case TSystemColor::clBtnHighlight:
            return clWhite;
        case TSystemColor::clBtnShadow:
            return {172, 168, 153};
    }
    return clBlack;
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
