#pragma once

// How the program meets the desktop session: the name desktops know it by, and the signal
// with which a session asks it to end.

#include <string>

// Names the desktop entry the program's windows belong to, without its ".desktop" ending.
// Wayland compositors match a window to its entry and icon by this name.
void SetDesktopFileName(const std::string& applicationId);

// Makes SIGTERM and SIGINT end the program as closing its main window does: the main loop
// stops once the running handler returns. A second of either before then ends the program at
// once. Call it once the application object exists.
void EndOnTerminationSignals();
