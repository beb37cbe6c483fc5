/*
 * Does the session setup, then creates the main form and runs the application.
 */
#include "platform/Session.h"
#include "ui/Unit1.h"

int main(int, char** argv) {
    TApplication application(argv[0]);
    SetDesktopFileName(QUATROLLE_APP_ID);
    EndOnTerminationSignals();
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    // The exit status is 0 however Run came to return.
    return 0;
}
