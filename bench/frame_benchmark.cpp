// The cost of one synchronous repaint of the whole board view, in the game and in the floor,
// at the window's first size and at full-screen sizes; of one frame of the fall, which
// repaints only the cell that changed; of the falls of a game in a small and in a very
// large window; and of the finer pictures that a window above ratio 1 draws for its first
// frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdlib>
#include <string>

#include "FloorWindow.h"
#include "platform/qt/QtWindow.h"
#include "ui/Unit1.h"

// Lets the benchmark reach the images and the pause of the window, as the tests do.
struct TForm1Probe {
    static GameImages& Images(TForm1& form) { return *form.Images; }
    static const TileArray& Tiles(TForm1& form) { return form.Tiles; }
    static std::function<void()>& Pause(TForm1& form) { return form.Pause; }
    static void NewGame(TForm1& form) { form.NewGame(); }
};

namespace {

// Lets the window system deliver the resize and the paints it queued.
void SettleEvents() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// On a real display a window changes only once the X server has answered, so events are
// handled until the change has arrived, or until the server has had two seconds.
template <typename Condition>
void SettleUntil(Condition&& arrived) {
    QElapsedTimer waited;
    waited.start();
    do {
        SettleEvents();
    } while (!arrived() && waited.elapsed() < 2000);
    SettleEvents();
}

void ResizeWindow(QWidget* window, int width, int height) {
    window->resize(width, height);
    SettleUntil([&] { return window->size() == QSize(width, height); });
}

floorwindow::Window* floorWindow = nullptr;

// The QWindow that shows the game's window.
QWindow* GameWindow() {
    return QtWindowOf(Form1->NativeWindow());
}

// A QWindow takes its new size at once, and its form only once the window system has
// answered with the resize, so the wait is for the form.
void ResizeGame(int width, int height) {
    GameWindow()->resize(width, height);
    SettleUntil([&] { return Form1->Width() == width && Form1->Height() == height; });
}

bool BoardViewIs(int width, int height) {
    return Form1->PaintBox5->Width() == width && Form1->PaintBox5->Height() == height;
}

// Only the measured window is on screen, so that the other one hides none of it; a window
// that is not yet exposed would skip its repaints.
enum class Measured { Game, Floor };

void ShowOnly(Measured measured) {
    if (measured == Measured::Game) {
        floorWindow->hide();
        Form1->ShowAtDesignPlace();
        SettleUntil([] { return GameWindow()->isExposed(); });
    } else {
        GameWindow()->hide();
        floorWindow->show();
        SettleUntil(
            [] { return floorWindow->windowHandle() && floorWindow->windowHandle()->isExposed(); });
    }
}

// The board view takes the client area less the side panel, the counter panel and the
// selector strip, and the strip is one sixth of the board view's height. Each resize
// handler sets the strip from the board view's height before the strip moved, so it is
// called again until the strip stops changing.
bool SizeGameBoardView(int width, int height) {
    constexpr int SidePanelWidth = 142;
    constexpr int CounterPanelHeight = 41;
    ResizeGame(width + SidePanelWidth, height + height / rules::Rows + CounterPanelHeight);
    for (int i = 0; i < 10 && !BoardViewIs(width, height); ++i) {
        Form1->FormResize(Form1);
        SettleEvents();
    }
    return BoardViewIs(width, height);
}

void GameRefresh(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(Measured::Game);
    if (!SizeGameBoardView(width, height)) {
        state.SkipWithError(("the board view is " + std::to_string(Form1->PaintBox5->Width()) +
                             " x " + std::to_string(Form1->PaintBox5->Height()))
                                .c_str());
        return;
    }
    for (auto _ : state) {
        Form1->PaintBox5->Refresh();
    }
    state.counters["pixels"] = width * height;
}

// One frame of the fall: a disc drawn into a cell of the board image, or the cell emptied
// again, and the board view refreshed.
void FallFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(Measured::Game);
    if (!SizeGameBoardView(width, height)) {
        state.SkipWithError("the board view did not take the wanted size");
        return;
    }
    GameImages& images = TForm1Probe::Images(*Form1);
    int tile = 0;
    for (auto _ : state) {
        tile = 1 - tile;
        images.DrawBoardCell(3, 2, tile);
        Form1->PaintBox5->Refresh();
    }
    state.counters["pixels"] = width * height;
    TForm1Probe::NewGame(*Form1);
}

