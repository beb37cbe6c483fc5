#include <QMessageBox>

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

TEST_F(MessageBoxTest, ShowsItsTextUnderTheProgramsTitleWithOneOkButton) {
    QString text, title;
    int buttons = 0;
    bool noIcon = false;
    AnswerNextBox([&](const QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        buttons = int(box.buttons().size());
        noIcon = box.icon() == QMessageBox::NoIcon;
    });

    ShowMessage("égalité");

    EXPECT_EQ(text.toStdString(), "égalité");
    EXPECT_EQ(title.toStdString(), Application->Title());
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(noIcon);
}

TEST_F(MessageBoxTest, EnterAndEscapeEachCloseItWhileTheWindowGoesOnRepainting) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        int paints = 0;
        form->PaintBox5->OnPaint = [&](TObject*) { ++paints; };
        QTimer::singleShot(5, [&, key] {
            auto* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            form->PaintBox5->Refresh();
            form->PaintBox5->update();
            QTimer::singleShot(5, [box, key] {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
            });
        });

        ShowMessage("le joueur: 1 à gagner");

        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "key " << key;
        EXPECT_GE(paints, 2) << "key " << key;
    }
}

TEST_F(MessageBoxTest, AfterACloseRequestABoxClosesAtOnce) {
    form->close();
    EXPECT_TRUE(form->isVisible()) << "the window waits for the main loop to stop";
    EXPECT_TRUE(Application->Terminated());

    ShowMessage("égalité");  // would wait forever for an answer if it opened

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
