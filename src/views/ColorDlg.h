#pragma once
// The colours dialog: how many trajectory colours the plot windows cycle through and after how
// many steps the colour changes. OK stores both in the model when both are valid; Cancel
// changes nothing. Modal:
//
//     ColorDlg dialog(mainWindow, model);
//     dialog.Execute();

#include "platform/TemplateDialog.h"

namespace zorv {

class FormulaSystem;

extern const DialogTemplate ColorDlgTemplate;

class ColorDlg : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int IdColorCount = 101;
    static constexpr int IdStepInterval = 102;

    ColorDlg(QWidget* parent, FormulaSystem& model);

protected:
    void SetupWindow() override;
    void Ok() override;

private:
    FormulaSystem& Model; // not owned
};

} // namespace zorv
