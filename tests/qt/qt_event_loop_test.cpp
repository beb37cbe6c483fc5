// The event loop on Qt: input that Qt already holds when the main loop starts reaches the
// window only once the window is ready for it.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/QtWindow.h"
#include "ui/Unit1.h"

struct TForm1Probe {
    static rules::ByPlayer<TLabel*>& MoveLabels(TForm1& form) { return form.MoveLabels; }
    static rules::ByPlayer<TLabel*>& WinLabels(TForm1& form) { return form.WinLabels; }
};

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
        Form1->Close();
    };
    Form1->OnDestroy = [&](TObject* sender) {
        destroyed = true;
        Form1->FormDestroy(sender);
    };
    Form1->ShowAtDesignPlace();
    QWindow* qwindow = QtWindowOf(Form1->NativeWindow());
    ASSERT_NE(qwindow, nullptr);
    const TPoint strip = Form1->PaintBox4->WindowOrigin();
    const QPointF at(strip.X + 30, strip.Y + 20);
    QCoreApplication::postEvent(
        qwindow, new QMouseEvent(QEvent::MouseMove, at, qwindow->mapToGlobal(at.toPoint()),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier));

    Application->Run();

    EXPECT_TRUE(labelsWereBound);
    EXPECT_TRUE(destroyed) << "closing ends the loop, then the window is destroyed";
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
