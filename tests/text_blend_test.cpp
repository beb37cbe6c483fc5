#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "platform/Text.h"

namespace {

constexpr TColor kBeneath{200, 100, 0};
constexpr TColor kInk{0, 0, 255};

// One row of four pixels, and two more beyond them in the row's stride that no blend may
// touch.
struct Row {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(6, PackColor(kBeneath));
    TPixelView View() { return {pixels.data(), 6, 4, 1}; }
};

TTextMask MaskOf(std::vector<std::uint8_t> coverage) {
    TTextMask mask;
    mask.Width = static_cast<int>(coverage.size());
    mask.Height = 1;
    mask.Coverage = std::move(coverage);
    return mask;
}

struct BlendCase {
    const char* name;
    std::uint8_t coverage;
    TColor expected;
};

void PrintTo(const BlendCase& c, std::ostream* out) {
    *out << c.name;
}

// Each channel is (ink * coverage + beneath * (255 - coverage)) / 255, to the nearest.
const BlendCase kBlends[] = {
    {"none_keeps_the_pixel", 0, kBeneath},
    {"all_gives_the_ink", 255, kInk},
    {"half", 128, {100, 50, 128}},  // 200 * 127 / 255 = 99.6, 255 * 128 / 255 = 128
    {"a_quarter", 64, {150, 75, 64}},
    {"nearly_all", 254, {1, 0, 254}},  // 200 / 255 = 0.78 rounds up; 100 / 255 = 0.39 down
};

class TextBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(TextBlend, MixesTheInkWithWhatIsBeneathByTheCoverage) {
    Row row;
    BlendText(row.View(), {0, 0, 4, 1}, MaskOf({GetParam().coverage}), {1, 0}, kInk);

