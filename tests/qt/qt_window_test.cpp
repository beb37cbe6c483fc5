// The Qt backend's window: it shows the frame the core paints exactly, changes only the
// pixels painted, shows its frame again on expose, and tells its form of the pointer, of
// resizes and of close requests.

#include <QApplication>
#include <QExposeEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "QtPrinters.h"
#include "QtWindowTesting.h"
#include "platform/Forms.h"

namespace {

// Sizes that are odd in logical pixels, so that at a fractional ratio the client area
// ends part-way into a device pixel.
constexpr int ClientWidth = 101;
constexpr int ClientHeight = 67;

// Neighbouring pixels all differ, so that a pixel shown one place off is caught. Like the
// core's, they are opaque.
std::uint32_t Pattern(int x, int y) {
    return OpaquePixel | static_cast<std::uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF);
}

std::uint32_t Inverse(int x, int y) {
    return OpaquePixel | (~Pattern(x, y) & 0xFFFFFF);
}

// Shows the frame again, as the window system asks when the window comes into view.
void Expose(QWindow& window) {
    QExposeEvent expose(QRegion(QRect(QPoint(), window.size())));
    QApplication::sendEvent(&window, &expose);
}

using ShownPixelsTest = QtWindowTest;

TEST_F(ShownPixelsTest, TheClientAreaShowsExactlyThePixelsPainted) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    ASSERT_EQ(device.width(), std::lround(ClientWidth * window->PixelRatio()));
    ASSERT_EQ(device.height(), std::lround(ClientHeight * window->PixelRatio()));
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);

    PaintWholeFrame(*window, pixels);

    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), device);
    EXPECT_TRUE(ShowsPixels(shown, pixels, QRect(QPoint(), device)));
    EXPECT_FALSE(qwindow.screen()->grabWindow(qwindow.winId()).isNull())
        << "the paint was not flushed to the screen";
}

TEST_F(ShownPixelsTest, AnExposeShowsTheFrameWithoutAskingTheForm) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);
    PaintWholeFrame(*window, pixels);

    Expose(qwindow);
    backend->ProcessPending();

    EXPECT_TRUE(ShowsPixels(Shown(), pixels, QRect(QPoint(), device)));
    EXPECT_TRUE(events.inputs.empty() && events.resizes.empty());
}

struct PartCase {
    const char* name;
    TRect part;  // device pixels
};

void PrintTo(const PartCase& c, std::ostream* out) {
    *out << c.name;
}

const PartCase kParts[] = {
    {"a_cell_inside", {20, 10, 50, 40}},
    {"one_odd_pixel", {7, 7, 8, 8}},
    {"the_right_and_bottom_edges", {90, 50, 200, 200}},
};

class PaintedPartTest : public QtWindowTest, public testing::WithParamInterface<PartCase> {};

// At a fractional ratio the part ends within logical pixels whose other device pixels the
// core does not paint: they keep what was shown before, as does the rest of the frame.
TEST_P(PaintedPartTest, ChangesOnlyThePixelsOfThePart) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    const TPixels before = MakePixels(device.width(), device.height(), Pattern);
    PaintWholeFrame(*window, before);
    const TPixels after = MakePixels(device.width(), device.height(), Inverse);
    const TRect asked = GetParam().part;
    const TRect part{asked.Left, asked.Top, std::min(asked.Right, device.width()),
                     std::min(asked.Bottom, device.height())};

    PaintFrame(*window, after, std::span(&part, 1));

    const QRect painted(part.Left, part.Top, part.Width(), part.Height());
    const QImage shown = Shown();
    EXPECT_TRUE(ShowsPixels(shown, after, painted));
    for (const QRect& untouched : QRegion(QRect({}, device)) - QRegion(painted)) {
        EXPECT_TRUE(ShowsPixels(shown, before, untouched)) << testing::PrintToString(untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PaintedPartTest, testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtWindowTest, AHiddenWindowShowsWhatWasPaintedOnceItIsShown) {
    window->SetClientSize(ClientWidth, ClientHeight);
    const QSize device(std::lround(ClientWidth * window->PixelRatio()),
                       std::lround(ClientHeight * window->PixelRatio()));
    ASSERT_EQ(DeviceSize(), device) << "known before the window is shown";
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);
    PaintWholeFrame(*window, pixels);

    window->Show(40, 30);
    backend->ProcessPending();

    ASSERT_EQ(DeviceSize(), device);
    EXPECT_TRUE(ShowsPixels(Shown(), pixels, QRect(QPoint(), device)));
    // The screen has what the window's expose put there: Qt's offscreen screen shows the
    // backing store's image from the first flush after its last resize on.
    const QImage onScreen = qwindow.screen()->grabWindow(qwindow.winId()).toImage();
    ASSERT_FALSE(onScreen.isNull()) << "the expose showed nothing";
    EXPECT_TRUE(
        ShowsPixels(onScreen.convertToFormat(QImage::Format_RGB32), pixels, onScreen.rect()));
}

