#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/GameImages.h"
#include "graphics/TileSet.h"
#include "platform/FormDefinition.h"
#include "rules/Game.h"

// The main window: the board, the column selector above it, the players' swatches and
// win counters beside it, and the move counters below.
class TForm1 : public TForm {
  public:
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel4 = nullptr;
    TImage* Image1 = nullptr;
    TPaintBox* PaintBox4 = nullptr;
    TPaintBox* PaintBox5 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TBevel* Bevel1 = nullptr;
    TPanel* Panel3 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;

    TForm1();
    ~TForm1() override;
    void LoadDefinition();

    void FormCreate(TObject* Sender);
    void PaintBox5Paint(TObject* Sender);
    void PaintBox5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PaintBox5MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBox4MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBox4Paint(TObject* Sender);
    void PaintBox4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormResize(TObject* Sender);
    void PaintBox1Paint(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void ApplicationIdle();

  private:
    friend struct TForm1Probe;  // lets the tests look inside
    static const std::span<const TControlDefinition<TForm1>> Definition;

    void BindCounterLabels(TMessage& Message);
    void NewGame();
    std::optional<rules::WinSegment> CheckWin(int row, int column) const;
    void DrawWinLine(const rules::WinSegment& segment);

    void FitStripToBoardView();
    void SettleStripHeight();
    int LowestSettledStripHeight() const;
    int TallestClientHeightFor(int width) const;

    void LoadTileSet();
    void CreateImages();
    void FreeImages();
    int DropDisc(int column);
    void Hold(int pauses);
    void AnnounceWin(const rules::WinSegment& segment);

    bool Busy = false;
    TileArray Tiles;
    std::unique_ptr<GameImages> Images;  // the board image and the selector image
    rules::PerPlayer Moves;
    rules::PerPlayer Wins;
    rules::ByPlayer<TLabel*> MoveLabels;
    rules::ByPlayer<TLabel*> WinLabels;
    // One pause of the fall; the tests count the pauses around it.
    std::function<void()> Pause;
};

// Shared by every handler of the window.
extern TForm1* Form1;
extern rules::Board Board;
extern int TileWidth;
extern int TileHeight;
extern int CurrentPlayer;
extern int HoverColumn;
extern TColor BackColor;

// The column of the strip under a pointer position; positions beyond either end of the
// strip give its outermost columns.
int ColumnUnder(int x, int stripWidth);
