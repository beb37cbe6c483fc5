#include <cstdlib>
#include <cstring>

#include "TilePicture.h"

namespace {

constexpr TColor kBackground{0, 41, 224};
constexpr TColor kLightRim{97, 123, 236};
constexpr TColor kDarkRim{0, 28, 153};
constexpr TColor kHole{200, 208, 212};

struct Cell {
    const char* name;
    int centreX;  // the cells repeat every 96 2/3 pixels
    TColor face;
    TColor grooveShadow;     // upper left, radius 35 to 39
    TColor grooveHighlight;  // lower right, radius 33 to 37
};

void PrintTo(const Cell& c, std::ostream* out) {
    *out << c.name;
}

const Cell kCells[] = {
    {"empty_hole", 49, kHole, kHole, kHole},
    {"red_disc", 145, {255, 0, 0}, {167, 0, 0}, {255, 182, 182}},
    {"amber_disc", 242, {255, 174, 0}, {167, 114, 0}, {255, 232, 182}},
};

class TilePictureTest : public testing::TestWithParam<Cell> {
  protected:
    // The pixel at a radius from the cell's centre, along the light that falls from the
    // upper left at 30 degrees from the vertical (negative radii point to the lower right).
    TColor AlongTheLight(double radius) {
        const double x = GetParam().centreX + 0.5 - radius * 0.5;
        const double y = 49.0 - radius * 0.8660254;
        return PixelOf(TilePicture(), int(x), int(y));
    }
};

TEST_P(TilePictureTest, HasAFlatFaceARingARaisedRimAndOnDiscsASunkGroove) {
    const Cell& cell = GetParam();
    EXPECT_EQ(AlongTheLight(0), cell.face);
    EXPECT_EQ(AlongTheLight(20), cell.face);
    EXPECT_EQ(AlongTheLight(43), kBackground) << "ring, upper left";
    EXPECT_EQ(AlongTheLight(-43), kBackground) << "ring, lower right";
    EXPECT_EQ(AlongTheLight(47.5), kLightRim) << "rim, upper left";
    EXPECT_EQ(AlongTheLight(-47.5), kDarkRim) << "rim, lower right";
    EXPECT_EQ(AlongTheLight(37), cell.grooveShadow) << "groove, upper left";
    EXPECT_EQ(AlongTheLight(-35), cell.grooveHighlight) << "groove, lower right";
}

INSTANTIATE_TEST_SUITE_P(Cells, TilePictureTest, testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

// The disc or hole about a point of a picture drawn `scale` times finer, found where the ring
// of background around it begins to the left, right, top and bottom of that point, in pixels
// of the picture at scale 1.
struct Disc {
    double centreX, centreY, radiusAcross, radiusDown;
};

Disc DiscAround(const TBitmap& picture, int scale, double centreX, double centreY) {
    const int x = int(centreX * scale);
    const int y = int(centreY * scale);
    auto ringFrom = [&](int dx, int dy) {
        int at = 0;
        while (PixelOf(picture, x + at * dx, y + at * dy) != kBackground) {
            ++at;
        }
        return at;
    };
    const double left = double(x - ringFrom(-1, 0) + 1) / scale;
    const double right = double(x + ringFrom(1, 0)) / scale;
    const double top = double(y - ringFrom(0, -1) + 1) / scale;
    const double bottom = double(y + ringFrom(0, 1)) / scale;
    return {(left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2};
}

constexpr double kCellPitch = 290.0 / 3;
constexpr double kFaceRadius = 41;

class FinerPictureTest : public testing::TestWithParam<int> {};

// At every scale, each cell's disc lies where the design puts it and is as large: the ring
// begins within a pixel of the face's edge, so the centre and the radius are found to within a
// pixel, 1 / scale here.
TEST_P(FinerPictureTest, DrawsEachDiscAboutTheSameCentreWithTheSameRadius) {
    const int scale = GetParam();
    const TBitmap& picture = scale == 1 ? TilePicture() : FinerPicture(scale);
    ASSERT_EQ(picture.Width(), 290 * scale);
    ASSERT_EQ(picture.Height(), 98 * scale);
    const double pixel = 1.0 / scale;
    for (int cell = 0; cell < 3; ++cell) {
        const double centreX = 49 + cell * kCellPitch;
        const Disc disc = DiscAround(picture, scale, centreX, 49);
        EXPECT_NEAR(disc.centreX, centreX, pixel) << kCells[cell].name;
        EXPECT_NEAR(disc.centreY, 49, pixel) << kCells[cell].name;
        for (const double radius : {disc.radiusAcross, disc.radiusDown}) {
            EXPECT_GE(radius, kFaceRadius - pixel / 4) << kCells[cell].name;
            EXPECT_LE(radius, kFaceRadius + pixel) << kCells[cell].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, FinerPictureTest, testing::Values(1, 2, 3),
                         [](const auto& info) { return "at_scale_" + std::to_string(info.param); });

struct ShrinkCase {
    int scale;
    int largestDifference;  // in levels of a channel
    double meanDifference;
};

void PrintTo(const ShrinkCase& c, std::ostream* out) {
    *out << "scale " << c.scale;
}

// Each pixel is the mean of samples over its square, so the mean of the s x s pixels of the
// finer picture over a pixel of the tile picture is the mean of samples over the same square.
// At scale 2 they are the very samples of scale 1 (4 x 4 in each of 2 x 2 pixels), and only
// the rounding of each pixel can differ; at scale 3 a grid of 9 x 9 stands for one of 8 x 8,
// which moves an edge pixel by a few levels. A drawing one finer pixel out of place would
// differ by ten times as much along every edge.
const ShrinkCase kShrinks[] = {{2, 1, 0.05}, {3, 16, 0.25}};

class FinerPictureShrunkTest : public testing::TestWithParam<ShrinkCase> {};

TEST_P(FinerPictureShrunkTest, IsTheTilePictureWhenShrunkBack) {
    const ShrinkCase& c = GetParam();
    const TPixels& coarse = TilePicture().Pixels();
    const TPixels& fine = FinerPicture(c.scale).Pixels();
    int largest = 0;
    TPoint where;
    long total = 0;
    for (int y = 0; y < coarse.Height; ++y) {
        for (int x = 0; x < coarse.Width; ++x) {
            int sums[3] = {};
            for (int fy = y * c.scale; fy < (y + 1) * c.scale; ++fy) {
                for (int fx = x * c.scale; fx < (x + 1) * c.scale; ++fx) {
                    const TColor colour = UnpackColor(fine.Row(fy)[fx]);
                    sums[0] += colour.Red;
                    sums[1] += colour.Green;
                    sums[2] += colour.Blue;
                }
            }
            const TColor expected = UnpackColor(coarse.Row(y)[x]);
            const int count = c.scale * c.scale;
            for (const auto& [sum, level] : {std::pair{sums[0], expected.Red},
                                             {sums[1], expected.Green},
                                             {sums[2], expected.Blue}}) {
                const int difference = std::abs((sum + count / 2) / count - level);
                total += difference;
                if (difference > largest) {
                    largest = difference;
                    where = {x, y};
                }
            }
        }
    }
    EXPECT_LE(largest, c.largestDifference) << "at " << where;
    EXPECT_LE(double(total) / (coarse.Width * coarse.Height * 3), c.meanDifference);
}

INSTANTIATE_TEST_SUITE_P(Scales, FinerPictureShrunkTest, testing::ValuesIn(kShrinks),
                         [](const auto& info) {
                             return "at_scale_" + std::to_string(info.param.scale);
                         });

TEST(TilePicture, Is290By98At24BitsAndBackgroundInEveryTileCorner) {
    const auto bytes = BuiltInPicture(":/tiles.bmp");
    ASSERT_GE(bytes.size(), 30u);
    auto field = [&](int offset, int size) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, size);
        return value;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
    EXPECT_EQ(field(18, 4), 290u) << "width";
    EXPECT_EQ(field(22, 4), 98u) << "height";
    EXPECT_EQ(field(28, 2), 24u) << "bits per pixel";

    for (const int left : {0, 96, 192}) {
        for (const auto& [x, y] : {std::pair{0, 0}, {95, 0}, {0, 97}, {95, 97}}) {
            EXPECT_EQ(PixelOf(TilePicture(), left + x, y), kBackground) << left + x << ", " << y;
        }
    }
}

}  // namespace
