#include "ui/Unit1.h"

#include <algorithm>
#include <chrono>
#include <set>

TForm1* Form1 = nullptr;
rules::Board Board{};
int TileWidth = 0;
int TileHeight = 0;
int CurrentPlayer = rules::FirstPlayer;
int HoverColumn = 0;
TColor BackColor;

namespace {

// The falling disc is held in every row it passes for this many pauses, and each row it
// leaves is shown empty for one more.
constexpr int PausesInARow = 5;
constexpr int PausesAfterLeaving = 1;

// The strip's height settles within a few passes of the rule from any height; this bound
// only guards against a layout that never settles.
constexpr int MaxStripSettlingPasses = 16;

// On a screen much taller than wide, as a phone's held upright, the window grows no taller
// than where the board's cells are half again as tall as they are wide.
constexpr int TallestCellHeight = 3;
constexpr int PerCellWidth = 2;

// A pause is long enough for the eye to follow the fall: 35 pauses to the bottom row
// take about half a second. A pause whose events take longer lasts as long as they do.
constexpr std::chrono::milliseconds PauseLength{15};

void PauseForAFrame() {
    Application->Pause(PauseLength);
}

std::string TurnCaption(int player) {
    return "Joueur " + std::to_string(player);
}

void ShowCount(TLabel* label, int count) {
    if (label) {
        label->SetCaption(std::to_string(count));
    }
}

// Whether a finger or a pen, rather than the mouse, moved the pointer.
bool ByFingerOrPen(TShiftState shift) {
    return (shift & (ssTouch | ssPen)) != 0;
}

// A point of one control in the pixels of another.
TPoint PointIn(const TControl& to, const TControl& from, int x, int y) {
    const TPoint origin = from.WindowOrigin();
    const TPoint target = to.WindowOrigin();
    return {x + origin.X - target.X, y + origin.Y - target.Y};
}

// Clears the flag however the move sequence ends, so that a failure in it can never
// leave every later release ignored.
class ClearedOnExit {
  public:
    explicit ClearedOnExit(bool& flag) : flag_(flag) {}
    ~ClearedOnExit() { flag_ = false; }
    ClearedOnExit(const ClearedOnExit&) = delete;
    ClearedOnExit& operator=(const ClearedOnExit&) = delete;

  private:
    bool& flag_;
};

}  // namespace

int ColumnUnder(int x, int stripWidth) {
    const int columnWidth = std::max(1, stripWidth / rules::Columns);
    return std::clamp(x / columnWidth, 0, rules::Columns - 1);
}

TForm1::TForm1() : Pause(PauseForAFrame) {
    BindMessage(WM_USER, [this](TMessage& message) { BindCounterLabels(message); });
    OnTallestClientHeight = [this](int width) { return TallestClientHeightFor(width); };
    if (Application) {
        Application->OnIdle = [this] { ApplicationIdle(); };
    }
}

TForm1::~TForm1() {
    if (Application) {
        Application->OnIdle = nullptr;
    }
}

void TForm1::LoadDefinition() {
    LoadForm<TForm1>(*this, Definition);
}

void TForm1::FormCreate(TObject*) {
    Wins = {};
    DoubleBuffered = true;
    Panel1->DoubleBuffered = true;
    LoadTileSet();
    CreateImages();
    NewGame();
    PostMessage(this, WM_USER, 0, 0);
}

void TForm1::BindCounterLabels(TMessage&) {
    MoveLabels[1] = Label1;
    MoveLabels[2] = Label2;
    WinLabels[1] = Label3;
    WinLabels[2] = Label4;
}

void TForm1::NewGame() {
    rules::ResetGame(Board, CurrentPlayer, Moves);
    Panel3->SetCaption(TurnCaption(CurrentPlayer));
    Busy = false;
    Label1->SetCaption("0");
    Label2->SetCaption("0");
    Images->ResetImages(CurrentPlayer);
    HoverColumn = 0;
    PaintBox4->Refresh();
    PaintBox5->Refresh();
}

