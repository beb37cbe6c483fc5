#include "TilePicture.h"
#include "graphics/GameImages.h"

namespace {

class PaintViewsTest : public testing::Test {
  protected:
    PaintViewsTest() { images.ResetImages(1); }

    const TileSet& set = BuiltInTiles();
    GameImages images{set.Tiles, set.BackColor};
};

struct ScaleCase {
    const char* name;
    int imageWidth, imageHeight;
    ViewPixels view;
    int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

const ScaleCase kScales[] = {
    {"at_ratio_1_even_a_large_view_shows_the_image", 672, 588, {3840, 2160, 1}, 1},
    {"below_ratio_1_the_image", 672, 588, {2000, 2000, 0.5}, 1},
    {"a_view_the_image_covers_shows_it", 672, 588, {672, 588, 1.5}, 1},
    {"a_small_view_at_ratio_2_shows_the_image", 672, 588, {600, 400, 2}, 1},
    {"one_device_pixel_wider_than_the_image", 672, 588, {673, 588, 1.5}, 2},
    {"the_first_board_view_at_1_25", 672, 588, {683, 394, 1.25}, 2},
    {"the_first_board_view_at_3", 672, 588, {1638, 945, 3}, 3},
    {"taller_than_twice_the_image", 672, 588, {600, 1177, 2}, 3},
    {"beyond_the_finest_picture", 672, 588, {4000, 3000, 2}, FinestScale},
    {"a_swatch_at_3", 96, 98, {99, 99, 3}, 2},
};

class PictureScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(PictureScaleTest, IsTheCoarsestWithAPixelForEveryDevicePixelAboveRatio1) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(PictureScale(c.imageWidth, c.imageHeight, c.view), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Views, PictureScaleTest, testing::ValuesIn(kScales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintViewsTest, SwatchShrinksTheWholeTileWithoutBlending) {
    for (const int tag : {1, 2}) {
        auto swatch = FilledBitmap(33, 33, clWhite);
        PaintBox1Paint(images, tag, swatch->Canvas(), {0, 0, 33, 33});

        const auto tileColors = ColorsOf(*set.Tiles[tag]);
        for (const auto& color : ColorsOf(*swatch)) {
            EXPECT_TRUE(tileColors.count(color)) << "tag " << tag << " shows a colour of no tile";
        }
        // The disc face sits in the middle of the swatch.
        EXPECT_EQ(PixelOf(*swatch, 16, 16), PixelOf(*set.Tiles[tag], 49, 49));
    }
}

TEST_F(PaintViewsTest, SwatchWithATagThatNamesNoTilePaintsNothing) {
    auto swatch = FilledBitmap(33, 33, clWhite);
    PaintBox1Paint(images, 3, swatch->Canvas(), {0, 0, 33, 33});
    PaintBox1Paint(images, -1, swatch->Canvas(), {0, 0, 33, 33});
    EXPECT_EQ(ColorsOf(*swatch), (std::set{ColorKey(clWhite)}));
}

TEST_F(PaintViewsTest, BoardViewSqueezesTheWholeImageWithoutCropping) {
    // A disc in each corner cell; all four must be seen in the squeezed view.
    const struct {
        int column, row, tile;
    } corners[] = {{0, 0, 1}, {6, 0, 2}, {0, 5, 2}, {6, 5, 1}};
    for (const auto& corner : corners) {
        images.DrawBoardCell(corner.column, corner.row, corner.tile);
    }
    const TRect view{0, 0, 546, 315};
    auto first = FilledBitmap(view.Width(), view.Height(), clWhite);
    auto second = FilledBitmap(view.Width(), view.Height(), clWhite);

    PaintBox5Paint(images, first->Canvas(), view);
    PaintBox5Paint(images, second->Canvas(), view);

    for (const auto& corner : corners) {
        // The centre of a cell, scaled by 546 / 672 across and 315 / 588 down.
        const int x = (corner.column * 96 + 49) * 546 / 672;
        const int y = (corner.row * 98 + 49) * 315 / 588;
        EXPECT_EQ(PixelOf(*first, x, y), PixelOf(*set.Tiles[corner.tile], 49, 49))
            << "corner cell " << corner.row << ", " << corner.column;
    }
    EXPECT_EQ(ColorsOf(*first).count(ColorKey(clWhite)), 0u) << "the view is covered";
    EXPECT_EQ(Snapshot(*first), Snapshot(*second)) << "painting twice gives the same picture";
}

TEST_F(PaintViewsTest, SelectorStripShowsTheWholeStrip) {
    images.EraseSelectorCell(0);
    images.DrawSelectorDisc(6, 2);
    auto strip = FilledBitmap(546, 47, clWhite);

    PaintBox4Paint(images, strip->Canvas(), {0, 0, 546, 47});

    EXPECT_EQ(PixelOf(*strip, 40, 23), set.BackColor);
    EXPECT_EQ(PixelOf(*strip, 6 * 78 + 40, 23), PixelOf(*set.Tiles[2], 49, 49));
}

}  // namespace
