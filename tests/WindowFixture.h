#pragma once

// The main window built and shown off screen, with the means to drive it as a player
// would: pointer moves and button releases on its controls, and answers to its boxes.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ImageTesting.h"
#include "QtPrinters.h"
#include "ui/Unit1.h"

struct TForm1Probe {
    static bool& Busy(TForm1& form) { return form.Busy; }
    static rules::PerPlayer& Moves(TForm1& form) { return form.Moves; }
    static rules::PerPlayer& Wins(TForm1& form) { return form.Wins; }
    static rules::ByPlayer<TLabel*>& MoveLabels(TForm1& form) { return form.MoveLabels; }
    static rules::ByPlayer<TLabel*>& WinLabels(TForm1& form) { return form.WinLabels; }
    static const GameImages& Images(TForm1& form) { return *form.Images; }
    static const TileArray& Tiles(TForm1& form) { return form.Tiles; }
    static std::function<void()>& Pause(TForm1& form) { return form.Pause; }
    static void NewGame(TForm1& form) { form.NewGame(); }
};

// Its helpers are public so that tables of cases can drive the window.
class WindowFixture : public testing::Test {
  public:
    WindowFixture() : application_("quatrolle") {
        Application->CreateForm(Form1);
        form = Form1;
        form->ShowAtDesignPlace();
        Application->ProcessMessages();
        // The fall still dispatches events at every pause, but without sleeping.
        Pause() = [] { Application->ProcessMessages(); };
    }

    TForm1* form = nullptr;

    bool& Busy() { return TForm1Probe::Busy(*form); }
    rules::PerPlayer& Moves() { return TForm1Probe::Moves(*form); }
    rules::PerPlayer& Wins() { return TForm1Probe::Wins(*form); }
    const TBitmap& BoardImage() { return *TForm1Probe::Images(*form).BoardImage(); }
    const TBitmap& SelectorImage() { return *TForm1Probe::Images(*form).SelectorImage(); }
    const TBitmap& Tile(int index) { return *TForm1Probe::Tiles(*form)[index]; }
    std::function<void()>& Pause() { return TForm1Probe::Pause(*form); }

    // Sends a pointer event to a control as the window system would deliver it.
    static void SendPointer(QWidget* receiver, QEvent::Type type, QPoint local,
                            Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(local), QPointF(receiver->mapToGlobal(local)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
    }

    // The pointer over the middle of a strip column, or at a strip x position.
    void MoveOverStrip(int x, Qt::MouseButtons held = Qt::NoButton) {
        SendPointer(form->PaintBox4, QEvent::MouseMove, {x, 20}, Qt::NoButton, held);
    }
    void MoveToColumn(int column) { MoveOverStrip(StripColumnCentre(column)); }
    int StripColumnCentre(int column) { return column * (form->PaintBox4->Width() / 7) + 10; }

    // A full click of the button over the strip where the pointer last was reported.
    void ClickStrip(Qt::MouseButton button = Qt::LeftButton, int x = 10) {
        SendPointer(form->PaintBox4, QEvent::MouseButtonPress, {x, 20}, button, button);
        SendPointer(form->PaintBox4, QEvent::MouseButtonRelease, {x, 20}, button, Qt::NoButton);
    }
    void PlayColumn(int column) {
        MoveToColumn(column);
        ClickStrip(Qt::LeftButton, StripColumnCentre(column));
    }

    bool BoardCellShows(int column, int row, int tile) {
        return RegionEquals(BoardImage(), column * 96, row * 98, Tile(tile));
    }
    bool SelectorShows(int column, int tile) {
        return RegionEquals(SelectorImage(), column * 96, 0, Tile(tile));
    }
    // Which selector cells show a disc, as a string of seven marks ('.', '1', '2').
    std::string SelectorDiscs() {
        std::string marks;
        for (int column = 0; column < 7; ++column) {
            marks += SelectorShows(column, 1) ? '1' : SelectorShows(column, 2) ? '2' : '.';
        }
        return marks;
    }

    // Answers the next message box by pressing Enter once `look` has seen the window.
    void AnswerNextBox(std::function<void(const QMessageBox&)> look = {}) {
        auto* poll = new QTimer(form);  // gone with the window if no box ever opens
        QObject::connect(poll, &QTimer::timeout, [poll, look] {
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible()) {
                    box = shown;
                }
            }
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

  private:
    TApplication application_;
};
