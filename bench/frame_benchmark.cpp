// The cost of one synchronous repaint of the board view, in the game and in the floor, at
// the window's first size and at two full-screen sizes. A move shows every row the disc
// passes with one such repaint, so this is the price of one frame of the fall.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdlib>
#include <string>

#include "FloorWindow.h"
#include "ui/Unit1.h"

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

// Only the measured window is on screen, so that the other one hides none of it; a window
// that is not yet exposed would skip its repaints.
void ShowOnly(QWidget* measured) {
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(floorWindow)}) {
        if (window != measured) {
            window->hide();
        }
    }
    if (measured == Form1) {
        Form1->ShowAtDesignPlace();
    } else {
        measured->show();
    }
    SettleUntil([&] { return measured->windowHandle() && measured->windowHandle()->isExposed(); });
}

// The board view takes the client area less the side panel, the counter panel and the
// selector strip, and the strip is one sixth of the board view's height. Each resize
// handler sets the strip from the board view's height before the strip moved, so it is
// called again until the strip stops changing.
bool SizeGameBoardView(int width, int height) {
    constexpr int SidePanelWidth = 142;
    constexpr int CounterPanelHeight = 41;
    ResizeWindow(Form1, width + SidePanelWidth, height + height / rules::Rows + CounterPanelHeight);
    for (int i = 0; i < 10 && Form1->PaintBox5->size() != QSize(width, height); ++i) {
        Form1->FormResize(Form1);
        SettleEvents();
    }
    return Form1->PaintBox5->size() == QSize(width, height);
}

void GameRefresh(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(Form1);
    if (!SizeGameBoardView(width, height)) {
        const QSize got = Form1->PaintBox5->size();
        state.SkipWithError(("the board view is " + std::to_string(got.width()) + " x " +
                             std::to_string(got.height()))
                                .c_str());
        return;
    }
    for (auto _ : state) {
        Form1->PaintBox5->Refresh();
    }
    state.counters["pixels"] = width * height;
}

// What a frame of the fall would cost if only the cell that changed were repainted: the
// same paint handler, clipped to that cell's part of the view (with a pixel to spare for
// rounding). The game does not do this: at some view sizes Qt's clipped scaling picks other
// source rows than the full one does, so the pixels would first have to be made to agree.
// The figure shows what it would gain.
void GameCellRepaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(Form1);
    if (!SizeGameBoardView(width, height)) {
        state.SkipWithError("the board view did not take the wanted size");
        return;
    }
    constexpr int column = 3;
    constexpr int row = 2;
    const QRect cell(
        QPoint(column * width / rules::Columns - 1, row * height / rules::Rows - 1),
        QPoint((column + 1) * width / rules::Columns, (row + 1) * height / rules::Rows));
    for (auto _ : state) {
        Form1->PaintBox5->repaint(cell);
    }
    state.counters["pixels"] = cell.width() * cell.height();
}

void FloorRepaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    ShowOnly(floorWindow);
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

void BoardViewSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({546, 315})->Args({1280, 720})->Args({1920, 1080});
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(GameRefresh)->Apply(BoardViewSizes);
BENCHMARK(FloorRepaint)->Apply(BoardViewSizes);
BENCHMARK(GameCellRepaint)->Apply(BoardViewSizes);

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
