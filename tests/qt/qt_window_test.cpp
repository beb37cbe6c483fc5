// The Qt backend's window: it shows the core's device pixels exactly, repaints only what it
// is handed, and tells its form of the pointer, of resizes and of close requests.

#include <QApplication>
#include <QMouseEvent>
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

using ShownPixelsTest = QtWindowTest;

TEST_F(ShownPixelsTest, TheClientAreaShowsExactlyThePixelsPresented) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    ASSERT_EQ(device.width(), std::lround(ClientWidth * window->PixelRatio()));
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);
    const TRect whole{0, 0, pixels.Width, pixels.Height};

    window->Present(pixels, std::span(&whole, 1));

    EXPECT_TRUE(ShowsPixels(BackBuffer(widget), pixels, QRect(QPoint(), device)));
}

TEST_F(ShownPixelsTest, APaintTheSystemAsksForShowsThePixelsWithoutAskingTheForm) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);
    const TRect whole{0, 0, pixels.Width, pixels.Height};
    window->Present(pixels, std::span(&whole, 1));
    const TPixels other = MakePixels(device.width(), device.height(), Inverse);
    const TRect corner{0, 0, 5, 5};
    window->Present(other, std::span(&corner, 1));

    widget.repaint();

    EXPECT_TRUE(ShowsPixels(BackBuffer(widget), other, QRect(QPoint(), device)));
    EXPECT_TRUE(events.inputs.empty() && events.resizes.empty() && events.ratioChanges == 0);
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

class PresentedPartTest : public QtWindowTest, public testing::WithParamInterface<PartCase> {};

// Only the logical pixels that cover the part are painted again, so the device pixels beyond
// them keep what was shown before.
TEST_P(PresentedPartTest, RepaintsOnlyThePixelsThatCoverIt) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QSize device = DeviceSize();
    const TPixels before = MakePixels(device.width(), device.height(), Pattern);
    const TRect whole{0, 0, before.Width, before.Height};
    window->Present(before, std::span(&whole, 1));
    const TPixels after = MakePixels(device.width(), device.height(), Inverse);
    const TRect part = GetParam().part;

    window->Present(after, std::span(&part, 1));

    const double ratio = window->PixelRatio();
    const QRect asked =
        QRect(part.Left, part.Top, part.Width(), part.Height()).intersected(QRect({}, device));
    // The device pixels of the logical pixels that the part touches.
    const int left = static_cast<int>(std::floor(std::floor(part.Left / ratio) * ratio));
    const int top = static_cast<int>(std::floor(std::floor(part.Top / ratio) * ratio));
    const int right = static_cast<int>(std::ceil(std::ceil(part.Right / ratio) * ratio));
    const int bottom = static_cast<int>(std::ceil(std::ceil(part.Bottom / ratio) * ratio));
    const QRegion covered = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    const QImage shown = BackBuffer(widget);
    EXPECT_TRUE(ShowsPixels(shown, after, asked));
    for (const QRect& untouched : QRegion(QRect({}, device)) - covered) {
        EXPECT_TRUE(ShowsPixels(shown, before, untouched)) << testing::PrintToString(untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PresentedPartTest, testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtWindowTest, AHiddenWindowShowsWhatItWasLastHandedOnceItIsShown) {
    window->SetClientSize(ClientWidth, ClientHeight);
    const QSize device(std::lround(ClientWidth * window->PixelRatio()),
                       std::lround(ClientHeight * window->PixelRatio()));
    const TPixels pixels = MakePixels(device.width(), device.height(), Pattern);
    const TRect whole{0, 0, pixels.Width, pixels.Height};
    window->Present(pixels, std::span(&whole, 1));

    window->Show(40, 30);
    backend->ProcessPending();

    ASSERT_EQ(DeviceSize(), device);
    EXPECT_TRUE(ShowsPixels(BackBuffer(widget), pixels, QRect(QPoint(), device)));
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
    QMouseEvent event(c.type, c.at, widget.mapToGlobal(c.at), c.button, c.held, c.modifiers);

    QApplication::sendEvent(&widget, &event);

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

// An input as one line, such as "press left at (10, 20) holding 8 by touch".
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
    return line.str();
}

std::vector<std::string> Described(const std::vector<TPointerInput>& inputs) {
    std::vector<std::string> lines;
    for (const TPointerInput& input : inputs) {
        lines.push_back(Describe(input));
    }
    return lines;
}

TEST_F(QtWindowTest, APensPressReachesTheFormAsThePens) {
    ShowAtSize(ClientWidth, ClientHeight);
    const QPointingDevice pen("pen", 4242, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position,
                              1, 3);
    const QPointF at(10, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier, &pen);

    QApplication::sendEvent(&widget, &press);

    EXPECT_EQ(Described(events.inputs),
              std::vector<std::string>{"press left at (10, 20) holding 8 by pen"});
}

// Fingers, as the system reports them: each step is one touch event of the fingers that
// touch then, by their number.
struct TouchCase {
    const char* name;
    std::function<void(QWidget&, QPointingDevice*)> touch;
    std::vector<std::string> reported;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

const TouchCase kTouches[] = {
    {"a_tap",
     [](QWidget& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).release(0, {12, 20});
     },
     {"press left at (12, 20) holding 8 by touch", "release left at (12, 20) holding 0 by touch"}},
    {"a_drag",
     [](QWidget& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).move(0, {40, 24});
         QTest::touchEvent(&w, d).release(0, {40, 24});
     },
     {"press left at (12, 20) holding 8 by touch", "move at (40, 24) holding 8 by touch",
      "release left at (40, 24) holding 0 by touch"}},
    {"a_second_finger_is_left_out_before_and_after_the_first_lifts",
     [](QWidget& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTest::touchEvent(&w, d).stationary(0).press(1, {60, 20});
         QTest::touchEvent(&w, d).move(0, {16, 20}).move(1, {64, 20});
         QTest::touchEvent(&w, d).release(0, {16, 20}).stationary(1);
         QTest::touchEvent(&w, d).move(1, {72, 32});
         QTest::touchEvent(&w, d).release(1, {72, 32});
     },
     {"press left at (12, 20) holding 8 by touch", "move at (16, 20) holding 8 by touch",
      "release left at (16, 20) holding 0 by touch"}},
    {"a_touch_the_system_cancels",
     [](QWidget& w, QPointingDevice* d) {
         QTest::touchEvent(&w, d).press(0, {12, 20});
         QTouchEvent cancel(QEvent::TouchCancel, d);
         QApplication::sendEvent(&w, &cancel);
     },
     {"press left at (12, 20) holding 8 by touch", "cancel by touch"}},
};

