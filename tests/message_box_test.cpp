#include "WindowFixture.h"

namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

const TitleCase kTitles[] = {
    {"dots_cut_from_the_first", "FOUR.ROW.EXE", "Four"},
    {"lower_case_name_stays", "quatrolle", "quatrolle"},
    {"folders_are_dropped", "/usr/games/Quatrolle", "Quatrolle"},
    {"first_letter_kept_others_lowered", "/opt/x.y/qUATROLLE.bin", "quatrolle"},
    {"no_name_before_the_dot", "/tmp/.hidden", ""},
};

class TitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, ComesFromTheProgramFileName) {
    EXPECT_EQ(ApplicationTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Programs, TitleTest, testing::ValuesIn(kTitles),
                         [](const auto& info) { return std::string(info.param.name); });

class MessageBoxTest : public WindowFixture {};

TEST_F(MessageBoxTest, ShowsItsTextUnderTheProgramsTitleOwnedByTheMainWindow) {
    std::vector<HeadlessBox> open;
    AnswerNextBox([&](const HeadlessBox& box) { open.push_back(box); });

    ShowMessage("le joueur: 2 à gagner");

    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Text, "le joueur: 2 à gagner");
    EXPECT_EQ(open[0].Title, "quatrolle") << "the name the program was started under";
    EXPECT_EQ(open[0].Title, Application->Title());
    EXPECT_EQ(open[0].Owner, form->NativeWindow());
}

TEST_F(MessageBoxTest, TheWindowGoesOnRepaintingWhileTheBoxIsOpen) {
    int paints = 0;
    form->PaintBox5->OnPaint = [&](TObject*) { ++paints; };
    AnswerNextBox([&](const HeadlessBox&) {
        Window().ClearPresents();
        form->PaintBox5->Refresh();
    });

    ShowMessage("égalité");

    EXPECT_EQ(paints, 1);
    EXPECT_EQ(Window().Presents().size(), 1u) << "the repaint reached the screen";
}

TEST_F(MessageBoxTest, AfterACloseRequestABoxClosesAtOnce) {
    form->Close();
    EXPECT_TRUE(form->Shown()) << "the window waits for the main loop to stop";
    EXPECT_TRUE(Application->Terminated());

    ShowMessage("égalité");  // a box that waited for an answer would find none

    for (const HeadlessBox& box : Headless().Boxes()) {
        EXPECT_TRUE(box.ClosedAtOnce) << "no box waited for an answer";
    }
}

}  // namespace
