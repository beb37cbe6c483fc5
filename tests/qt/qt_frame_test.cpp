// The frame a Qt window lends: the backing store's image itself when it holds opaque 32-bit
// pixels at the frame's size, and otherwise a buffer of the window's own that keeps the whole
// frame, so that whatever the backing store cleared around the painted rectangles is whole
// again once the frame is taken back.

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QtPrinters.h"
#include "platform/qt/QtFrame.h"

namespace {

constexpr QSize FrameSize(40, 30);
constexpr std::uint32_t Before = 0xFF336699;
constexpr std::uint32_t After = 0xFFCC9966;

void Fill(TPixelView view, const QRect& area, std::uint32_t pixel) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::fill(view.Row(y) + area.left(), view.Row(y) + area.right() + 1, pixel);
    }
}

// The pixels of the image that differ from `expected` inside `inside` and outside it, as
// "(x, y)" of the first one, or nothing.
std::string FirstDifference(const QImage& image, const QRect& inside, std::uint32_t in,
                            std::uint32_t out) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t want = inside.contains(x, y) ? in : out;
            if (image.pixel(x, y) != want) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return {};
}

struct FrameCase {
    const char* name;
    QImage::Format format;
    QSize imageSize;
    bool lentAsItIs;
};

void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

const FrameCase kFrames[] = {
    {"opaque_image_of_the_frames_size", QImage::Format_RGB32, FrameSize, true},
    // As Wayland's backing stores in shared memory give.
    {"image_with_an_alpha_channel", QImage::Format_ARGB32_Premultiplied, FrameSize, false},
    {"larger_image", QImage::Format_RGB32, FrameSize + QSize(6, 4), false},
};

class FrameTest : public testing::TestWithParam<FrameCase> {
  protected:
    QtFrame frame_;
};

TEST_P(FrameTest, APaintedPartReachesTheImageAndWhatTheStoreClearedAroundItIsRestored) {
    const FrameCase& c = GetParam();
    QImage image(c.imageSize, c.format);
    image.fill(Qt::black);
    QtFrame frame;
    const QRect whole(QPoint(), FrameSize);
    TPixelView view = frame.Lend(&image, FrameSize);
    Fill(view, whole, Before);
    frame.Return(&image, whole);
    const QRect part(10, 5, 7, 9);
    // The logical pixels around the part, which a backing store with alpha clears.
    const QRect cleared = part.adjusted(-1, -1, 1, 1);
    if (image.hasAlphaChannel()) {
        image.fill(Qt::transparent);
    }

    view = frame.Lend(&image, FrameSize);
    ASSERT_EQ(view.Width, FrameSize.width());
    ASSERT_EQ(view.Height, FrameSize.height());
    EXPECT_EQ(view.Data == reinterpret_cast<std::uint32_t*>(image.bits()), c.lentAsItIs);
    Fill(view, part, After);
    frame.Return(&image, cleared);

    const QImage shown = image.copy(QRect(cleared.topLeft(), cleared.size()));
    EXPECT_EQ(FirstDifference(shown, part.translated(-cleared.topLeft()), After, Before), "");
}

INSTANTIATE_TEST_SUITE_P(Images, FrameTest, testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// A backing store may lose or move what it holds, as Wayland's does when it makes room for
// the window's decorations; a frame kept in a buffer of the window's own is put back whole.
TEST_P(FrameTest, AFrameKeptApartIsRestoredWholeIntoAnImageThatLostIt) {
    const FrameCase& c = GetParam();
    QImage image(c.imageSize, c.format);
    TPixelView view = frame_.Lend(&image, FrameSize);
    const QRect whole(QPoint(), FrameSize);
    Fill(view, whole, Before);
    frame_.Return(&image, whole);
    image.fill(Qt::black);

    frame_.Restore(&image);

    const QImage shown = image.copy(whole);
    EXPECT_EQ(FirstDifference(shown, c.lentAsItIs ? QRect() : whole, Before, 0xFF000000), "")
        << "an image lent as itself is the frame, and is left as it is";
}

TEST(FrameTest, ADeviceThatIsNoImageLendsNothing) {
    QtFrame frame;

    EXPECT_EQ(frame.Lend(nullptr, FrameSize).Data, nullptr);
}

}  // namespace
