// The cost of one frame of the falling disc in the Windows program, and of one whole repaint
// of the board view, with the board view at 1920 × 1080 and at 3840 × 2160. The window is the
// game's own, built and shown as the program does it; each figure is the median and the
// least of a few hundred repetitions, in microseconds, on standard output.
//
// Each is timed twice: the refresh alone, and the refresh followed by the dispatch of pending
// events, as the pause after each frame of the fall does. Wine draws into a copy of the window
// in the program's memory and sends it to the X server only once the program looks for
// events, so under Wine only the second figure includes getting the frame to the screen. The
// dispatch alone, with nothing drawn, is timed too, to tell the two apart.

// Only the counter's declarations are taken from Windows: <windows.h> would make macros of
// the names of the game's own PostMessage and WM_USER, and declare a Sleep of its own.
#include <profileapi.h>
#include <windef.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/Unit1.h"

// Lets the benchmark reach the window's images, as the tests do.
struct TForm1Probe {
    static GameImages& Images(TForm1& form) { return *form.Images; }
    static void NewGame(TForm1& form) { form.NewGame(); }
};

namespace {

constexpr int WarmUps = 30;
constexpr int Repetitions = 300;

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 / frequency;
}

// Runs `step` a few times unmeasured, then times each of the repetitions on its own and
// prints their median and least.
template <typename Step>
void Time(const char* what, int width, int height, Step&& step) {
    for (int i = 0; i < WarmUps; ++i) {
        step();
    }
    std::vector<double> times;
    times.reserve(Repetitions);
    for (int i = 0; i < Repetitions; ++i) {
        LARGE_INTEGER before;
        LARGE_INTEGER after;
        QueryPerformanceCounter(&before);
        step();
        QueryPerformanceCounter(&after);
        times.push_back(Microseconds(before, after));
    }
    std::sort(times.begin(), times.end());
    const double median = (times[(Repetitions - 1) / 2] + times[Repetitions / 2]) / 2;
    std::printf("%s %dx%d median_us %.1f min_us %.1f\n", what, width, height, median,
                times.front());
    std::fflush(stdout);
}

bool BoardViewIs(int width, int height) {
    return Form1->PaintBox5->Width() == width && Form1->PaintBox5->Height() == height;
}

// The board view takes the client area less the side panel, the counter panel and the
// selector strip, and the strip is one sixth of the board view's height. Each resize
// handler sets the strip from the board view's height before the strip moved, so it is
// called again until the strip stops changing.
bool SizeBoardView(int width, int height) {
    constexpr int SidePanelWidth = 142;
    constexpr int CounterPanelHeight = 41;
    Form1->SetClientSize(width + SidePanelWidth,
                         height + height / rules::Rows + CounterPanelHeight);
    Application->ProcessMessages();
    for (int i = 0; i < 10 && !BoardViewIs(width, height); ++i) {
        Form1->FormResize(Form1);
        Application->ProcessMessages();
    }
    return BoardViewIs(width, height);
}

// One frame of the fall: a disc drawn into a cell of the board image, or the cell emptied
// again, and the board view refreshed; then the whole board view repainted, which is what a
// refresh does when nothing was drawn on the image since the last one.
bool Measure(int width, int height) {
    if (!SizeBoardView(width, height)) {
        std::fprintf(stderr, "the board view is %d x %d, not %d x %d\n", Form1->PaintBox5->Width(),
                     Form1->PaintBox5->Height(), width, height);
        return false;
    }
    GameImages& images = TForm1Probe::Images(*Form1);
    int tile = 0;
    const auto fallFrame = [&] {
        tile = 1 - tile;
        images.DrawBoardCell(3, 2, tile);
        Form1->PaintBox5->Refresh();
    };
    Time("fall_frame", width, height, fallFrame);
    Time("fall_frame_with_events", width, height, [&] {
        fallFrame();
        Application->ProcessMessages();
    });
    Time("events_alone", width, height, [] { Application->ProcessMessages(); });
    TForm1Probe::NewGame(*Form1);
    Application->ProcessMessages();
    Time("whole_repaint", width, height, [] { Form1->PaintBox5->Refresh(); });
    Time("whole_repaint_with_events", width, height, [] {
        Form1->PaintBox5->Refresh();
        Application->ProcessMessages();
    });
    return true;
}

}  // namespace

int main(int, char** argv) {
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->ShowAtDesignPlace();
    Application->ProcessMessages();

    const bool measured = Measure(1920, 1080) && Measure(3840, 2160);

    Form1->Close();
    Application->ProcessMessages();
    return measured ? 0 : 1;
}
