#include <QCoreApplication>

#include "WindowFixture.h"

namespace {

// The window is built but the loop not yet run, as at start-up.
class StartUpTest : public testing::Test {
  protected:
    StartUpTest() : application_("quatrolle") { Application->CreateForm(Form1); }

    TApplication application_;
};

TEST_F(StartUpTest, CounterLabelsAreBoundBeforeAPointerEventThatWasAlreadyWaiting) {
    bool labelsWereBound = false;
    bool destroyed = false;
    Form1->PaintBox4->OnMouseMove = [&](TObject*, TShiftState, int, int) {
        labelsWereBound = TForm1Probe::MoveLabels(*Form1)[1] == Form1->Label1 &&
                          TForm1Probe::WinLabels(*Form1)[2] == Form1->Label4;
        Form1->close();
    };
    Form1->OnDestroy = [&](TObject* sender) {
        destroyed = true;
        Form1->FormDestroy(sender);
    };
    Form1->ShowAtDesignPlace();
    const QPoint local(30, 20);
    QCoreApplication::postEvent(Form1->PaintBox4,
                                new QMouseEvent(QEvent::MouseMove, QPointF(local),
                                                QPointF(Form1->PaintBox4->mapToGlobal(local)),
                                                Qt::NoButton, Qt::NoButton, Qt::NoModifier));

    Application->Run();

    EXPECT_TRUE(labelsWereBound);
    EXPECT_TRUE(destroyed) << "closing ends the loop, then the window is destroyed";
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
