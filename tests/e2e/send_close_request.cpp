// Asks a top-level window to close the way a window manager does when the user clicks the
// close button: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW and a server
// timestamp. Destroying the window instead (as `xdotool windowclose` does) would skip the
// program's own close handling, which is what the end-to-end tests exercise.
//
// Usage: send_close_request [--when-told] WINDOW_ID   (decimal or 0x-prefixed hexadecimal)
//
// With --when-told the tool connects first, prints "ready", and sends once a line (or the
// end) arrives on its standard input. Starting a process takes long enough on a busy
// machine that a request meant for the middle of a half-second animation could otherwise
// come after it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool failed = false;

int RememberError(Display* display, XErrorEvent* error) {
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "send_close_request: X error: %s\n", text);
    failed = true;
    return 0;
}

// The server's current time, read from the PropertyNotify that an empty property append
// causes; a window manager stamps its request with the time of the click that caused it.
Time ServerTime(Display* display) {
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom name = XInternAtom(display, "QUATROLLE_E2E_TIMESTAMP", False);
    const unsigned char nothing = 0;
    XChangeProperty(display, probe, name, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(display, probe, PropertyChangeMask, &event);
    XDestroyWindow(display, probe);
    return event.xproperty.time;
}

}  // namespace

int main(int argc, char** argv) {
    const bool whenTold = argc == 3 && std::strcmp(argv[1], "--when-told") == 0;
    if (argc != 2 && !whenTold) {
        std::fprintf(stderr, "usage: %s [--when-told] WINDOW_ID\n", argv[0]);
        return 2;
    }
    const char* id = argv[argc - 1];
    char* end = nullptr;
    errno = 0;
    const unsigned long window = std::strtoul(id, &end, 0);
    if (errno != 0 || end == id || *end != '\0' || window == 0) {
        std::fprintf(stderr, "send_close_request: not a window id: %s\n", id);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "send_close_request: cannot open display %s\n", XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(RememberError);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    if (whenTold) {
        std::puts("ready");
        std::fflush(stdout);
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        }
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = static_cast<long>(ServerTime(display));

    // An empty event mask delivers the message to the client that created the window, as
    // the protocol prescribes for WM_PROTOCOLS messages.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (!sent || failed) {
        std::fprintf(stderr, "send_close_request: could not send to window %s\n", id);
        return 1;
    }
    return 0;
}
