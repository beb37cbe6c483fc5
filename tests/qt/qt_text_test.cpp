// Text from Qt's font engine: its coverage lies in and around its layout box, which is the
// measured text at the ratio, and is antialiased.

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/Backend.h"

namespace {

struct TextCase {
    const char* name;
    TFont font;
    double ratio;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

const TextCase kTexts[] = {
    {"bold_caption_at_1", {"MS Sans Serif", 13, true}, 1, "Joueur 1"},
    {"bold_caption_at_1_5", {"MS Sans Serif", 13, true}, 1.5, "Joueur 2"},
    {"serif_with_accents_at_1_25", {"Times New Roman", 19}, 1.25, "Égalité"},
    {"counter_at_2", {"MS Sans Serif", 8}, 2, "0"},
};

// The smallest rectangle that holds every pixel with any coverage.
TRect InkOf(const TTextMask& mask) {
    TRect ink{mask.Width, mask.Height, 0, 0};
    for (int y = 0; y < mask.Height; ++y) {
        for (int x = 0; x < mask.Width; ++x) {
            if (mask.Coverage[std::size_t(y) * mask.Width + x] != 0) {
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                       std::max(ink.Bottom, y + 1)};
            }
        }
    }
    return ink;
}

class TextMaskTest : public testing::TestWithParam<TextCase> {
  protected:
    std::unique_ptr<TBackend> backend = CreateBackend("quatrolle");
};

TEST_P(TextMaskTest, CoversTheMeasuredBoxAtTheRatioWithAntialiasedInk) {
    const TextCase& c = GetParam();

    const TTextMask mask = backend->RasteriseText(c.font, c.ratio, c.text);

    const TTextSize measured = backend->MeasureText(c.font, c.text);
    EXPECT_NEAR(mask.Advance, measured.Width * c.ratio, c.ratio + 1);
    EXPECT_NEAR(mask.LineHeight, measured.Height * c.ratio, c.ratio + 1);
    ASSERT_EQ(mask.Coverage.size(), std::size_t(mask.Width) * mask.Height);
    // Glyphs may overhang the box by a pixel or two, no more.
    const TRect ink = InkOf(mask);
    ASSERT_LT(ink.Left, ink.Right) << "no ink at all";
    EXPECT_GE(ink.Left, mask.Origin.X - 2);
    EXPECT_LE(ink.Right, mask.Origin.X + mask.Advance + 2);
    EXPECT_GE(ink.Top, mask.Origin.Y);
    EXPECT_LE(ink.Bottom, mask.Origin.Y + mask.LineHeight);
    EXPECT_GT(ink.Width(), mask.Advance / 2) << "the ink spans the text";
    const auto partial = std::count_if(mask.Coverage.begin(), mask.Coverage.end(),
                                       [](std::uint8_t c) { return c > 0 && c < 255; });
    EXPECT_GT(partial, 0) << "the edges are not antialiased";
}

INSTANTIATE_TEST_SUITE_P(Texts, TextMaskTest, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextMaskTest, InkBeyondTheLayoutBoxIsKeptInTheMask) {
    const auto backend = CreateBackend("quatrolle");

    // A serif j's tail reaches left of where the text begins.
    const TTextMask mask = backend->RasteriseText({"Times New Roman", 24}, 2.5, "j");

    ASSERT_EQ(mask.Coverage.size(), std::size_t(mask.Width) * mask.Height);
    EXPECT_LT(InkOf(mask).Left, mask.Origin.X);
}

TEST(TextMaskTest, AnEmptyTextHasNoInkAndNoAdvance) {
    const auto backend = CreateBackend("quatrolle");

    const TTextMask mask = backend->RasteriseText({"MS Sans Serif", 13, true}, 1.5, "");

    EXPECT_EQ(mask.Advance, 0);
    EXPECT_TRUE(std::all_of(mask.Coverage.begin(), mask.Coverage.end(),
                            [](std::uint8_t c) { return c == 0; }));
}

}  // namespace
