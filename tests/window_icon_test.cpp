// The window's icon: drawn at build time, and offered to the desktop at every size the window
// carries once the window has shown its first frame, so that start-up does not wait for it.

#include <QDeadlineTimer>
#include <QIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/Unit1.h"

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

}  // namespace

TEST(WindowIcon, IsOfferedAtEverySizeTheWindowCarriesOnlyOnceTheWindowShows) {
    TApplication application("quatrolle");
    Application->CreateForm(Form1);
    EXPECT_TRUE(Form1->windowIcon().isNull()) << "the icon was read before the window showed";

    Form1->ShowAtDesignPlace();
    EXPECT_TRUE(Form1->windowIcon().isNull()) << "the icon was read before the first frame";
    const QDeadlineTimer deadline(WaitLimitMs);
    while (Form1->windowIcon().isNull() && !deadline.hasExpired()) {
        Application->ProcessMessages();
    }

    const std::vector<int> expected(std::begin(WindowSizes), std::end(WindowSizes));
    EXPECT_EQ(SquareSizesOf(Form1->windowIcon()), expected);
}
