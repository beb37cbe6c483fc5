// The Qt backend's modal box: its look, its keys, where it opens, and that it gives way as
// soon as the program is to end.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "QtPrinters.h"
#include "QtWindowTesting.h"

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

QMessageBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Once a box opens, lets `look` see it, then presses its OK button.
void AnswerNextBox(QObject* context, std::function<void(const QMessageBox&)> look = {}) {
    auto* poll = new QTimer(context);  // gone with the test's window if no box ever opens
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        QMessageBox* box = OpenBox();
        if (!box) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (look) {
            look(*box);
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll->start(1);
}

class MessageBoxTest : public QtWindowTest {
  protected:
    MessageBoxTest() { ShowAtSize(200, 100); }

    void ShowBox(
        const std::string& text, const std::function<bool()>& abandoned = [] { return false; }) {
        backend->ShowModalBox(window.get(), "Quatrolle", text, abandoned);
    }
};

TEST_F(MessageBoxTest, ShowsItsTextUnderTheTitleWithOneOkButtonAndNothingElse) {
    QString text, title;
    int buttons = 0;
    bool noIcon = false;
    bool plainOkButton = false;
    bool modal = false;
    bool ownedByTheWindow = false;
    QApplication::setStyle(new ButtonIconsStyle);  // the application owns it
    AnswerNextBox(&widget, [&](const QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        buttons = int(box.buttons().size());
        noIcon = box.icon() == QMessageBox::NoIcon;
        plainOkButton = box.button(QMessageBox::Ok)->icon().isNull();
        modal = box.isModal() && box.windowModality() == Qt::ApplicationModal;
        ownedByTheWindow =
            box.windowHandle() && box.windowHandle()->transientParent() == widget.windowHandle();
    });

    ShowBox("égalité");

    EXPECT_EQ(text.toStdString(), "égalité");
    EXPECT_EQ(title.toStdString(), "Quatrolle");
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(noIcon);
    EXPECT_TRUE(plainOkButton);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ownedByTheWindow);
    EXPECT_EQ(OpenBox(), nullptr);
}

struct PlacementCase {
    const char* name;
    QPoint window;  // where the owner's frame is put
    QRect monitor;  // the monitor that shows it, as two_monitors.json sets them out
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

const PlacementCase kPlacements[] = {
    {"window_on_the_primary_monitor", {123, 127}, {0, 0, 800, 600}},
    {"window_on_the_second_monitor", {900, 100}, {800, 0, 1024, 768}},
};

class PlacementTest : public QtWindowTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, BoxIsCentredWithItsFrameOnTheMonitorOfItsOwner) {
    const PlacementCase& c = GetParam();
    window->SetClientSize(200, 100);
    window->Show(c.window.x(), c.window.y());
    backend->ProcessPending();
    ASSERT_NE(widget.frameGeometry(), widget.geometry()) << "the windows have frames here";
    QRect frame;
    AnswerNextBox(&widget, [&](const QMessageBox& box) { frame = box.frameGeometry(); });

    backend->ShowModalBox(window.get(), "Quatrolle", "le joueur: 2 à gagner", [] { return false; });

    const QPoint offCentre = 2 * frame.topLeft() + QPoint(frame.width(), frame.height()) -
                             2 * c.monitor.topLeft() -
                             QPoint(c.monitor.width(), c.monitor.height());
    EXPECT_LE(std::abs(offCentre.x()), 1) << "frame " << testing::PrintToString(frame);
    EXPECT_LE(std::abs(offCentre.y()), 1) << "frame " << testing::PrintToString(frame);
}

INSTANTIATE_TEST_SUITE_P(Monitors, PlacementTest, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

std::uint32_t Grey(int, int) {
    return PackColor({128, 128, 128});
}

std::uint32_t Teal(int, int) {
    return PackColor({0, 128, 128});
}

TEST_F(MessageBoxTest, EnterAndEscapeEachCloseItWhileTheWindowGoesOnRepainting) {
    const QSize device = DeviceSize();
    const TRect whole{0, 0, device.width(), device.height()};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const TPixels before = MakePixels(device.width(), device.height(), Grey);
        window->Present(before, std::span(&whole, 1));
        const TPixels during = MakePixels(device.width(), device.height(), Teal);
        QTimer::singleShot(5, &widget, [&, key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            window->Present(during, std::span(&whole, 1));
            widget.update();
            QTimer::singleShot(5, box, [box, key] {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
            });
        });

        ShowBox("le joueur: 1 à gagner");

        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "key " << key;
        EXPECT_TRUE(ShowsPixels(BackBuffer(widget), during, QRect(QPoint(), device)))
            << "key " << key;
    }
}

// Counts the boxes the application shows, however briefly.
class ShownBoxes : public QObject {
  public:
    ShownBoxes() { qApp->installEventFilter(this); }
    ~ShownBoxes() override { qApp->removeEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            ++count;
        }
        return false;
    }
};

TEST_F(MessageBoxTest, AfterACloseRequestNoBoxOpens) {
    ShownBoxes shown;

    ShowBox("égalité", [] { return true; });  // would wait for an answer if it opened

    EXPECT_EQ(shown.count, 0);
}

TEST_F(MessageBoxTest, AnOpenBoxClosesAtOnceWhenItsWindowIsAskedToClose) {
    QTimer::singleShot(5, &widget, [&] { widget.close(); });
    bool answeredByTheTest = false;
    // Only a box that waits for the players is answered. On a loaded machine the box can
    // take seconds to show, and a timer that is due by then fires in the same turn as the
    // close request, so the answer comes long after anything that closes at once would.
    QTimer::singleShot(20000, &widget, [&] {
        if (QMessageBox* box = OpenBox()) {
            answeredByTheTest = true;
            box->button(QMessageBox::Ok)->click();
        }
    });

    ShowBox("égalité", [&] { return events.closeRequests > 0; });

    EXPECT_FALSE(answeredByTheTest) << "the box waited for an answer";
    EXPECT_TRUE(window->Shown()) << "the window waits for the form to hide it";
}

}  // namespace
