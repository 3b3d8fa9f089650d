#include "app/ViewDialogs.h"

namespace zorv {

// TEMPORARY: the dialogs come with the plot windows.
void RunGraphParmsDlg(MainWindow&, FormulaSystem&) {}
void RunColorDlg(MainWindow&, FormulaSystem&) {}

} // namespace zorv