struct PointerCase {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;  // after the event
    Qt::KeyboardModifiers modifiers;
    QPointF at;
    TPointerInput expected;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.name;
}

const PointerCase kPointer[] = {
    {"left_press",
     QEvent::MouseButtonPress,
     Qt::LeftButton,
     Qt::LeftButton,
     Qt::NoModifier,
     {10.5, 20.25},
     {TPointerAction::Press, TMouseButton::mbLeft, ssLeft, 10.5, 20.25}},
    {"second_press_of_a_double_click",
     QEvent::MouseButtonDblClick,
     Qt::LeftButton,
     Qt::LeftButton,
     Qt::NoModifier,
     {3, 4},
     {TPointerAction::DoublePress, TMouseButton::mbLeft, ssLeft, 3, 4}},
    {"move_with_left_and_right_held_and_shift",
     QEvent::MouseMove,
     Qt::NoButton,
     Qt::LeftButton | Qt::RightButton,
     Qt::ShiftModifier,
     {55.75, 1},
     {TPointerAction::Move, std::nullopt, ssShift | ssLeft | ssRight, 55.75, 1}},
    {"move_off_the_window_while_held",
     QEvent::MouseMove,
     Qt::NoButton,
     Qt::LeftButton,
     Qt::NoModifier,
     {-12.5, 300},
     {TPointerAction::Move, std::nullopt, ssLeft, -12.5, 300}},
    {"left_release_holds_nothing_after",
     QEvent::MouseButtonRelease,
     Qt::LeftButton,
     Qt::NoButton,
     Qt::NoModifier,
     {7, 8},
     {TPointerAction::Release, TMouseButton::mbLeft, 0, 7, 8}},
    {"right_release_with_ctrl_and_alt",
     QEvent::MouseButtonRelease,
     Qt::RightButton,
     Qt::NoButton,
     Qt::ControlModifier | Qt::AltModifier,
     {1, 2},
     {TPointerAction::Release, TMouseButton::mbRight, ssCtrl | ssAlt, 1, 2}},
    {"middle_press_while_left_held",
     QEvent::MouseButtonPress,
     Qt::MiddleButton,
     Qt::LeftButton | Qt::MiddleButton,
     Qt::NoModifier,
     {9, 9},
     {TPointerAction::Press, TMouseButton::mbMiddle, ssLeft | ssMiddle, 9, 9}},
    {"side_button_release_names_no_button",
     QEvent::MouseButtonRelease,
     Qt::BackButton,
     Qt::NoButton,
     Qt::NoModifier,
     {9, 9},
     {TPointerAction::Release, std::nullopt, 0, 9, 9}},
};

class PointerTest : public QtWindowTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(PointerTest, ReachesTheFormAsOneInputAtTheClientPosition) {
    const PointerCase& c = GetParam();
    ShowAtSize(ClientWidth, ClientHeight);
    QMouseEvent event(c.type, c.at, qwindow.mapToGlobal(c.at.toPoint()), c.button, c.held,
                      c.modifiers);

    QApplication::sendEvent(&qwindow, &event);

    ASSERT_EQ(events.inputs.size(), 1u);
    const TPointerInput& got = events.inputs.front();
    EXPECT_EQ(got.Action, c.expected.Action);
    EXPECT_EQ(got.Button, c.expected.Button);
    EXPECT_EQ(got.Shift, c.expected.Shift);
    EXPECT_EQ(got.X, c.expected.X);
    EXPECT_EQ(got.Y, c.expected.Y);
    EXPECT_EQ(got.Device, TPointerDevice::Mouse);
}

INSTANTIATE_TEST_SUITE_P(Events, PointerTest, testing::ValuesIn(kPointer),
                         [](const auto& info) { return std::string(info.param.name); });

// An input as one line, such as "press left at (10, 20) holding 8 by touch 1, primary": a
// finger's number, and whether its press is the primary one.
std::string Describe(const TPointerInput& input) {
    static const char* const actions[] = {"press", "double press", "move", "release", "cancel"};
    static const char* const buttons[] = {" left", " right", " middle"};
    static const char* const devices[] = {"mouse", "touch", "pen"};
    std::ostringstream line;
    line << actions[int(input.Action)] << (input.Button ? buttons[int(*input.Button)] : "");
    if (input.Action != TPointerAction::Cancel) {
        line << " at (" << input.X << ", " << input.Y << ") holding " << input.Shift;
    }
    line << " by " << devices[int(input.Device)];
    if (input.Device == TPointerDevice::Touch) {
        if (input.PointerId == TPointerInput::EveryContact) {
            line << " of every contact";
        } else {
            line << " " << input.PointerId;
        }
        if (input.Action == TPointerAction::Press && input.Primary) {
            line << ", primary";
        }
    }
    return line.str();
}

