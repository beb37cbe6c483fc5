#include "platform/Session.h"

// Windows finds a program's icon and name in its own resources, and tells every window of
// a session that ends with WM_ENDSESSION, on which the program ends before the window
// answers. A program of the windows subsystem has no console whose Ctrl+C it could take.

void SetDesktopFileName(const std::string&) {}

void EndOnTerminationSignals() {}
