/*
 * Lets the user pick a variable and a range for each axis and opens a plot window from them. An
 * arrow button takes the selected list row as the axis variable and fills the axis name and range
 * fields with proposals, which may then be edited. OK reads the choice from XVar and YVar but the
 * ranges from the fields, and checks the variables before the ranges. A refusal shows a message
 * and keeps the dialog open; success creates the window, shows it and ends the dialog.
 */
#include "views/GraphParmsDlg.h"

#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"
#include "views/PlotWindow.h"
#include "views/picture/AxisProposal.h"
#include "views/picture/PlotSettingsChecks.h"

#include <QLineEdit>
#include <QListWidget>

namespace zorv {

namespace {

constexpr ControlStyle RangeEditStyle = ControlStyle::Bordered | ControlStyle::AutoHorizontalScroll;

} // namespace

const DialogTemplate GraphParmsDlgTemplate{
    QStringLiteral("GraphParmsDlg"),
    QStringLiteral("Select variables for axes"),
    {18, 18, 218, 80},
    true,
    {
        {GraphParmsDlg::IdVariables,
         ControlKind::ListBox,
         QString(),
         {6, 5, 49, 72},
         ControlStyle::Bordered | ControlStyle::VerticalScroll | ControlStyle::Notify},
        {GraphParmsDlg::IdChooseHorizontal,
         ControlKind::PushButton,
         QStringLiteral("->"),
         {60, 16, 14, 10}},
        {GraphParmsDlg::IdHorizontalFrom,
         ControlKind::Edit,
         QString(),
         {126, 15, 42, 12},
         RangeEditStyle},
        {GraphParmsDlg::IdHorizontalTo,
         ControlKind::Edit,
         QString(),
         {173, 15, 42, 12},
         RangeEditStyle},
        {GraphParmsDlg::IdChooseVertical,
         ControlKind::PushButton,
         QStringLiteral("->"),
         {60, 40, 14, 10}},
        {GraphParmsDlg::IdVerticalFrom,
         ControlKind::Edit,
         QString(),
         {126, 39, 42, 12},
         RangeEditStyle},
        {GraphParmsDlg::IdVerticalTo,
         ControlKind::Edit,
         QString(),
         {173, 39, 42, 12},
         RangeEditStyle},
        {IdOk, ControlKind::DefaultPushButton, QStringLiteral("OK"), {110, 63, 22, 14}},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Cancel"), {156, 63, 32, 14}},
        {NoId, ControlKind::Label, QStringLiteral("Horisontal:"), {80, 5, 40, 8}},
        {NoId, ControlKind::Label, QStringLiteral("From:"), {128, 5, 22, 8}},
        {NoId, ControlKind::Label, QStringLiteral("To:"), {173, 5, 16, 8}},
        {NoId, ControlKind::Label, QStringLiteral("Vertical:"), {80, 30, 40, 8}},
        {GraphParmsDlg::IdHorizontalName,
         ControlKind::CentredLabel,
         QStringLiteral("none"),
         {78, 15, 40, 12},
         ControlStyle::Bordered},
        {GraphParmsDlg::IdVerticalName,
         ControlKind::CentredLabel,
         QStringLiteral("none"),
         {78, 39, 40, 12},
         ControlStyle::Bordered},
        {NoId, ControlKind::Icon, QStringLiteral("GraphWin"), {91, 62, 0, 0}},
    }};

GraphParmsDlg::GraphParmsDlg(QWidget* parent, FormulaSystem& model)
    : TemplateDialog(GraphParmsDlgTemplate, parent), Model(model) {}

// The list is in index order, not sorted: row i is variable i, row 0 the step.
void GraphParmsDlg::SetupWindow() {
    // Row numbers are used as variable indices later, so sorting the list or inserting a row would
    // make the axes point at other variables.
    QListWidget* list = ListBox(IdVariables);
    list->setSortingEnabled(false);
    list->addItem(Cp1251ToUnicode(StepAxisName));
    // Starts at 1 because row 0 is already taken by the step. The second bound guards against a
    // count larger than the name list: VarCount 5 with 4 names adds only the variables 1 to 3.
    for (int i = 1; i <= Model.VarCount && static_cast<size_t>(i) < Model.VarNames.size(); ++i)
        list->addItem(Cp1251ToUnicode(Model.VarNames[i]));
    // Only the list gets a starting row; XVar and YVar stay as they were until an arrow button is
    // pressed.
    list->setCurrentRow(0);
}

void GraphParmsDlg::HandleCommand(int id) {
    if (id == IdChooseHorizontal)
        ChooseAxis({XVar, IdHorizontalName, IdHorizontalFrom, IdHorizontalTo});
    else if (id == IdChooseVertical)
        ChooseAxis({YVar, IdVerticalName, IdVerticalFrom, IdVerticalTo});
    else
        TemplateDialog::HandleCommand(id);
}

// What was typed for the axis gives way to the proposals for the new choice.
void GraphParmsDlg::ChooseAxis(const Axis& axis) {
    const QList<QListWidgetItem*> selected = ListBox(IdVariables)->selectedItems();
    // With no row selected the axis keeps its variable and whatever was typed for it.
    if (selected.isEmpty())
        return;
    axis.Var = static_cast<int16_t>(ListBox(IdVariables)->row(selected.front()));
    const AxisProposal proposal = ProposeAxis(Model, axis.Var);
    SetControlText(axis.FromId, QString());
    SetControlText(axis.ToId, QString());
    SetControlText(axis.NameId, Cp1251ToUnicode(proposal.Name));
    SetControlText(axis.FromId, Cp1251ToUnicode(proposal.From));
    SetControlText(axis.ToId, Cp1251ToUnicode(proposal.To));
    // A proposal is wider than its field: its start, the sign and the leading digits, shows.
    for (const int id : {axis.FromId, axis.ToId})
        if (QLineEdit* edit = Edit(id))
            edit->setCursorPosition(0);
}

void GraphParmsDlg::Refuse(std::string_view message, int focusId) {
    Dialogs().ShowMessage(
        {this, Cp1251ToUnicode(message), std::nullopt, BoxIcon::Exclamation, BoxButtons::Ok});
    // Focus moves only if the id belongs to an edit field, and only after the message has been
    // closed.
    if (QLineEdit* edit = Edit(focusId))
        edit->setFocus();
}

// The plot window is made and shown before the dialog goes.
void GraphParmsDlg::Ok() {
    if (const std::optional<std::string_view> refusal = CheckAxisChoice(XVar, YVar)) {
        // This refusal concerns the choice of variables and not a typed range, so it names no
        // field.
        Refuse(*refusal, NoId);
        return;
    }
    // The order here is both ends of the horizontal range, then both ends of the vertical one, and
    // the check below receives them in that order.
    const std::string texts[] = {UnicodeToCp1251(ControlText(IdHorizontalFrom)),
                                 UnicodeToCp1251(ControlText(IdHorizontalTo)),
                                 UnicodeToCp1251(ControlText(IdVerticalFrom)),
                                 UnicodeToCp1251(ControlText(IdVerticalTo))};
    const RangeCheck check = CheckPlotRanges({texts[0], texts[1], texts[2], texts[3]});
    if (!check.Ranges) {
        // Indexed by the value of the reported field, so the order must follow that enumeration:
        // both From fields, then both To fields. It differs from the order of the texts above;
        // value 1 means the vertical From, not the horizontal To.
        static constexpr int FieldIds[] = {IdHorizontalFrom, IdVerticalFrom, IdHorizontalTo,
                                           IdVerticalTo};
        Refuse(check.Message, check.Focus ? FieldIds[static_cast<int>(*check.Focus)] : NoId);
        return;
    }
    const PlotRanges& r = *check.Ranges;
    // The parent is the dialog's parent and not the dialog, so the plot window lives on when the
    // dialog is gone. Opened only points to it and does not own it.
    Opened = new PlotWindow(parentWidget(), Model, XVar, YVar, r.XFrom, r.XTo, r.YFrom, r.YTo);
    Opened->ShowAsMdiChild();
    EndDialog(IdOk);
}

} // namespace zorv