std::vector<std::string> Described(const std::vector<TPointerInput>& inputs) {
    std::vector<std::string> lines;
    for (const TPointerInput& input : inputs) {
        lines.push_back(Describe(input));
    }
    return lines;
}

// A pen plays where it touches, on the board too, where its moves and its release must be
// told from the mouse's as well as its press.
TEST_F(QtWindowTest, APensPressMoveAndReleaseReachTheFormAsThePens) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QPointingDevice pen("pen", 4242, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position,
                              1, 3);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, at, qwindow.mapToGlobal(at.toPoint()), button, held, Qt::NoModifier,
                          &pen);
        QApplication::sendEvent(&qwindow, &event);
    };

    send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {14, 22}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {14, 22}, Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(Described(events.inputs),
              (std::vector<std::string>{"press left at (10, 20) holding 8 by pen",
                                        "move at (14, 22) holding 8 by pen",
                                        "release left at (14, 22) holding 0 by pen"}));
}

// Fingers, as the system reports them: each step is one touch event of the fingers that
// touch then, by their number.
struct TouchCase {
    const char* name;
    std::function<void(QWindow&, QPointingDevice*)> touch;
    std::vector<std::string> reported;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

const TouchCase kTouches[] = {
    {"a_tap",
     [](QWindow& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).release(0, {12, 20});
     },
     {"press left at (12, 20) holding 8 by touch 0, primary",
      "release left at (12, 20) holding 0 by touch 0"}},
    {"a_drag",
     [](QWindow& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).move(0, {40, 24});
         QTest::touchEvent(&w, d).release(0, {40, 24});
     },
     {"press left at (12, 20) holding 8 by touch 0, primary",
      "move at (40, 24) holding 8 by touch 0", "release left at (40, 24) holding 0 by touch 0"}},
    {"a_second_finger_is_no_primary_one_before_or_after_the_first_lifts",
     [](QWindow& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).stationary(0).press(1, {60, 20});
         QTest::touchEvent(&w, d).move(0, {16, 20}).move(1, {64, 20});
         QTest::touchEvent(&w, d).release(0, {16, 20}).stationary(1);
         QTest::touchEvent(&w, d).move(1, {72, 32});
         QTest::touchEvent(&w, d).release(1, {72, 32});
     },
     {"press left at (12, 20) holding 8 by touch 0, primary",
      "press left at (60, 20) holding 8 by touch 1", "move at (16, 20) holding 8 by touch 0",
      "move at (64, 20) holding 8 by touch 1", "release left at (16, 20) holding 0 by touch 0",
      "move at (72, 32) holding 8 by touch 1", "release left at (72, 32) holding 0 by touch 1"}},
    {"a_touch_the_system_cancels",
     [](QWindow& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTouchEvent cancel(QEvent::TouchCancel, d);
         QApplication::sendEvent(&w, &cancel);
     },
     {"press left at (12, 20) holding 8 by touch 0, primary", "cancel by touch of every contact"}},
};

class TouchTest : public QtWindowTest, public testing::WithParamInterface<TouchCase> {};

