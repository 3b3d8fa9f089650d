// The main window's commands that open the modal dialogs and arrange the MDI children.

#include "app/MainWindow.h"
#include "app/ViewDialogs.h"
#include "views/AboutDlg.h"
#include "views/VersionString.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace zorv {

// No plot window is made while a run is open or without a model, and nothing is said.
void MainWindow::NewPlotWindow() {
    if (RunDialog || Model == nullptr)
        return;
    RunGraphParmsDlg(*this, *Model);
}

// Carried out during a run too: the run goes on behind the dialog.
void MainWindow::SetupColors() {
    if (Model != nullptr)
        RunColorDlg(*this, *Model);
}

void MainWindow::About() {
    AboutDlg dialog(this, VersionString());
    dialog.Execute();
}

void MainWindow::MinimizeAll() {
    for (QMdiSubWindow* frame : MdiClient()->subWindowList())
        frame->showMinimized();
}

} // namespace zorv
