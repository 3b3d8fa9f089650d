#pragma once
// The modal dialogs of the plot windows, opened by the main window for its model.

namespace zorv {

class FormulaSystem;
class MainWindow;

// The graph parameters dialog; it makes the plot window itself when the user confirms.
void RunGraphParmsDlg(MainWindow& mainWindow, FormulaSystem& model);
// The colours dialog for the model's trajectory colours.
void RunColorDlg(MainWindow& mainWindow, FormulaSystem& model);

} // namespace zorv
