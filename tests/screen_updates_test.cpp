#include <functional>
#include <span>
#include <stdexcept>
#include <tuple>

#include "PlayFixture.h"
#include "ScreenTesting.h"

// What a change to the window leaves on its screen once the event loop has come round, in
// the main loop or in a pause of the fall: the picture the whole window painted from scratch
// gives, with no pixel left over from before.

namespace {

struct ScreenChange {
    const char* name;
    std::function<void(PlayFixture&)> before;  // settled before the change; may be empty
    std::function<void(PlayFixture&)> change;  // as a handler makes it
};

void PrintTo(const ScreenChange& c, std::ostream* out) {
    *out << c.name;
}

void Queue(PlayFixture& f, HeadlessBackend::Input input) {
    Headless().Queue(f.form->NativeWindow(), std::move(input));
}

const ScreenChange kChanges[] = {
    {"a_counter_that_loses_a_digit", [](PlayFixture& f) { f.form->Label1->SetCaption("10"); },
     [](PlayFixture& f) { f.form->Label1->SetCaption("7"); }},
    {"a_control_that_moves",
     {},
     [](PlayFixture& f) {
         TLabel* label = f.form->Label2;
         label->SetBounds(label->Left() + 30, label->Top() + 5, label->Width(), label->Height());
     }},
    {"a_control_hidden", {}, [](PlayFixture& f) { f.form->PaintBox2->SetVisible(false); }},
    {"a_hidden_control_shown", [](PlayFixture& f) { f.form->PaintBox2->SetVisible(false); },
     [](PlayFixture& f) { f.form->PaintBox2->SetVisible(true); }},
    {"the_window_resized",
     {},
     [](PlayFixture& f) {
         Queue(f, HeadlessBackend::Resize{701, 599});
     }},
    {"a_new_scale_factor",
     {},
     [](PlayFixture& f) { Queue(f, HeadlessBackend::RatioChange{f.form->PixelRatio() + 0.5}); }},
    // The winning board and a move counter of two digits give way to the new game's.
    {"a_new_game_after_a_win",
     [](PlayFixture& f) {
         f.PlayColumns(std::span(kTenthDiscWins).first(std::size(kTenthDiscWins) - 1));
     },
     [](PlayFixture& f) {
         f.AnswerNextBox();
         f.PlayColumn(kTenthDiscWins[std::size(kTenthDiscWins) - 1]);
     }},
};

enum class Loop { Main, Pause };

void PrintTo(Loop loop, std::ostream* out) {
    *out << (loop == Loop::Main ? "in the main loop" : "in a pause");
}

class ScreenUpdateTest : public PlayFixture,
                         public testing::WithParamInterface<std::tuple<ScreenChange, Loop>> {};

TEST_P(ScreenUpdateTest, ScreenShowsTheWholeWindowOnceTheLoopHasComeRound) {
    const ScreenChange& c = std::get<0>(GetParam());
    const Loop loop = std::get<1>(GetParam());
    if (c.before) {
        c.before(*this);
        Application->ProcessMessages();
        ASSERT_EQ(ScreenDifferenceFromScratch(*form, "before"), "");
    }
    std::string difference = "the loop never came round";
    if (loop == Loop::Main) {
        // The window is destroyed once the loop ends, so it is looked at before.
        Headless().WhenIdle([&] { c.change(*this); });
        Headless().WhenIdle([&] {
            difference = ScreenDifferenceFromScratch(*form);
            form->Close();
        });
        Application->Run();
    } else {
        c.change(*this);
        Pause()();
        difference = ScreenDifferenceFromScratch(*form);
    }
    EXPECT_EQ(difference, "");
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenUpdateTest,
                         testing::Combine(testing::ValuesIn(kChanges),
                                          testing::Values(Loop::Main, Loop::Pause)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Loop::Main ? "_in_the_main_loop"
                                                                           : "_in_a_pause");
                         });

// A window of two paint boxes side by side.
struct TTwoBoxes : TForm {
    TPaintBox* Painting = nullptr;
    TPaintBox* Refreshed = nullptr;

    void LoadDefinition() {
        SetClientSize(200, 100);
        Painting = new TPaintBox(this);  // owned by the window
        Refreshed = new TPaintBox(this);
        Painting->SetBounds(0, 0, 100, 100);
        Refreshed->SetBounds(100, 0, 100, 100);
    }
};

// A box refreshed by another box's paint handler, while the window's frame is lent for that
// paint, is painted once the loop comes round, not inside the other's paint.
TEST(RefreshDuringAPaint, PaintsTheBoxOnceTheLoopComesRound) {
    TApplication application("screen_updates_test");
    TTwoBoxes* window = nullptr;
    Application->CreateForm(window);
    bool refreshFromThePaint = false;
    int refreshedPaints = 0;
    window->Painting->OnPaint = [&](TObject*) {
        if (refreshFromThePaint) {
            window->Refreshed->Refresh();
        }
    };
    window->Refreshed->OnPaint = [&](TObject*) { ++refreshedPaints; };
    window->ShowAtDesignPlace();
    Application->ProcessMessages();
    refreshedPaints = 0;
    refreshFromThePaint = true;

    window->Painting->Refresh();
    EXPECT_EQ(refreshedPaints, 0) << "painted within the other box's paint";

    Application->ProcessMessages();
    EXPECT_EQ(refreshedPaints, 1);
}

// A paint handler that throws leaves the window painting at once again: a later refresh is on
// screen when it returns.
TEST(APaintThatThrows, LeavesTheNextRefreshPaintedAtOnce) {
    TApplication application("screen_updates_test");
    TTwoBoxes* window = nullptr;
    Application->CreateForm(window);
    bool fail = false;
    int refreshedPaints = 0;
    window->Painting->OnPaint = [&](TObject*) {
        if (fail) {
            throw std::runtime_error("no picture to paint");
        }
    };
    window->Refreshed->OnPaint = [&](TObject*) { ++refreshedPaints; };
    window->ShowAtDesignPlace();
    Application->ProcessMessages();
    fail = true;
    EXPECT_THROW(window->Painting->Refresh(), std::runtime_error);
    fail = false;
    refreshedPaints = 0;

    window->Refreshed->Refresh();

    EXPECT_EQ(refreshedPaints, 1);
}

// A window that cannot lend its frame for a paint has the whole frame painted next time,
// however little is asked for then.
TEST(AFrameNotLent, IsPaintedWholeNextTime) {
    TApplication application("screen_updates_test");
    TTwoBoxes* window = nullptr;
    Application->CreateForm(window);
    window->ShowAtDesignPlace();
    Application->ProcessMessages();
    HeadlessWindow& shown = HeadlessWindowOf(*window);
    shown.ClearPresents();

    shown.RefuseNextLending();
    window->Refreshed->Refresh();
    EXPECT_TRUE(shown.Presents().empty());

    window->Painting->Refresh();
    const TPoint device = shown.ClientDeviceSize();
    EXPECT_EQ(shown.Presents(), (std::vector<std::vector<TRect>>{{{0, 0, device.X, device.Y}}}));
}

}  // namespace
