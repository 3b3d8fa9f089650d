// The main window's commands that open the modal dialogs and arrange the MDI children.

#include "app/MainWindow.h"
#include "model/EngineSelection.h"
#include "views/AboutDlg.h"
#include "views/ColorDlg.h"
#include "views/GraphParmsDlg.h"
#include "views/VersionString.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace zorv {

// No plot window is made while a run is open or without a model, and nothing is said. The
// dialog makes the plot window itself when the user confirms.
void MainWindow::NewPlotWindow() {
    if (RunDialog || Model == nullptr)
        return;
    GraphParmsDlg dialog(this, *Model);
    dialog.Execute();
}

// Carried out during a run too: the run goes on behind the dialog.
void MainWindow::SetupColors() {
    if (Model == nullptr)
        return;
    ColorDlg dialog(this, *Model);
    dialog.Execute();
}

void MainWindow::About() {
    const EngineKind engine =
        Model ? Model->ActiveEngine() : EngineThatRuns(EngineAskedFor(Engine));
    AboutDlg dialog(this, VersionString(), engine, PrecisionInForce());
    dialog.Execute();
}

void MainWindow::MinimizeAll() {
    for (QMdiSubWindow* frame : MdiClient()->subWindowList())
        frame->showMinimized();
}

} // namespace zorv
