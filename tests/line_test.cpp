// Which pixels a line covers, checked against a search of every pixel of the image.

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "ImageTesting.h"
#include "LineRule.h"

namespace {

constexpr TColor kBackground{0, 41, 224};
constexpr TColor kInk{250, 240, 5};
constexpr int kSize = 48;

// One pixel wide: along the longer axis every pixel from end to end, and across it the
// pixel nearest the line, halves going to the greater coordinate.
bool CoveredThin(TPoint a, TPoint b, TPoint p) {
    const int dx = b.X - a.X, dy = b.Y - a.Y;
    const bool across = std::abs(dx) >= std::abs(dy);
    const int along = across ? p.X - a.X : p.Y - a.Y;
    const int length = across ? dx : dy;
    if (length == 0) {
        return p == a;
    }
    if (along * length < 0 || std::abs(along) > std::abs(length)) {
        return false;
    }
    const double exact = double(along) * (across ? dy : dx) / length;
    return (across ? p.Y - a.Y : p.X - a.X) == int(std::floor(exact + 0.5));
}

struct LineCase {
    const char* name;
    TPoint from, to;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

const LineCase kLines[] = {
    {"horizontal", {6, 20}, {40, 20}},
    {"vertical", {25, 41}, {25, 4}},
    {"diagonal", {5, 5}, {40, 40}},
    {"steep", {30, 3}, {22, 44}},
    {"shallow", {44, 30}, {3, 22}},
    {"zero_length", {23, 24}, {23, 24}},
    {"across_the_corner", {-9, 30}, {20, 58}},
    {"over_every_edge", {-20, -3}, {70, 60}},
    {"wholly_outside", {-30, 10}, {-8, 50}},
};

class LineTest : public testing::TestWithParam<std::tuple<LineCase, int>> {};

TEST_P(LineTest, CoversExactlyThePixelsTheRuleGivesAndRecordsThem) {
    const auto& [line, width] = GetParam();
    auto image = FilledBitmap(kSize, kSize, kBackground);
    TCanvas& canvas = image->Canvas();
    canvas.Pen.Color = kInk;
    canvas.Pen.Width = width;
    const auto drawn = image->Drawn().lock();
    const auto before = drawn->Generation();

    canvas.MoveTo(line.from.X, line.from.Y);
    canvas.LineTo(line.to.X, line.to.Y);

    TRect covered;  // the smallest rectangle holding every covered pixel
    bool any = false;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const TPoint p{x, y};
            const bool in = width <= 1 ? CoveredThin(line.from, line.to, p)
                                       : Covered(line.from, line.to, width, p);
            ASSERT_EQ(PixelOf(*image, x, y), in ? kInk : kBackground) << "at " << p;
            if (in) {
                covered =
                    any ? TRect{std::min(covered.Left, x), std::min(covered.Top, y),
                                std::max(covered.Right, x + 1), std::max(covered.Bottom, y + 1)}
                        : TRect{x, y, x + 1, y + 1};
                any = true;
            }
        }
    }
    const auto recorded = drawn->Since(before);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, any ? std::vector{covered} : std::vector<TRect>{});
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest,
                         testing::Combine(testing::ValuesIn(kLines),
                                          testing::Values(0, 1, 2, 3, 10, 11)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_width_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Ends beyond any image still draw the line they lie on, with nothing lost to overflow.
TEST(Line, EndsFarOutsideDrawTheSamePixelsAsNearEndsOnTheSameLine) {
    const struct {
        TPoint farFrom, farTo, nearFrom, nearTo;
    } lines[] = {
        {{INT_MIN, 30}, {INT_MAX, 30}, {-20, 30}, {80, 30}},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-20, -20}, {80, 80}},
        {{17, INT_MAX}, {17, INT_MIN}, {17, 80}, {17, -20}},
    };
    for (const int width : {1, 2, 7}) {
        for (const auto& line : lines) {
            auto far = FilledBitmap(kSize, kSize, kBackground);
            auto near = FilledBitmap(kSize, kSize, kBackground);
            for (auto& [image, from, to] : {std::tuple{far.get(), line.farFrom, line.farTo},
                                            std::tuple{near.get(), line.nearFrom, line.nearTo}}) {
                image->Canvas().Pen.Width = width;
                image->Canvas().MoveTo(from.X, from.Y);
                image->Canvas().LineTo(to.X, to.Y);
            }
            EXPECT_EQ(Snapshot(*far), Snapshot(*near))
                << "from " << line.farFrom << " to " << line.farTo << ", pen " << width;
            EXPECT_NE(ColorsOf(*far).size(), 1u) << "the line crosses the image";
        }
    }
}

TEST(Line, StartsWhereTheLastOneEnded) {
    auto joined = FilledBitmap(kSize, kSize, kBackground);
    auto apart = FilledBitmap(kSize, kSize, kBackground);
    joined->Canvas().MoveTo(5, 5);
    joined->Canvas().LineTo(30, 9);
    joined->Canvas().LineTo(12, 40);
    apart->Canvas().MoveTo(5, 5);
    apart->Canvas().LineTo(30, 9);
    apart->Canvas().MoveTo(30, 9);
    apart->Canvas().LineTo(12, 40);
    EXPECT_EQ(Snapshot(*joined), Snapshot(*apart));
}

}  // namespace
