// A window moved to a screen of another scale: it tells its form of the new ratio and of the
// logical size it has there, and the frame it lends has the client area's device size.

#include <QGuiApplication>
#include <QScreen>

#include "QtPrinters.h"
#include "QtWindowTesting.h"

namespace {

using ScreensTest = QtWindowTest;

TEST_F(ScreensTest, AWindowMovedToAScreenOfAnotherScaleTellsItsFormOfTheNewRatio) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ShowAtSize(200, 100);
    ASSERT_EQ(window->PixelRatio(), 1);

    qwindow.setScreen(screens[1]);
    EXPECT_GE(events.ratioChanges, 1) << "told as soon as Qt says the screen changed";
    qwindow.setFramePosition(screens[1]->geometry().topLeft() + QPoint(40, 30));
    backend->ProcessPending();

    EXPECT_EQ(window->PixelRatio(), 2);
    // The window keeps its device pixels on the new screen, so its logical size halves.
    EXPECT_EQ(events.resizes, (std::vector<std::pair<int, int>>{{100, 50}}));
    EXPECT_EQ(DeviceSize(), QSize(200, 100));
}

}  // namespace
