#include <QImage>

#include "PlayFixture.h"

namespace {

// What a view shows on screen, at the device pixels of its backing store.
QImage PaintedPixels(QWidget* view) {
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The image stretched by the drawing layer into an off-screen bitmap of the same pixels.
QImage StretchedInto(QSize size, const TBitmap& image) {
    TBitmap bitmap;
    bitmap.SetWidth(size.width());
    bitmap.SetHeight(size.height());
    bitmap.Canvas().StretchDraw({0, 0, size.width(), size.height()}, image);
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return differing;
}

class ViewWidgetsTest : public PlayFixture {};

// The real controls, painted as the window system has them painted, at client sizes that are
// no multiples of the images and with the scale factor this run was started with.
TEST_F(ViewWidgetsTest, EachViewShowsItsImageExactlyAsTheDrawingLayerStretchesIt) {
    AnswerNextBox();
    for (const int column : {3, 3, 4, 2, 3}) {
        PlayColumn(column);
    }
    MoveToColumn(5);
    const QSize clientSizes[] = {{688, 408}, {701, 599}, {493, 267}, {777, 333}, {560, 700}};
    for (const QSize size : clientSizes) {
        form->resize(size);
        const std::pair<TControl*, const TBitmap*> views[] = {
            {form->PaintBox5, &BoardImage()},
            {form->PaintBox4, &SelectorImage()},
            {form->PaintBox1, &Tile(1)},
            {form->PaintBox2, &Tile(2)},
        };
        for (const auto& [view, image] : views) {
            const QImage painted = PaintedPixels(view);
            EXPECT_EQ(DifferingPixels(painted, StretchedInto(painted.size(), *image)), 0)
                << view->Name << " " << view->width() << "x" << view->height() << " in a client of "
                << size.width() << "x" << size.height() << " at " << painted.width() << "x"
                << painted.height() << " device pixels";
        }
    }
}

}  // namespace