// The moves of a game up to the one before its end, played through the strip's handlers.
constexpr int GameColumns[] = {0, 1, 1, 2, 2, 3, 2, 3, 3, 6};

void PlayColumn(int column) {
    const int x = column * (Form1->PaintBox4->Width() / rules::Columns) + 1;
    Form1->PaintBox4MouseMove(Form1->PaintBox4, 0, x, 0);
    Form1->PaintBox4MouseUp(Form1->PaintBox4, TMouseButton::mbLeft, 0, x, 0);
}

// The falls of a game in a window of the given client size, each pause dispatching events
// and sleeping 1 ms; the CPU time is the whole process's.
void GameFalls(benchmark::State& state) {
    ShowOnly(Measured::Game);
    ResizeGame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& pause = TForm1Probe::Pause(*Form1);
    const auto gamePause = pause;
    pause = [] {
        Application->ProcessMessages();
        Sleep(1);
    };
    for (auto _ : state) {
        for (const int column : GameColumns) {
            PlayColumn(column);
        }
        state.PauseTiming();
        TForm1Probe::NewGame(*Form1);
        state.ResumeTiming();
    }
    pause = gamePause;
    state.counters["pixels"] = static_cast<double>(state.range(0) * state.range(1));
}

// One fall from the top to the bottom row, with the game's own pauses.
void WholeFall(benchmark::State& state) {
    ShowOnly(Measured::Game);
    ResizeGame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        PlayColumn(3);
        state.PauseTiming();
        TForm1Probe::NewGame(*Form1);
        state.ResumeTiming();
    }
    state.counters["pixels"] = static_cast<double>(state.range(0) * state.range(1));
}

void FloorRepaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(Measured::Floor);
    ResizeWindow(floorWindow, width + floorwindow::SideWidth, height);
    floorwindow::View* view = floorWindow->BoardView();
    if (view->size() != QSize(width, height)) {
        state.SkipWithError("the floor view did not take the wanted size");
        return;
    }
    for (auto _ : state) {
        view->repaint();
    }
    state.counters["pixels"] = width * height;
}

// What the first frame of a window above ratio 1 adds: the tile picture drawn `scale` times
// finer and cut into tiles, and the board and selector images drawn again at that scale.
void FinerPictures(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const TileArray& tiles = TForm1Probe::Tiles(*Form1);
    for (auto _ : state) {
        GameImages images(tiles, BackColor, DrawFinerTilePicture);
        images.ResetImages(rules::FirstPlayer);
        benchmark::DoNotOptimize(images.BoardImageAt(scale));
        benchmark::DoNotOptimize(images.SelectorImageAt(scale));
    }
}

void BoardViewSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({546, 315})->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160});
    benchmark->Unit(benchmark::kMicrosecond);
}

// The window's first client size, and a window filling a large screen.
void WindowSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({688, 408})->Args({3840, 2160});
    benchmark->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(GameRefresh)->Apply(BoardViewSizes);
BENCHMARK(FloorRepaint)->Apply(BoardViewSizes);
BENCHMARK(FallFrame)->Apply(BoardViewSizes);
BENCHMARK(GameFalls)->Apply(WindowSizes)->MeasureProcessCPUTime();
BENCHMARK(WholeFall)->Apply(WindowSizes)->UseRealTime();
BENCHMARK(FinerPictures)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Off screen unless told otherwise, so that the figures do not depend on a display;
    // measure.sh also runs it on its own X server to include the copy to the screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    // Started as the game starts, but without entering its loop.
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);

    floorwindow::Window floor;
    floorWindow = &floor;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    floorWindow = nullptr;
    return 0;
}
