// Times the first falls after the game starts, as a player makes them: the window shows its
// first frame, the event loop waits while the player finds a column, half a second, and then
// the player drops a disc into each column in turn, each to the bottom row, with the game's
// own pauses. Prints the milliseconds each release took, from the release to the next disc
// shown in the strip, and the milliseconds of processor time the program's thread spent on it.
//
//   first_fall_probe [MILLISECONDS BEFORE THE FIRST MOVE]

#include <QTimer>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/Unit1.h"

namespace {

// A player takes about this long after the window appears before the first release.
constexpr int ThinkingMilliseconds = 500;

// The processor time this thread has used.
std::chrono::duration<double, std::milli> ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void DropIntoEveryColumn() {
    for (int column = 0; column < rules::Columns; ++column) {
        const int x = column * (Form1->PaintBox4->Width() / rules::Columns) + 1;
        Form1->PaintBox4MouseMove(Form1->PaintBox4, 0, x, 0);
        const auto start = std::chrono::steady_clock::now();
        const auto startWork = ThreadTime();
        Form1->PaintBox4MouseUp(Form1->PaintBox4, TMouseButton::mbLeft, 0, x, 0);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("fall %d %.1f %.2f\n", column + 1, took.count(),
                    (ThreadTime() - startWork).count());
    }
    std::fflush(stdout);
    Application->Terminate();
}

}  // namespace

int main(int argc, char** argv) {
    const int thinking = argc > 1 ? std::atoi(argv[1]) : ThinkingMilliseconds;
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    // The player starts looking once the window shows its first frame, which it does before
    // its loop first waits for events.
    QTimer::singleShot(0, [thinking] { QTimer::singleShot(thinking, DropIntoEveryColumn); });
    Application->Run();
    return 0;
}
