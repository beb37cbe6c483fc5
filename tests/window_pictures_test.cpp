#include <functional>

#include "PlayFixture.h"
#include "ScreenTesting.h"

namespace {

using enum TMouseButton;

// A few moves into a game, player 2 to move.
const int kOpening[] = {3, 3, 4, 2, 5};

class WindowPictureTest;

// A state of the window, and the picture its screen shows there, caught as the state is
// reached.
struct WindowState {
    const char* name;
    std::function<TPixels(WindowPictureTest&)> reach;
};

void PrintTo(const WindowState& s, std::ostream* out) {
    *out << s.name;
}

class WindowPictureTest : public PlayFixture, public testing::WithParamInterface<WindowState> {
  public:
    TPixels Screen() { return ScreenOf(*form); }
};

const WindowState kStates[] = {
    {"first_screen", [](WindowPictureTest& t) { return t.Screen(); }},
    // Player 2's disc falls into column 2 and stands in row 1, while the pointer has gone on
    // to column 6.
    {"mid_fall",
     [](WindowPictureTest& t) {
         t.PlayColumns(kOpening);
         t.MoveToColumn(2);
         t.ResetCounters();
         TPixels caught;
         t.duringFall = [&] {
             if (t.pauses == 2) {
                 t.MoveToColumn(6);
             }
             if (t.pauses == 8) {
                 caught = t.Screen();
             }
         };
         t.ClickStrip(mbLeft, t.StripColumnCentre(2));
         return caught;
     }},
    {"win_with_its_line",
     [](WindowPictureTest& t) {
         TPixels caught;
         t.AnswerNextBox([&](const HeadlessBox&) { caught = t.Screen(); });
         t.PlayColumns(kTenthDiscWins);
         return caught;
     }},
    {"new_game_after_the_win",
     [](WindowPictureTest& t) {
         t.AnswerNextBox();
         t.PlayColumns(kTenthDiscWins);
         Application->ProcessMessages();
         return t.Screen();
     }},
    {"after_a_resize",
     [](WindowPictureTest& t) {
         t.PlayColumns(kOpening);
         t.MoveToColumn(4);
         t.ResizeClient(613, 347);
         Application->ProcessMessages();
         return t.Screen();
     }},
};

// The window's device pixels in each state, at the scale factor this run was started with,
// equal a picture kept in tests/pictures/ by red, green and blue.
TEST_P(WindowPictureTest, ScreenShowsTheReferencePicture) {
    const TPixels shown = GetParam().reach(*this);
    EXPECT_EQ(ReferenceDifference(
                  shown, PictureName(std::string("window_") + GetParam().name, form->PixelRatio())),
              "");
}

INSTANTIATE_TEST_SUITE_P(States, WindowPictureTest, testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
