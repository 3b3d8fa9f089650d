// The simulator: the main window, the seven trajectory pens, the message loop.

#include "app/EngineSetting.h"
#include "app/MainWindow.h"
#include "model/EngineOptions.h"
#include "views/picture/TrajectoryColors.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Every model the simulator reads runs this engine.
    const zorv::EngineOptions engine{
        zorv::SimulatorEngine(std::getenv(zorv::EngineVariable), std::cerr),
        zorv::NativeOptionsFromEnvironment()};
    zorv::MainWindow window(engine);
    window.show();
    // zorv MODEL.frm [VALUES.val] [BOUNDS.bou]: the model loaded as "Open model..." loads it.
    const QStringList files = application.arguments().mid(1);
    if (!files.isEmpty())
        window.OpenModelFiles(files.value(0), files.value(1), files.value(2));
    int result = 0;
    {
        // Made once the main window stands and deleted when the loop has ended.
        const zorv::TrajectoryPens pens;
        result = application.exec();
    }
    return result;
}
