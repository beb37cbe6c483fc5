#include <functional>
#include <string>

#include "HeadlessBackend.h"
#include "ScreenTesting.h"

// What lies over a control: hidden controls neither show nor take the pointer, and a bevel
// shows what lies within its frame. The game's window has none of these over a control
// that changes, so a window of their own shows them.

namespace {

const TFont kFont{.Name = "Sans", .Height = 11};
constexpr TColor kCoverColor{200, 30, 30};

// The label lies at (20, 20) in its window, and the cover, made after it, over all of it.
struct Cover {
    const char* name;
    std::function<TControl*(TForm&)> make;
    const char* underThePointer;  // the name of the control that a pointer move reaches
};

void PrintTo(const Cover& c, std::ostream* out) {
    *out << c.name;
}

TControl* HiddenPanel(TForm& window) {
    auto* panel = new TPanel(&window);  // owned by the window
    panel->Color = kCoverColor;
    panel->SetVisible(false);
    return panel;
}

TControl* HiddenPaintBox(TForm& window) {
    auto* box = new TPaintBox(&window);  // owned by the window
    box->OnPaint = [box](TObject*) {
        box->Canvas.Brush.Color = box->Canvas.Pen.Color = kCoverColor;
        box->Canvas.Rectangle(0, 0, box->Width(), box->Height());
    };
    box->SetVisible(false);
    return box;
}

TControl* Bevel(TForm& window) {
    auto* bevel = new TBevel(&window);  // owned by the window
    bevel->Style = TBevelStyle::bsRaised;
    return bevel;
}

const Cover kCovers[] = {
    {"nothing", [](TForm&) -> TControl* { return nullptr; }, "label"},
    {"a_hidden_panel", HiddenPanel, "label"},
    {"a_hidden_paint_box", HiddenPaintBox, "label"},
    {"a_bevel_framing_it", Bevel, "cover"},
};

class CoveredLabelTest : public testing::TestWithParam<Cover> {
  protected:
    CoveredLabelTest() : application_("visibility_test"), label_(new TLabel(&window_)) {
        window_.SetFont(kFont);
        window_.SetClientSize(200, 100);
        label_->Name = "label";
        label_->SetBounds(20, 20, 0, 0);
        label_->SetCaption("12");
        if (TControl* cover = GetParam().make(window_)) {
            cover->Name = "cover";
            cover->SetBounds(10, 10, 100, 40);
        }
        for (const auto& control : window_.Controls()) {
            control->OnMouseMove = [this, name = control->Name](TObject*, TShiftState, int, int) {
                reached_ = name;
            };
        }
        window_.ShowAtDesignPlace();
        Application->ProcessMessages();
    }

    TApplication application_;
    TForm window_;
    TLabel* label_;  // owned by the window
    std::string reached_ = "nothing";
};

TEST_P(CoveredLabelTest, NewCaptionShowsAsAWholePaintWould) {
    label_->SetCaption("345");
    EXPECT_EQ(ScreenDifferenceFromScratch(window_, "after_the_caption"), "");

    const TRect whole{0, 0, ScreenOf(window_).Width, ScreenOf(window_).Height};
    window_.Repaint({&whole, 1});
    EXPECT_EQ(ScreenDifferenceFromScratch(window_, "after_a_whole_repaint"), "");
}

TEST_P(CoveredLabelTest, PointerOverItReachesTheTopmostVisibleControl) {
    window_.RoutePointer({TPointerAction::Move, std::nullopt, 0, 25.5, 25.5});
    EXPECT_EQ(reached_, GetParam().underThePointer);
}

INSTANTIATE_TEST_SUITE_P(Covers, CoveredLabelTest, testing::ValuesIn(kCovers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
