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
