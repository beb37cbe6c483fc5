// Starts a program and times it from the moment before it is started until the X server
// maps a top-level window with the given title, and until that window shows its first
// frame. The probe listens for the map itself rather than polling for it, so that figure
// is exact to the event, and it subscribes before starting the program, so that no map
// can be missed.
//
//   startup_probe TIMEOUT_SECONDS TITLE PROGRAM [ARGUMENTS...]
//
// Prints "pid N" at once, "mapped_ms T" once the window is mapped and "painted_ms T" once
// its first frame is on screen, then stays until the program ends and exits with its
// status. A terminating signal is passed on to the program. Exits with 3 when the window
// is not shown in time, and with 4 when the program ends before showing it.
//
// The first frame is seen by reading back the window's middle row every two milliseconds
// until a pixel in it is not black. That needs an X server whose root window is black
// (Xvfb -br), and a program that paints no black row across the middle of its window.
// Qt creates its windows without a background of their own, so until Qt copies its first
// frame in, the window shows the black beneath it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int FramePollMilliseconds = 2;

volatile sig_atomic_t childPid = 0;

double NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void PassSignalOn(int signalNumber) {
    if (childPid > 0) {
        kill(childPid, signalNumber);
    }
}

// The window's title as the desktop shows it: the UTF-8 name when set, else the old one.
std::string TitleOf(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// True once any pixel of the window's middle row is not black.
bool ShowsAFrame(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0) {
        return false;
    }
    XImage* row = XGetImage(display, window, 0, attributes.height / 2,
                            static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap);
    if (row == nullptr) {
        return false;
    }
    bool painted = false;
    for (int x = 0; x < attributes.width && !painted; ++x) {
        painted = XGetPixel(row, x, 0) != 0;
    }
    XDestroyImage(row);
    return painted;
}

// A window that vanishes between its map and our question must not end the probe.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

void StopChild() {
    kill(childPid, SIGKILL);
    int status = 0;
    waitpid(childPid, &status, 0);
}

class Deadline {
  public:
    Deadline(double start, double milliseconds) : end_(start + milliseconds) {}
    double Left() const { return end_ - NowMilliseconds(); }

  private:
    double end_;
};

// Gives up, with the reason, when the program has ended or the time is over; else false.
bool GivenUp(pid_t pid, const Deadline& deadline, const char* what, int& exitCode) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "startup_probe: the program ended before %s\n", what);
        exitCode = 4;
        return true;
    }
    if (deadline.Left() <= 0) {
        std::fprintf(stderr, "startup_probe: the program did not get to %s in time\n", what);
        StopChild();
        exitCode = 3;
        return true;
    }
    return false;
}

// Waits for the map of a top-level window with the title, and returns it.
Window AwaitMap(Display* display, const std::string& title, pid_t pid, const Deadline& deadline,
                int& exitCode) {
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && TitleOf(display, event.xmap.window) == title) {
                return event.xmap.window;
            }
        }
        if (GivenUp(pid, deadline, "mapping its window", exitCode)) {
            return None;
        }
        // Wakes for the next event, or soon enough to notice the program ending.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::clamp(deadline.Left(), 0.0, 50.0)) + 1);
    }
}

bool AwaitFrame(Display* display, Window window, pid_t pid, const Deadline& deadline,
                int& exitCode) {
    while (!ShowsAFrame(display, window)) {
        if (GivenUp(pid, deadline, "showing its first frame", exitCode)) {
            return false;
        }
        usleep(FramePollMilliseconds * 1000);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TIMEOUT_SECONDS TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const double timeoutMilliseconds = std::atof(argv[1]) * 1e3;
    const std::string wantedTitle = argv[2];

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMilliseconds();
    const Deadline deadline(start, timeoutMilliseconds);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("startup_probe: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[3], argv + 3);
        std::perror("startup_probe: exec");
        _exit(127);
    }
    childPid = pid;
    signal(SIGTERM, PassSignalOn);
    signal(SIGINT, PassSignalOn);
    signal(SIGHUP, PassSignalOn);
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);

    int exitCode = 0;
    const Window window = AwaitMap(display, wantedTitle, pid, deadline, exitCode);
    if (window == None) {
        return exitCode;
    }
    std::printf("mapped_ms %.3f\n", NowMilliseconds() - start);
    std::fflush(stdout);
    if (!AwaitFrame(display, window, pid, deadline, exitCode)) {
        return exitCode;
    }
    std::printf("painted_ms %.3f\n", NowMilliseconds() - start);
    std::fflush(stdout);
    XCloseDisplay(display);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return 2;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}
