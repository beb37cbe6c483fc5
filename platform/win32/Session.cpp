#include "platform/Session.h"

// Windows finds a program's icon and name in its own resources, and a session that ends
// asks every window to close with WM_ENDSESSION, which the window passes on as a close
// request. A program of the windows subsystem has no console whose Ctrl+C it could take.

void SetDesktopFileName(const std::string&) {}

void EndOnTerminationSignals() {}
