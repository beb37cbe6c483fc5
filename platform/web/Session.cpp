#include "platform/Session.h"

// A page has no desktop entry, and no signals reach it: leaving the page closes the window.

void SetDesktopFileName(const std::string&) {}

void EndOnTerminationSignals() {}
