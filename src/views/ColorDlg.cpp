/*
 * Edits the two colour settings of the model as text. Setup shows the model's present values, and
 * OK converts both fields to Cp1251, has them checked together and writes them back only if the
 * check yields settings. Until then the model is untouched, so a refused entry leaves the dialog
 * open with the old settings in force.
 */
#include "views/ColorDlg.h"

#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"
#include "views/picture/PlotSettingsChecks.h"

#include <QLineEdit>

namespace zorv {

// The "1" in each edit field is only a placeholder that SetupWindow replaces.
const DialogTemplate ColorDlgTemplate{
    QStringLiteral("ColorDlg"),
    QStringLiteral("Setup colors"),
    {18, 18, 142, 57},
    false,
    {
        {NoId, ControlKind::Label, QStringLiteral("Number of colors:"), {3, 5, 76, 8}},
        {NoId, ControlKind::Label, QStringLiteral("Change after "), {3, 19, 46, 8}},
        {ColorDlg::IdColorCount,
         ControlKind::Edit,
         QStringLiteral("1"),
         {84, 3, 54, 12},
         ControlStyle::Bordered},
        {ColorDlg::IdStepInterval,
         ControlKind::Edit,
         QStringLiteral("1"),
         {54, 17, 54, 12},
         ControlStyle::Bordered},
        {IdOk, ControlKind::PushButton, QStringLiteral("OK"), {29, 40, 50, 14}},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Cancel"), {96, 40, 40, 14}},
        {NoId, ControlKind::Icon, QStringLiteral("ColorsIcon"), {9, 39, 0, 0}},
        {NoId, ControlKind::Label, QStringLiteral("steps"), {112, 19, 26, 8}},
    }};

ColorDlg::ColorDlg(QWidget* parent, FormulaSystem& model)
    : TemplateDialog(ColorDlgTemplate, parent), Model(model) {}

void ColorDlg::SetupWindow() {
    SetControlText(IdColorCount, QString::number(Model.ColorCount));
    SetControlText(IdStepInterval, QString::number(Model.ColorStepInterval));
}

// Both fields are checked before anything is stored; a refusal points at its field.
void ColorDlg::Ok() {
    const ColorCheck check = CheckColorSettings(UnicodeToCp1251(ControlText(IdColorCount)),
                                                UnicodeToCp1251(ControlText(IdStepInterval)));
    if (!check.Settings) {
        Dialogs().ShowMessage({this, Cp1251ToUnicode(check.Message), std::nullopt,
                               BoxIcon::Exclamation, BoxButtons::Ok});
        // The message box comes first and the focus moves after it, so the user returns to the
        // field that was refused.
        const int id = check.Focus == ColorField::Count ? IdColorCount : IdStepInterval;
        if (QLineEdit* edit = Edit(id))
            edit->setFocus();
        return;
    }
    // Both values come from the same successful check, so the model does not get one new value
    // beside an old one.
    Model.ColorCount = check.Settings->Count;
    Model.ColorStepInterval = check.Settings->Interval;
    EndDialog(IdOk);
}

} // namespace zorv
