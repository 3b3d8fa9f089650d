/*
 * Opens the plot windows' dialogs as local objects owned by the main window; each is destroyed
 * once its Execute returns.
 */
#include "app/ViewDialogs.h"

#include "app/MainWindow.h"
#include "views/ColorDlg.h"
#include "views/GraphParmsDlg.h"

namespace zorv {

void RunGraphParmsDlg(MainWindow& mainWindow, FormulaSystem& model) {
    GraphParmsDlg dialog(&mainWindow, model);
    dialog.Execute();
}

void RunColorDlg(MainWindow& mainWindow, FormulaSystem& model) {
    ColorDlg dialog(&mainWindow, model);
    dialog.Execute();
}

} // namespace zorv