void TForm1::FormResize(TObject*) {
    FitStripToBoardView();
    if (Panel1->Height() < LowestSettledStripHeight()) {
        SettleStripHeight();
    }
    PaintBox4->SetWidth(PaintBox5->Width());
}

// The strip above the board is about as high as one row of the board view, as the board
// view was laid out with the strip's previous height.
void TForm1::FitStripToBoardView() {
    Panel1->SetHeight(PaintBox5->Height() / rules::Rows);
}

// A strip left from a much taller window can push the board view all but out of sight, and
// one pass from there leaves a selector only a few pixels high, or none at all, which can
// hardly be pointed at. From there the rule is applied again until the strip's height comes
// round to one it had; for some window heights it alternates between two neighbouring heights.
void TForm1::SettleStripHeight() {
    std::set<int> heights{Panel1->Height()};
    for (int pass = 0; pass < MaxStripSettlingPasses; ++pass) {
        FitStripToBoardView();
        if (!heights.insert(Panel1->Height()).second) {
            return;
        }
    }
}

// The lowest strip a settled layout has: the one at the window's smallest height, where the
// board view is lowest. A strip lower than that is left over from a much taller window.
int TForm1::LowestSettledStripHeight() const {
    const int boardSpace = MinClientHeight() - Panel2->Height();
    const auto nextPass = [boardSpace](int height) {
        return std::max(0, boardSpace - height) / rules::Rows;
    };
    std::set<int> heights;
    int height = 0;
    while (heights.insert(height).second) {
        height = nextPass(height);
    }
    // The passes now go round a cycle of one height or two; the lower is the lowest.
    int lowest = height;
    for (int other = nextPass(height); other != height; other = nextPass(other)) {
        lowest = std::min(lowest, other);
    }
    return lowest;
}

// The tallest client area at a width whose board view, once FormResize has fitted the strip
// to it, has cells no taller than the bound. FormResize fits the strip in one pass from its
// present height p: at a client height H the board view is first X = H - Panel2 - p high, the
// strip becomes X div Rows, and the board view X + p - X div Rows, which grows with X. It is
// at most B exactly while X (Rows - 1) / Rows <= B - p, which gives the largest X.
int TForm1::TallestClientHeightFor(int width) const {
    const int boardWidth = std::max(0, width - Panel4->Width());
    const int tallestBoard =
        boardWidth * TallestCellHeight * rules::Rows / (PerCellWidth * rules::Columns);
    const int strip = Panel1->Height();
    const int before = std::max(0, tallestBoard - strip) * rules::Rows / (rules::Rows - 1);
    return before + strip + Panel2->Height();
}

void TForm1::FormDestroy(TObject*) {
    FreeImages();
}

void TForm1::LoadTileSet() {
    TileSet set = ::LoadTileSet(Image1->Picture);
    BackColor = set.BackColor;
    TileWidth = set.TileWidth;
    TileHeight = set.TileHeight;
    Tiles = std::move(set.Tiles);
}

void TForm1::CreateImages() {
    Images = std::make_unique<GameImages>(Tiles, BackColor, DrawFinerTilePicture);
}

void TForm1::FreeImages() {
    for (auto& tile : Tiles) {
        tile.reset();
    }
    Images->FreeImages();
}

// The finer pictures that the moves draw on are drawn in the idle time after the first frame,
// and after a new size or ratio, rather than in the middle of the first fall that needs them.
void TForm1::ApplicationIdle() {
    if (!Images) {
        return;
    }
    const double ratio = PixelRatio();
    const TRect board = PaintBox5->DeviceBounds();
    const TRect strip = PaintBox4->DeviceBounds();
    DrawAhead(*Images, {board.Width(), board.Height(), ratio},
              {strip.Width(), strip.Height(), ratio});
}

void TForm1::PaintBox5Paint(TObject*) {
    ::PaintBox5Paint(*Images, PaintBox5->Canvas, PaintBox5->ClientRect());
}

void TForm1::PaintBox4Paint(TObject*) {
    ::PaintBox4Paint(*Images, PaintBox4->Canvas, PaintBox4->ClientRect());
}

