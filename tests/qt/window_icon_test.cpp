// The window's icon: drawn at build time, and offered to the desktop at every size the window
// carries once the window has shown its first frame, so that start-up does not wait for it.

#include <QDeadlineTimer>
#include <QIcon>

#include <algorithm>
#include <vector>

#include "QtWindowTesting.h"

namespace {

constexpr int WindowSizes[] = {QUATROLLE_WINDOW_ICON_SIZES};
constexpr int WaitLimitMs = 5000;

std::vector<int> SquareSizesOf(const QIcon& icon) {
    std::vector<int> sizes;
    for (const QSize size : icon.availableSizes()) {
        EXPECT_EQ(size.width(), size.height()) << "the icon is drawn square at every size";
        sizes.push_back(size.width());
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

using WindowIconTest = QtWindowTest;

TEST_F(WindowIconTest, IsOfferedAtEverySizeTheWindowCarriesOnlyOnceTheWindowShows) {
    window->SetClientSize(200, 100);
    window->SetIcon(":/icons");
    backend->ProcessPending();
    EXPECT_TRUE(qwindow.icon().isNull()) << "the icon was read before the window showed";

    window->Show(10, 10);
    EXPECT_TRUE(qwindow.icon().isNull()) << "the icon was read before the first frame";
    const QDeadlineTimer deadline(WaitLimitMs);
    while (qwindow.icon().isNull() && !deadline.hasExpired()) {
        backend->ProcessPending();
    }

    const std::vector<int> expected(std::begin(WindowSizes), std::end(WindowSizes));
    EXPECT_EQ(SquareSizesOf(qwindow.icon()), expected);
}

}  // namespace
