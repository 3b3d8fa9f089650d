#pragma once
// The graph parameters dialog: the variables of the two axes, chosen from the model's list
// headed by the step, and their ranges, proposed from the model's bounds. OK checks the
// choice, opens a plot window for it as a child of the dialog's parent and closes; Cancel does
// nothing. Modal:
//
//     GraphParmsDlg dialog(mainWindow, model);
//     dialog.Execute();

#include "platform/TemplateDialog.h"

#include <cstdint>

namespace zorv {

class FormulaSystem;
class PlotWindow;

extern const DialogTemplate GraphParmsDlgTemplate;

class GraphParmsDlg : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int IdVariables = 101;
    static constexpr int IdHorizontalName = 102;
    static constexpr int IdVerticalName = 103;
    static constexpr int IdChooseHorizontal = 104;
    static constexpr int IdChooseVertical = 105;
    static constexpr int IdHorizontalFrom = 106;
    static constexpr int IdVerticalFrom = 107;
    static constexpr int IdHorizontalTo = 108;
    static constexpr int IdVerticalTo = 109;

    GraphParmsDlg(QWidget* parent, FormulaSystem& model);

    // List indices chosen for the axes: 0 the step, i variable i, -1 none.
    int16_t XVar = -1;
    int16_t YVar = -1;

    // The plot window the dialog opened, once OK succeeded.
    PlotWindow* OpenedWindow() const { return Opened; }

protected:
    void SetupWindow() override;
    void HandleCommand(int id) override;
    void Ok() override;

private:
    struct Axis {
        int16_t& Var;
        int NameId;
        int FromId;
        int ToId;
    };
    void ChooseAxis(const Axis& axis);
    void Refuse(std::string_view message, int focusId);

    FormulaSystem& Model; // not owned
    PlotWindow* Opened = nullptr;
};

} // namespace zorv
