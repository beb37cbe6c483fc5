// The floor program: shows the floor window and runs the event loop until the window is
// closed or the process is terminated, as the game does, so that both can be measured alike.

#include <QApplication>

#include "FloorWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    floorwindow::Window window;
    window.show();
    return application.exec();
}
