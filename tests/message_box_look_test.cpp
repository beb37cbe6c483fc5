// How the box looks and answers on a Qt desktop, and where it opens among several monitors:
// only a real window system shows these, so they run with the Qt backend's tests.

#include <QMessageBox>
#include <QProxyStyle>
#include <QWindow>

#include "WindowFixture.h"

namespace {

// A style that puts icons on dialog buttons, as some desktops' styles do.
class ButtonIconsStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class MessageBoxTest : public WindowFixture {};

TEST_F(MessageBoxTest, ShowsItsTextUnderTheProgramsTitleWithOneOkButton) {
    QString text, title;
    int buttons = 0;
    bool noIcon = false;
    bool plainOkButton = false;
    bool modal = false;
    bool ownedByTheGamesWindow = false;
    QApplication::setStyle(new ButtonIconsStyle);  // the application owns it
    AnswerNextBox([&](const QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        buttons = int(box.buttons().size());
        noIcon = box.icon() == QMessageBox::NoIcon;
        plainOkButton = box.button(QMessageBox::Ok)->icon().isNull();
        modal = box.isModal() && box.windowModality() == Qt::ApplicationModal;
        ownedByTheGamesWindow =
            box.windowHandle() && box.windowHandle()->transientParent() == form->windowHandle();
    });

    ShowMessage("égalité");

    EXPECT_EQ(text.toStdString(), "égalité");
    EXPECT_EQ(title.toStdString(), Application->Title());
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(noIcon);
    EXPECT_TRUE(plainOkButton);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ownedByTheGamesWindow);
}

struct PlacementCase {
    const char* name;
    QPoint window;  // where the main window's frame is put
    QRect monitor;  // the monitor that shows it, as tests/two_monitors.json sets them out
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

const PlacementCase kPlacements[] = {
    {"window_on_the_primary_monitor", {123, 127}, {0, 0, 800, 600}},
    {"window_on_the_second_monitor", {900, 100}, {800, 0, 1024, 768}},
};

class PlacementTest : public WindowFixture, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, BoxIsCentredWithItsFrameOnTheMonitorOfTheMainWindow) {
    const PlacementCase& c = GetParam();
    form->move(c.window);
    Application->ProcessMessages();
    ASSERT_NE(form->frameGeometry(), form->geometry()) << "the windows have frames here";
    QRect frame;
    AnswerNextBox([&](const QMessageBox& box) { frame = box.frameGeometry(); });

    ShowMessage("le joueur: 2 à gagner");

    const QPoint offCentre = 2 * frame.topLeft() + QPoint(frame.width(), frame.height()) -
                             2 * c.monitor.topLeft() -
                             QPoint(c.monitor.width(), c.monitor.height());
    EXPECT_LE(std::abs(offCentre.x()), 1) << "frame " << frame.x() << ", " << frame.width();
    EXPECT_LE(std::abs(offCentre.y()), 1) << "frame " << frame.y() << ", " << frame.height();
}

INSTANTIATE_TEST_SUITE_P(Monitors, PlacementTest, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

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