void TForm1::PaintBox1Paint(TObject* Sender) {
    if (auto* swatch = dynamic_cast<TPaintBox*>(Sender)) {
        ::PaintBox1Paint(*Images, swatch->Tag, swatch->Canvas, swatch->ClientRect());
    }
}

void TForm1::PaintBox4MouseMove(TObject*, TShiftState, int X, int) {
    const int column = ColumnUnder(X, PaintBox4->Width());
    if (column == HoverColumn) {
        return;
    }
    if (!Busy) {
        Images->EraseSelectorCell(HoverColumn);
        Images->DrawSelectorDisc(column, CurrentPlayer);
        PaintBox4->Refresh();
    }
    HoverColumn = column;
}

void TForm1::PaintBox4MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (Busy) {
        return;
    }
    Busy = true;
    const ClearedOnExit notBusy(Busy);
    const int column = HoverColumn;
    Images->EraseSelectorCell(column);
    PaintBox4->Refresh();

    const int row = DropDisc(column);
    if (row != rules::NoRow) {
        rules::PlaceDisc(Board, Moves, CurrentPlayer, row, column);
        ShowCount(MoveLabels[CurrentPlayer], Moves[CurrentPlayer]);
        if (const auto four = CheckWin(row, column)) {
            AnnounceWin(*four);
            return;
        }
        if (rules::BoardFull(Moves)) {
            ShowMessage("égalité");
            NewGame();
            return;
        }
        rules::PassTurn(CurrentPlayer);
        Panel3->SetCaption(TurnCaption(CurrentPlayer));
    }
    Images->DrawSelectorDisc(HoverColumn, CurrentPlayer);
    PaintBox4->Refresh();
}

// A finger or a pen plays on the board as on the strip above it, whose columns stand over
// the board's: the strip is as wide as the board and begins at its left edge. The mouse plays
// on the strip alone.
void TForm1::PaintBox5MouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (ByFingerOrPen(Shift)) {
        const TPoint at = PointIn(*PaintBox4, *PaintBox5, X, Y);
        PaintBox4MouseMove(PaintBox4, Shift, at.X, at.Y);
    }
}

void TForm1::PaintBox5MouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (ByFingerOrPen(Shift)) {
        const TPoint at = PointIn(*PaintBox4, *PaintBox5, X, Y);
        PaintBox4MouseUp(PaintBox4, Button, Shift, at.X, at.Y);
    }
}

// Lets the disc fall down the column one row at a time, and returns the row it lands in,
// or NoRow when the column is full. The board stays as it is while the disc falls, so the
// landing row found before the fall is the one the disc reaches.
int TForm1::DropDisc(int column) {
    const int landingRow = rules::LandingRow(Board, column);
    for (int row = rules::TopRow; row <= landingRow; ++row) {
        Images->DrawBoardCell(column, row, CurrentPlayer);
        PaintBox5->Refresh();
        Hold(PausesInARow);
        if (row < landingRow) {
            Images->DrawBoardCell(column, row, EmptyTile);
            PaintBox5->Refresh();
            Hold(PausesAfterLeaving);
        }
    }
    return landingRow;
}

void TForm1::Hold(int pauses) {
    for (int i = 0; i < pauses; ++i) {
        Pause();
    }
}

void TForm1::AnnounceWin(const rules::WinSegment& segment) {
    DrawWinLine(segment);
    ShowMessage("le joueur: " + std::to_string(CurrentPlayer) + " à gagner");
    ++Wins[CurrentPlayer];
    ShowCount(WinLabels[CurrentPlayer], Wins[CurrentPlayer]);
    NewGame();
}

std::optional<rules::WinSegment> TForm1::CheckWin(int row, int column) const {
    return rules::CheckWin(Board, CurrentPlayer, row, column);
}

void TForm1::DrawWinLine(const rules::WinSegment& segment) {
    Images->DrawWinLine(segment);
    PaintBox5->Refresh();
}
