// The main window's exploration windows: each is a new MDI child that opens with its settings
// dialog and computes in the background, over a copy of the model in force.

#include "app/CobwebWindow.h"
#include "app/CyclesWindow.h"
#include "app/MainWindow.h"
#include "app/OrbitDiagramWindow.h"
#include "app/PlaneWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace zorv {

void MainWindow::ShowOrbitDiagram() {
    if (Model == nullptr)
        return;
    auto* window = new OrbitDiagramWindow(*this);
    QMdiSubWindow* frame = AddMdiChild(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->resize(640, 480);
    frame->show();
    LastOrbitDiagram = window;
    window->ShowSettings();
}

void MainWindow::ShowCycles() {
    if (Model == nullptr)
        return;
    auto* window = new CyclesWindow(*this);
    QMdiSubWindow* frame = AddMdiChild(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->resize(640, 320);
    frame->show();
    LastCycles = window;
    window->ShowSettings();
}

void MainWindow::ShowParameterPlane() {
    if (Model == nullptr)
        return;
    auto* window = new PlaneWindow(*this);
    QMdiSubWindow* frame = AddMdiChild(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->resize(560, 480);
    frame->show();
    LastPlane = window;
    window->ShowSettings();
}

// The cobweb follows the run at once, with its settings dialog open to change them.
void MainWindow::ShowCobweb() {
    if (Model == nullptr)
        return;
    auto* window = new CobwebWindow(*this);
    QMdiSubWindow* frame = AddMdiChild(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->resize(400, 440);
    frame->show();
    LastCobweb = window;
    window->ShowSettings();
}

} // namespace zorv