    EXPECT_EQ(UnpackColor(row.pixels[1]), GetParam().expected);
    EXPECT_EQ(row.pixels[1] & OpaquePixel, OpaquePixel);
    EXPECT_EQ(UnpackColor(row.pixels[0]), kBeneath);
    EXPECT_EQ(UnpackColor(row.pixels[2]), kBeneath);
}

INSTANTIATE_TEST_SUITE_P(Coverages, TextBlend, testing::ValuesIn(kBlends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextBlendClip, ChangesOnlyPixelsWithinTheClipAndTheView) {
    Row row;
    // The mask starts a pixel left of the view and ends two beyond it.
    BlendText(row.View(), {1, 0, 9, 1}, MaskOf(std::vector<std::uint8_t>(7, 255)), {-1, 0}, kInk);

    std::vector<TColor> colors;
    for (const std::uint32_t pixel : row.pixels) {
        colors.push_back(UnpackColor(pixel));
    }
    EXPECT_EQ(colors, (std::vector<TColor>{kBeneath, kInk, kInk, kInk, kBeneath, kBeneath}))
        << "left of the clip, and beyond the view's width within its stride, stay as they were";
}

// A mask of two rows placed right of the view's left edge and below its top: each pixel takes
// the coverage of its own row and column. Evaluated as a constant, where arithmetic that would
// point outside an array is refused rather than left undefined, so that a blend which reached a
// row through a pointer before the mask's first byte would not compile.
constexpr bool BlendsEachPixelByItsOwnCoverage() {
    std::vector<std::uint32_t> pixels(4 * 3, PackColor(kBeneath));
    TTextMask mask;
    mask.Width = 2;
    mask.Height = 2;
    mask.Coverage = {255, 0, 0, 255};
    BlendText({pixels.data(), 4, 4, 3}, {0, 0, 4, 3}, mask, {2, 1}, kInk);
    const std::uint32_t ink = PackColor(kInk);
    const std::uint32_t beneath = PackColor(kBeneath);
    return pixels[4 + 2] == ink && pixels[4 + 3] == beneath && pixels[8 + 2] == beneath &&
           pixels[8 + 3] == ink && pixels[0] == beneath;
}
static_assert(BlendsEachPixelByItsOwnCoverage());

// A mask with a row and a column of glyph beyond its layout box on the top and left.
TTextMask ReachingMask() {
    TTextMask mask;
    mask.Width = 12;
    mask.Height = 9;
    mask.Coverage.assign(12 * 9, 0);
    mask.Origin = {1, 2};
    mask.Advance = 10;
    mask.LineHeight = 6;
    return mask;
}

struct PlaceCase {
    const char* name;
    TRect box;
    TTextAlign align;
    TPoint expected;  // the mask's top-left pixel
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

const PlaceCase kPlaces[] = {
    {"top_left_puts_the_layout_box_at_the_corner", {20, 30, 40, 40}, TTextAlign::TopLeft, {19, 28}},
    {"centred_in_a_larger_box", {20, 30, 40, 40}, TTextAlign::Centre, {24, 30}},
    {"centred_halves_round_up_and_left", {20, 30, 41, 41}, TTextAlign::Centre, {24, 30}},
    {"centred_in_a_smaller_box_reaches_out_on_every_side",
     {20, 30, 27, 33},
     TTextAlign::Centre,
     {17, 26}},
};

class TextPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(TextPlace, PutsTheLayoutBoxWhereItsAlignmentSays) {
    EXPECT_EQ(PlaceText(ReachingMask(), GetParam().box, GetParam().align), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TextPlace, testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the texts it is asked to rasterise.
class CountingBackend : public HeadlessBackend {
  public:
    CountingBackend() : HeadlessBackend("text_blend_test") {}
    TTextMask RasteriseText(const TFont& font, double ratio, const std::string& text) override {
        ++asked;
        return HeadlessBackend::RasteriseText(font, ratio, text);
    }
    int asked = 0;
};

bool SameMask(const TTextMask& a, const TTextMask& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Coverage == b.Coverage &&
           a.Origin == b.Origin && a.Advance == b.Advance && a.LineHeight == b.LineHeight;
}

// A text painted again is not rasterised again, but the same text in another font, weight or
// size, or at another ratio, is rasterised as it is.
TEST(TextMasks, AskTheBackendOnceForEachTextInEachFontAtEachRatio) {
    CountingBackend backend;
    TTextMasks masks;
    const TFont font{.Name = "Sans", .Height = 12};
    const auto first = masks.Of(backend, font, 1, "47");
    EXPECT_EQ(masks.Of(backend, font, 1, "47"), first);
    EXPECT_EQ(backend.asked, 1);

    const struct {
        const char* name;
        TFont font;
        double ratio;
        const char* text;
    } others[] = {
        {"another_ratio", font, 1.5, "47"},
        {"another_text", font, 1, "48"},
        {"bold", {.Name = "Sans", .Height = 12, .Bold = true}, 1, "47"},
        {"another_size", {.Name = "Sans", .Height = 14}, 1, "47"},
        {"another_face", {.Name = "Serif", .Height = 12}, 1, "47"},
    };
    for (const auto& other : others) {
        const int before = backend.asked;
        const auto mask = masks.Of(backend, other.font, other.ratio, other.text);
        EXPECT_EQ(backend.asked, before + 1) << other.name;
        EXPECT_TRUE(SameMask(
            *mask, backend.HeadlessBackend::RasteriseText(other.font, other.ratio, other.text)))
            << other.name;
    }
}

// A mask stays whole while it is held, however many texts are asked for after it and
// whatever the record lets go of meanwhile.
TEST(TextMasks, AMaskHeldStaysWholeWhileManyMoreTextsAreAskedFor) {
    HeadlessBackend backend("text_blend_test");
    TTextMasks masks;
    const TFont font{.Name = "Sans", .Height = 12};
    const auto held = masks.Of(backend, font, 1, "Joueur 1");

    for (int count = 0; count < 200; ++count) {
        masks.Of(backend, font, 1, std::to_string(count));
    }

    EXPECT_TRUE(SameMask(*held, backend.RasteriseText(font, 1, "Joueur 1")));
}

}  // namespace
