#pragma once

// The main window built and shown on the headless backend, with the means to drive it as a
// player would: pointer moves and button presses and releases on its controls, and answers
// to its boxes.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "HeadlessBackend.h"
#include "ImageTesting.h"
#include "ui/Unit1.h"

struct TForm1Probe {
    static bool& Busy(TForm1& form) { return form.Busy; }
    static rules::PerPlayer& Moves(TForm1& form) { return form.Moves; }
    static rules::PerPlayer& Wins(TForm1& form) { return form.Wins; }
    static rules::ByPlayer<TLabel*>& MoveLabels(TForm1& form) { return form.MoveLabels; }
    static rules::ByPlayer<TLabel*>& WinLabels(TForm1& form) { return form.WinLabels; }
    static GameImages& Images(TForm1& form) { return *form.Images; }
    static const TileArray& Tiles(TForm1& form) { return form.Tiles; }
    static std::function<void()>& Pause(TForm1& form) { return form.Pause; }
    static void NewGame(TForm1& form) { form.NewGame(); }
};

// The button flag held while `button` is down.
inline TShiftState HeldFlag(TMouseButton button) {
    switch (button) {
        case TMouseButton::mbLeft:
            return ssLeft;
        case TMouseButton::mbRight:
            return ssRight;
        case TMouseButton::mbMiddle:
            return ssMiddle;
    }
    return 0;
}

// A pointer event at a point of a control, as the backend hands it to the control's window:
// in the window's client area, wherever the control lies in it.
inline TPointerInput PointerAt(const TControl& control, TPointerAction action, TPoint local,
                               std::optional<TMouseButton> button, TShiftState held) {
    const TPoint origin = control.WindowOrigin();
    return {action, button, held, double(origin.X + local.X), double(origin.Y + local.Y)};
}

// Sends it at once, through the operation the backend calls for every pointer event.
inline void SendPointer(TControl* control, TPointerAction action, TPoint local,
                        std::optional<TMouseButton> button = std::nullopt, TShiftState held = 0) {
    control->OwnerForm()->RoutePointer(PointerAt(*control, action, local, button, held));
}

// Its helpers are public so that tables of cases can drive the window.
class WindowFixture : public testing::Test {
  public:
    WindowFixture() : application_("quatrolle") {
        Application->CreateForm(Form1);
        form = Form1;
        form->ShowAtDesignPlace();
        Application->ProcessMessages();
    }

    TForm1* form = nullptr;

    bool& Busy() { return TForm1Probe::Busy(*form); }
    rules::PerPlayer& Moves() { return TForm1Probe::Moves(*form); }
    rules::PerPlayer& Wins() { return TForm1Probe::Wins(*form); }
    const TBitmap& BoardImage() { return *TForm1Probe::Images(*form).BoardImage(); }
    const TBitmap& SelectorImage() { return *TForm1Probe::Images(*form).SelectorImage(); }
    const TBitmap& Tile(int index) { return *TForm1Probe::Tiles(*form)[index]; }

    // The pictures the views show: the images, or the tiles, drawn as many times finer as
    // the view's device pixels call for.
    int ScaleShown(const TControl& view, const TBitmap& image) {
        const double ratio = form->PixelRatio();
        const TRect device = view.DeviceBounds();
        return PictureScale(image.Width(), image.Height(),
                            {device.Width(), device.Height(), ratio});
    }
    const TBitmap& BoardPicture() {
        return *TForm1Probe::Images(*form).BoardImageAt(ScaleShown(*form->PaintBox5, BoardImage()));
    }
    const TBitmap& SelectorPicture() {
        return *TForm1Probe::Images(*form).SelectorImageAt(
            ScaleShown(*form->PaintBox4, SelectorImage()));
    }
    const TBitmap& SwatchPicture(const TControl& swatch) {
        return *TForm1Probe::Images(*form).TileImageAt(swatch.Tag,
                                                       ScaleShown(swatch, Tile(swatch.Tag)));
    }
    std::function<void()>& Pause() { return TForm1Probe::Pause(*form); }
    HeadlessWindow& Window() { return HeadlessWindowOf(*form); }

    // The pointer over the middle of a strip column, or at a strip x position.
    void MoveOverStrip(int x, TShiftState held = 0) {
        SendPointer(form->PaintBox4, TPointerAction::Move, {x, 20}, std::nullopt, held);
    }
    void MoveToColumn(int column) { MoveOverStrip(StripColumnCentre(column)); }
    int StripColumnCentre(int column) { return column * (form->PaintBox4->Width() / 7) + 10; }

    // A full click of the button over the strip where the pointer last was reported.
    void ClickStrip(TMouseButton button = TMouseButton::mbLeft, int x = 10) {
        SendPointer(form->PaintBox4, TPointerAction::Press, {x, 20}, button, HeldFlag(button));
        SendPointer(form->PaintBox4, TPointerAction::Release, {x, 20}, button, 0);
    }
    void PlayColumn(int column) {
        MoveToColumn(column);
        ClickStrip(TMouseButton::mbLeft, StripColumnCentre(column));
    }

    // The client area takes a new size, as when the user drags the window's edge.
    void ResizeClient(int width, int height) { form->SetClientSize(width, height); }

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

    // Answers the next message box once `look` has seen it.
    void AnswerNextBox(std::function<void(const HeadlessBox&)> look = {}) {
        Headless().AnswerNextBox([look = std::move(look)](const HeadlessBox& box) {
            if (look) {
                look(box);
            }
        });
    }

  private:
    TApplication application_;
};