class TouchTest : public QtWindowTest, public testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTest, TheFirstFingerReachesTheFormAsTheTouchPointer) {
    ShowAtSize(ClientWidth, ClientHeight);
    static QPointingDevice* const screen = QTest::createTouchDevice();

    GetParam().touch(widget, screen);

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

    widget.close();

    EXPECT_EQ(events.closeRequests, 1);
    EXPECT_TRUE(window->Shown());
}

TEST_F(QtWindowTest, AResizeByTheUserReachesTheFormButOneItAskedForDoesNot) {
    ShowAtSize(ClientWidth, ClientHeight);

    window->SetClientSize(150, 90);
    backend->ProcessPending();
    widget.resize(300, 200);
    backend->ProcessPending();

    EXPECT_EQ(events.resizes, (std::vector<std::pair<int, int>>{{300, 200}}));
}

// The form learns the ratio by asking for it; a window that comes to paint at another one,
// as on a screen of another scale, tells the form, but only after that paint, and only
// until the form has asked again.
TEST_F(QtWindowTest, APaintAtARatioTheFormDoesNotKnowTellsTheForm) {
    ShowAtSize(ClientWidth, ClientHeight);
    widget.repaint();
    EXPECT_EQ(events.ratioChanges, 0) << "told inside the paint";
    backend->ProcessPending();
    EXPECT_EQ(events.ratioChanges, 1);

    window->PixelRatio();
    widget.repaint();
    backend->ProcessPending();

    EXPECT_EQ(events.ratioChanges, 1);
}

TEST_F(QtWindowTest, ShowsItsFrameWhereItIsAskedAndTheCaption) {
    window->SetCaption("Quatrolle 4: Par Tivor");
    window->SetClientSize(ClientWidth, ClientHeight);

    window->Show(123, 127);
    backend->ProcessPending();

    EXPECT_EQ(widget.frameGeometry().topLeft(), QPoint(123, 127));
    EXPECT_EQ(widget.windowTitle().toStdString(), "Quatrolle 4: Par Tivor");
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
    QWidget& widget = *QtWidgetOf(form.NativeWindow());
    const auto showsTheForm = [&] {
        const TPixels& pixels = form.Pixels();
        const QImage shown = BackBuffer(widget);
        EXPECT_EQ(shown.size(), QSize(pixels.Width, pixels.Height));
        return ShowsPixels(shown, pixels, QRect(0, 0, pixels.Width, pixels.Height));
    };
    EXPECT_TRUE(showsTheForm()) << "once shown";

    panel->SetCaption("Joueur 2");
    EXPECT_TRUE(showsTheForm()) << "after a control repainted";

    widget.resize(ClientWidth + 50, ClientHeight + 25);
    Application->ProcessMessages();
    EXPECT_EQ(form.Width(), ClientWidth + 50);
    EXPECT_TRUE(showsTheForm()) << "after the user resized the window";

    // At a fractional ratio the device edge falls part-way into a logical pixel at some
    // sizes and not at others; every one of the client area's device pixels is the form's.
    for (int grown = 1; grown <= 8; ++grown) {
        widget.resize(ClientWidth + grown, ClientHeight + 2 * grown);
        Application->ProcessMessages();
        EXPECT_TRUE(showsTheForm()) << "grown by " << grown << " and " << 2 * grown;
    }
}

}  // namespace
