#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "ScreenTesting.h"
#include "platform/Desktop.h"

// How the controls look in their window's pixels: edges, faces, captions and labels, at the
// scale factor this run was started with.

namespace {

// The window's own colour, which no control here paints.
constexpr TColor kBeneath{10, 120, 30};
constexpr TColor kText{0, 0, 128};

// A small window showing controls on it, read back from its screen.
class LookFixture : public testing::Test {
  protected:
    LookFixture() : application_("control_look_test") {
        window_.Color = kBeneath;
        window_.SetClientSize(120, 60);
    }

    void Show() {
        window_.ShowAtDesignPlace();
        Application->ProcessMessages();
    }

    double Ratio() const { return window_.PixelRatio(); }
    const TPixels& Screen() const { return ScreenOf(window_); }

    // The colour the screen shows at the centre of a logical pixel of the control.
    TColor ShownAt(const TControl& control, int x, int y) const {
        const TRect device = control.DeviceBounds();
        const int deviceX = device.Left + int(std::floor((x + 0.5) * Ratio()));
        const int deviceY = device.Top + int(std::floor((y + 0.5) * Ratio()));
        return UnpackColor(Screen().Row(deviceY)[deviceX]);
    }

    TApplication application_;
    TForm window_;
};

// A control's look as a diagram of its logical pixels, one string a row: 'L' the light edge
// colour, 'D' the dark one, 'F' the button face, '.' the window beneath.
struct Look {
    const char* name;
    std::function<TControl*(TForm&)> make;  // the control, owned by the window
    std::vector<std::string> diagram;
};

void PrintTo(const Look& c, std::ostream* out) {
    *out << c.name;
}

TControl* BevelOf(TForm& window, TBevelStyle style) {
    auto* bevel = new TBevel(&window);
    bevel->Style = style;
    return bevel;
}

TControl* PanelOf(TForm& window, TBevelCut cut) {
    auto* panel = new TPanel(&window);
    panel->BevelOuter = cut;
    return panel;
}

const Look kLooks[] = {
    {"raised_bevel",
     [](TForm& w) { return BevelOf(w, TBevelStyle::bsRaised); },
     {"LLLLLD", "L....D", "L....D", "DDDDDD"}},
    {"lowered_bevel",
     [](TForm& w) { return BevelOf(w, TBevelStyle::bsLowered); },
     {"DDDDDL", "D....L", "D....L", "LLLLLL"}},
    {"raised_panel",
     [](TForm& w) { return PanelOf(w, TBevelCut::bvRaised); },
     {"LLLLLD", "LFFFFD", "LFFFFD", "DDDDDD"}},
    {"panel_without_bevel",
     [](TForm& w) { return PanelOf(w, TBevelCut::bvNone); },
     {"FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF"}},
    // A label paints its parent's colour, whatever its own.
    {"label_coloured_unlike_its_parent",
     [](TForm& w) -> TControl* {
         auto* label = new TLabel(&w);
         label->Color = TColor{200, 0, 0};
         return label;
     },
     {"......", "......", "......", "......"}},
};

class ControlLookTest : public LookFixture, public testing::WithParamInterface<Look> {};

TEST_P(ControlLookTest, ScreenShowsTheControlAsDrawn) {
    const Look& look = GetParam();
    TControl* control = look.make(window_);
    const int width = static_cast<int>(look.diagram.front().size());
    const int height = static_cast<int>(look.diagram.size());
    control->SetBounds(7, 5, width, height);
    Show();

    const std::pair<TColor, char> legend[] = {
        {PaletteColor(clBtnHighlight), 'L'},
        {PaletteColor(clBtnShadow), 'D'},
        {PaletteColor(clBtnFace), 'F'},
        {kBeneath, '.'},
    };
    std::vector<std::string> shown;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const TColor colour = ShownAt(*control, x, y);
            char mark = '?';
            for (const auto& [known, letter] : legend) {
                if (known == colour) {
                    mark = letter;
                }
            }
            row += mark;
        }
        shown.push_back(row);
    }
    EXPECT_EQ(shown, look.diagram);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlLookTest, testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

class CaptionTest : public LookFixture {
  protected:
    // The device pixels of the screen in the rectangle that show the colour.
    TRect ExtentOf(TColor colour, const TRect& within) const {
        TRect extent{within.Right, within.Bottom, within.Left, within.Top};
        for (int y = within.Top; y < within.Bottom; ++y) {
            for (int x = within.Left; x < within.Right; ++x) {
                if (UnpackColor(Screen().Row(y)[x]) == colour) {
                    extent = {std::min(extent.Left, x), std::min(extent.Top, y),
                              std::max(extent.Right, x + 1), std::max(extent.Bottom, y + 1)};
                }
            }
        }
        return extent;
    }
};