// Every finger reaches the form with its number; the form follows the first alone.
TEST_P(TouchTest, EachFingerReachesTheFormWithItsNumber) {
    ShowAtSize(ClientWidth, ClientHeight);
    static QPointingDevice* const screen = QTest::createTouchDevice();

    GetParam().touch(qwindow, screen);

    // Qt 6.8 carries a test's touch point through the screen's device pixels and back, which
    // can move it by part of a device pixel, so the finger is placed to the nearest whole
    // logical pixel.
    std::vector<TPointerInput> placed = events.inputs;
    for (TPointerInput& input : placed) {
        input.X = std::round(input.X);
        input.Y = std::round(input.Y);
    }
    EXPECT_EQ(Described(placed), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Fingers, TouchTest, testing::ValuesIn(kTouches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtWindowTest, ACloseRequestReachesTheFormAndLeavesTheWindowOpen) {
    ShowAtSize(ClientWidth, ClientHeight);

    qwindow.close();

    EXPECT_EQ(events.closeRequests, 1);
    EXPECT_TRUE(window->Shown());
}

TEST_F(QtWindowTest, AResizeByTheUserReachesTheFormButOneItAskedForDoesNot) {
    ShowAtSize(ClientWidth, ClientHeight);

    window->SetClientSize(150, 90);
    backend->ProcessPending();
    qwindow.resize(300, 200);
    backend->ProcessPending();

    EXPECT_EQ(events.resizes, (std::vector<std::pair<int, int>>{{300, 200}}));
}

// Qt may expose a window at a new ratio without telling of a new screen, so every expose has
// the form look at the ratio, which it keeps itself: once after the expose, however many
// come before the event loop's next turn, and never inside one, where the form may not paint.
// Asking the window its ratio changes none of this.
TEST_F(QtWindowTest, AnExposeHasTheFormLookAtTheRatioAfterIt) {
    ShowAtSize(ClientWidth, ClientHeight);
    window->PixelRatio();
    Expose(qwindow);
    Expose(qwindow);
    EXPECT_EQ(events.ratioChanges, 0) << "told inside the expose";
    backend->ProcessPending();
    EXPECT_EQ(events.ratioChanges, 1);

    window->PixelRatio();
    Expose(qwindow);
    backend->ProcessPending();

    EXPECT_EQ(events.ratioChanges, 2);
}

TEST_F(QtWindowTest, ShowsItsFrameWhereItIsAskedAndTheCaption) {
    window->SetCaption("Quatrolle 4: Par Tivor");
    window->SetClientSize(ClientWidth, ClientHeight);

    window->Show(123, 127);
    backend->ProcessPending();

    // Qt reads a framed window's place back from its client area's device pixels less its
    // frame's margins, each rounded to logical pixels, so at a fractional ratio the frame
    // may read one logical pixel from where it was put.
    const int off = window->PixelRatio() == std::floor(window->PixelRatio()) ? 0 : 1;
    const QPoint at = qwindow.frameGeometry().topLeft();
    EXPECT_LE(std::abs(at.x() - 123), off) << testing::PrintToString(at);
    EXPECT_LE(std::abs(at.y() - 127), off) << testing::PrintToString(at);
    EXPECT_EQ(qwindow.title().toStdString(), "Quatrolle 4: Par Tivor");
}

// The form and its one panel painted by hand into pixels of their own, as the form paints
// them into its window's frame.
TPixels PaintedByHand(TForm& form, TControl& panel, QSize device) {
    TPixels pixels;
    pixels.Reset(device.width(), device.height(), 0);
    for (TControl* control : {static_cast<TControl*>(&form), &panel}) {
        const TRect bounds = control == &form ? TRect{0, 0, device.width(), device.height()}
                                              : control->DeviceBounds();
        control->Paint({.Pixels = pixels.View(),
                        .Origin = {bounds.Left, bounds.Top},
                        .Bounds = bounds,
                        .Parts = {bounds},
                        .Grid = form.DeviceGrid(),
                        .ClientRect = control->ClientRect(),
                        .WindowOrigin = control->WindowOrigin()});
    }
    return pixels;
}

// What the core paints is what the window shows: the whole window once shown, again after
// a control repaints part of it, and after the user has resized it.
TEST(FormOnQtTest, TheWindowShowsExactlyTheFormsPixels) {
    TApplication application("quatrolle");
    TForm form;
    form.SetDesignBounds(40, 30, ClientWidth + 2 * DesignFrameWidth,
                         ClientHeight + 2 * DesignFrameWidth + DesignCaptionHeight);
    auto* panel = new TPanel(&form);  // the form owns it
    panel->SetFont({"MS Sans Serif", 13, true});
    panel->SetBounds(7, 5, 61, 23);
    panel->SetCaption("Joueur 1");
    form.ShowAtDesignPlace();
    Application->ProcessMessages();
    QWindow& qwindow = *QtWindowOf(form.NativeWindow());
    const auto showsTheForm = [&] {
        const TPoint size = form.NativeWindow()->ClientDeviceSize();
        const QSize device(size.X, size.Y);
        const QImage shown = QtFrameOf(form.NativeWindow());
        EXPECT_EQ(shown.size(), device);
        return ShowsPixels(shown, PaintedByHand(form, *panel, device), QRect(QPoint(), device));
    };
    EXPECT_TRUE(showsTheForm()) << "once shown";

    panel->SetCaption("Joueur 2");
    EXPECT_TRUE(showsTheForm()) << "after a control repainted";

    qwindow.resize(ClientWidth + 50, ClientHeight + 25);
    Application->ProcessMessages();
    EXPECT_EQ(form.Width(), ClientWidth + 50);
    EXPECT_TRUE(showsTheForm()) << "after the user resized the window";

    // At a fractional ratio the device edge falls part-way into a logical pixel at some
    // sizes and not at others; every one of the client area's device pixels is the form's.
    for (int grown = 1; grown <= 8; ++grown) {
        qwindow.resize(ClientWidth + grown, ClientHeight + 2 * grown);
        Application->ProcessMessages();
        EXPECT_TRUE(showsTheForm()) << "grown by " << grown << " and " << 2 * grown;
    }
}

}  // namespace
