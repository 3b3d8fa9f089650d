// The simulator: the main window, the seven trajectory pens, the message loop.

#include "app/MainWindow.h"
#include "views/picture/TrajectoryColors.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    zorv::MainWindow window;
    window.show();
    int result = 0;
    {
        // Made once the main window stands and deleted when the loop has ended.
        const zorv::TrajectoryPens pens;
        result = application.exec();
    }
    return result;
}
