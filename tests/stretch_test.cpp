// Which source pixel each pixel of a stretched copy shows, and how rectangles pass between
// the logical pixels of a window and the device pixels of a screen that scales it.

#include <string>
#include <vector>

#include "ImageTesting.h"
#include "platform/Stretch.h"

namespace {

// A bitmap whose pixels tell their own index along one axis.
std::unique_ptr<TBitmap> NumberedLine(int length, bool across) {
    auto line = FilledBitmap(across ? length : 1, across ? 1 : length, clBlack);
    for (int i = 0; i < length; ++i) {
        const TColor number{uint8_t(i % 256), uint8_t(i / 256), 0};
        line->Canvas().SetPixel(across ? i : 0, across ? 0 : i, number);
    }
    return line;
}

// The source index each target pixel shows when the line is stretched to `length`.
std::vector<int> ShownIndices(const TBitmap& line, int length, bool across) {
    auto target = FilledBitmap(across ? length : 1, across ? 1 : length, clWhite);
    target->Canvas().StretchDraw(target->Canvas().ClipRect(), line);
    std::vector<int> shown;
    for (int i = 0; i < length; ++i) {
        const TColor c = PixelOf(*target, across ? i : 0, across ? 0 : i);
        shown.push_back(c.Red + 256 * c.Green);
    }
    return shown;
}

struct StretchCase {
    const char* name;
    int source, target;
    // Target pixel t shows source pixel k; worked out by hand from the rule, with the
    // step S / D floored to 16 fraction bits and half a step (rounded up, less one unit)
    // taken before the first target pixel.
    std::vector<std::pair<int, int>> shows;
};

void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.name;
}

// Sizes where a rule without the half step, one with the step rounded instead of floored,
// or plain rounding of the exact centres (t + 1/2) * S / D would pick another pixel: every
// pixel of the small ones, and for the larger ones some of the pixels where they differ.
const StretchCase kStretches[] = {
    {"two_to_seven", 2, 7, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
    {"four_to_five", 4, 5, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}}},
    {"eight_to_twelve",
     8,
     12,
     {{0, 0},
      {1, 0},
      {2, 1},
      {3, 2},
      {4, 2},
      {5, 3},
      {6, 4},
      {7, 4},
      {8, 5},
      {9, 6},
      {10, 6},
      {11, 7}}},
    {"ten_to_four", 10, 4, {{0, 1}, {1, 3}, {2, 6}, {3, 8}}},
    {"three_to_one", 3, 1, {{0, 1}}},
    {"board_to_a_first_window", 672, 546, {{0, 0}, {2, 3}, {6, 7}, {273, 336}, {545, 671}}},
    {"tile_to_a_swatch", 96, 33, {{0, 1}, {1, 4}, {16, 47}, {32, 94}}},
};

class StretchTest : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchTest, EachTargetPixelShowsTheSourcePixelTheRuleGivesAlongBothAxes) {
    const StretchCase& c = GetParam();
    for (const bool across : {true, false}) {
        const auto shown = ShownIndices(*NumberedLine(c.source, across), c.target, across);
        for (const auto& [t, k] : c.shows) {
            EXPECT_EQ(shown[t], k) << "target pixel " << t << (across ? " across" : " down");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest, testing::ValuesIn(kStretches),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConversionCase {
    const char* name;
    double ratio;
    TRect logical, device;              // each edge rounded to the nearest device pixel
    TRect deviceArea, coveringLogical;  // the logical pixels that cover it, rounded outward
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.name;
}

const ConversionCase kConversions[] = {
    {"one_and_a_quarter", 1.25, {3, 5, 7, 9}, {4, 6, 9, 11}, {5, 7, 9, 11}, {4, 5, 8, 9}},
    {"one_and_a_half", 1.5, {1, 3, 5, 7}, {2, 5, 8, 11}, {1, 4, 7, 10}, {0, 2, 5, 7}},
    {"two", 2, {1, 3, 5, 7}, {2, 6, 10, 14}, {1, 3, 5, 7}, {0, 1, 3, 4}},
};

class ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, DeviceEdgesAreRoundedToTheNearestAndLogicalOnesOutward) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(ToDevicePixels(c.logical, c.ratio), c.device);
    EXPECT_EQ(ToLogicalPixels(c.deviceArea, c.ratio), c.coveringLogical);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ConversionTest, testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