// The text lies in the middle of the panel across and down, give or take the pixel by
// which a character's ink starts after its advance does.
TEST_F(CaptionTest, APanelCentresItsCaption) {
    auto* panel = new TPanel(&window_);  // owned by the window
    const TFont font{.Name = "Sans", .Height = 8, .Color = kText};
    panel->SetFont(font);
    panel->SetBounds(7, 5, 60, 20);
    panel->SetCaption("ab");
    Show();

    const TRect bounds = panel->DeviceBounds();
    const TRect ink = ExtentOf(kText, bounds);
    ASSERT_GT(ink.Width(), 0) << "the caption is shown";
    EXPECT_LE(std::abs((ink.Left - bounds.Left) - (bounds.Right - ink.Right)), 2)
        << "left and right of " << ink << " in " << bounds;
    const int textHeight = int(Headless().MeasureText(font, "ab").Height * Ratio());
    EXPECT_LE(std::abs((ink.Top - bounds.Top) - (bounds.Bottom - ink.Top - textHeight)), 1)
        << "above and below the text's line from " << ink.Top << " in " << bounds;
}

// A label without a font of its own writes in its parent's, and is exactly as wide as the
// text: the screen shows the text as the system draws it in the parent's font, uncut, over
// the parent's colour, and nothing of it beyond the label, though the system's glyphs reach
// a pixel past its edges.
TEST_F(CaptionTest, ALabelShowsItsWholeTextInItsParentsFont) {
    auto* panel = new TPanel(&window_);  // owned by the window
    panel->BevelOuter = TBevelCut::bvNone;
    const TFont font{.Name = "Sans", .Height = 12, .Color = kText};
    panel->SetFont(font);
    panel->SetBounds(7, 5, 80, 40);
    auto* label = new TLabel(panel);  // owned by the panel
    label->SetBounds(5, 6, 0, 0);
    label->SetCaption("47");
    Show();

    const TTextSize text = Headless().MeasureText(font, "47");
    EXPECT_EQ(label->Width(), text.Width);
    const TRect device = label->DeviceBounds();
    const TRect written = ToDevicePixels({0, 0, text.Width, text.Height}, Ratio());
    // The written pixels and a pixel of the panel around them.
    const TRect around{-1, -1, written.Right + 1, written.Bottom + 1};
    TPixels expected;
    expected.Reset(around.Width(), around.Height(), PackColor(PaletteColor(clBtnFace)));
    const TRect inside{1, 1, 1 + written.Width(), 1 + written.Height()};
    const TTextMask mask = Headless().RasteriseText(font, Ratio(), "47");
    BlendText(expected.View(), inside, mask, PlaceText(mask, inside, TTextAlign::TopLeft), kText);
    EXPECT_EQ(
        PictureDifference(Crop(Screen(), {device.Left + around.Left, device.Top + around.Top,
                                          device.Left + around.Right, device.Top + around.Bottom}),
                          expected, PictureName("label_in_its_parents_font", Ratio())),
        "");
}

// A font that gives no height, and no font anywhere, are one height on every system: a label
// in them takes the room and shows the pixels of one in a font of DefaultFontHeight.
struct NoHeightCase {
    const char* name;
    std::optional<TFont> font;  // the label's own
};

void PrintTo(const NoHeightCase& c, std::ostream* out) {
    *out << c.name;
}

const NoHeightCase kNoHeights[] = {
    {"a_font_of_no_height", TFont{.Name = "Sans", .Height = 0}},
    {"no_font_anywhere", std::nullopt},
};

class NoHeightTest : public CaptionTest, public testing::WithParamInterface<NoHeightCase> {};

