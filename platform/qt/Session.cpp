#include "platform/Session.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Forms.h"

namespace {

// A signal handler may do next to nothing safely, so it only writes a byte into this pipe;
// the event loop watches the other end and ends the program from there.
std::array<int, 2> signalPipe{-1, -1};

constexpr int TerminationSignals[] = {SIGTERM, SIGINT};

void NoteSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    // The game ends once the running handler returns, which may never happen when the display
    // hangs; a second signal then ends the program at once, as it would any other.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signal : TerminationSignals) {
        sigaction(signal, &byDefault, nullptr);
    }
    errno = savedErrno;
}

void DrainSignalPipe() {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void SetDesktopFileName(const std::string& applicationId) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(applicationId));
}

void EndOnTerminationSignals() {
    if (signalPipe[0] >= 0 || !QCoreApplication::instance()) {
        return;
    }
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // The application object owns the notifier.
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        DrainSignalPipe();
        if (Application) {
            Application->Terminate();
        }
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : TerminationSignals) {
        sigaction(signal, &action, nullptr);
    }
}