TEST_P(NoHeightTest, TextIsTheDefaultHeight) {
    auto* label = new TLabel(&window_);  // owned by the window
    if (GetParam().font) {
        label->SetFont(*GetParam().font);
    }
    // Places a whole number of device pixels from the corner at every scale factor tried.
    label->SetBounds(4, 8, 0, 0);
    label->SetCaption("47");
    TFont byDefault = label->Font();
    byDefault.Height = DefaultFontHeight;
    auto* model = new TLabel(&window_);  // owned by the window
    model->SetFont(byDefault);
    model->SetBounds(4, 32, 0, 0);
    model->SetCaption("47");
    Show();

    EXPECT_EQ(label->Width(), model->Width());
    EXPECT_EQ(label->Height(), model->Height());
    const TRect shown = label->DeviceBounds();
    const TRect expected = model->DeviceBounds();
    ASSERT_EQ(shown.Width(), expected.Width());
    EXPECT_EQ(PictureDifference(Crop(Screen(), shown), Crop(Screen(), expected),
                                PictureName("label_of_no_height", Ratio())),
              "");
}

INSTANTIATE_TEST_SUITE_P(Fonts, NoHeightTest, testing::ValuesIn(kNoHeights),
                         [](const auto& info) { return std::string(info.param.name); });

// A window covered by controls that meet one another and its edges, as the game's window is:
// bars along the top and the bottom, a column down each side, and a view between them that
// paints all of itself with its canvas.
class SeamTest : public LookFixture, public testing::WithParamInterface<double> {
  protected:
    SeamTest() {
        const auto panel = [this](TAlign align, int width, int height) {
            auto* made = new TPanel(&window_);  // owned by the window
            made->Align = align;
            made->SetBounds(0, 0, width, height);
        };
        panel(TAlign::alTop, 0, 13);
        panel(TAlign::alBottom, 0, 11);
        panel(TAlign::alLeft, 7, 0);
        panel(TAlign::alRight, 17, 0);
        auto* view = new TPaintBox(&window_);  // owned by the window
        view->Align = TAlign::alClient;
        view->OnPaint = [view](TObject*) {
            view->Canvas.Brush.Color = kText;
            view->Canvas.Pen.Color = kText;
            view->Canvas.Rectangle(0, 0, view->Width(), view->Height());
        };
        Show();
        Headless().Queue(window_.NativeWindow(), HeadlessBackend::RatioChange{GetParam()});
        Application->ProcessMessages();
    }

    // The client area takes a size in device pixels, and the logical size nearest to it, as a
    // system that counts the window's size in device pixels gives it.
    void ResizeToDevicePixels(TPoint device) {
        HeadlessWindowOf(window_).TellClientDeviceSize(device);
        window_.SetClientSize(static_cast<int>(std::lround(device.X / Ratio())),
                              static_cast<int>(std::lround(device.Y / Ratio())));
        Application->ProcessMessages();
    }

    // How many pixels of the screen show the window's own colour, and how many of its last
    // column and row show anything but the dark edges of the panels there.
    std::pair<int, int> SeamPixels() const {
        const TPixels& screen = Screen();
        const std::uint32_t beneath = PackColor(kBeneath);
        const std::uint32_t edge = PackColor(PaletteColor(clBtnShadow));
        int seams = 0;
        int offEdge = 0;
        for (int y = 0; y < screen.Height; ++y) {
            const std::uint32_t* row = screen.Row(y);
            seams += static_cast<int>(std::count(row, row + screen.Width, beneath));
            offEdge += row[screen.Width - 1] != edge;
        }
        const std::uint32_t* last = screen.Row(screen.Height - 1);
        offEdge += static_cast<int>(screen.Width - std::count(last, last + screen.Width, edge));
        return {seams, offEdge};
    }
};

TEST_P(SeamTest, NoSizeShowsTheWindowBetweenItsControlsOrBeyondThemAtItsEdges) {
    // Odd and even sizes from a small window's, in device pixels.
    const TPoint first{static_cast<int>(std::lround(101 * Ratio())),
                       static_cast<int>(std::lround(67 * Ratio()))};
    std::string sizesWithSeams;
    for (int across = 0; across < 6; ++across) {
        for (int down = 0; down < 6; ++down) {
            const TPoint device{first.X + across, first.Y + down};
            ResizeToDevicePixels(device);
            const auto [seams, offEdge] = SeamPixels();
            if (seams > 0 || offEdge > 0) {
                sizesWithSeams += std::to_string(device.X) + " x " + std::to_string(device.Y) +
                                  " (" + std::to_string(seams) + " between, " +
                                  std::to_string(offEdge) + " at the edges)  ";
            }
        }
    }
    EXPECT_EQ(sizesWithSeams, "");
}

INSTANTIATE_TEST_SUITE_P(Ratios, SeamTest, testing::Values(1.25, 1.75, 2.5), [](const auto& info) {
    return "at_" + std::to_string(std::lround(info.param * 100)) + "_percent";
});

}  // namespace
