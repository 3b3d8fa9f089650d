/*
 * Lets the user edit a step count: SetupWindow shows the number the caller passed in, and Ok
 * replaces Steps only once ReadStepCount, shared with the skip dialog, accepts the typed text. A
 * refused text brings a message and leaves the dialog open with Steps unchanged.
 */
#include "views/RunStepsDlg.h"

#include "platform/UserDialogs.h"
#include "views/SkipStepsDlg.h"

#include <QLineEdit>

namespace zorv {

namespace {

const DialogTemplate RunStepsTemplate{
    QStringLiteral("RunStepsDlg"),
    QStringLiteral("Run N steps"),
    {30, 30, 180, 50},
    true,
    {
        {NoId, ControlKind::Label, QStringLiteral("Steps to run, then pause:"), {6, 8, 112, 8}},
        {RunStepsDlg::IdSteps,
         ControlKind::Edit,
         QStringLiteral("1000"),
         {122, 6, 52, 12},
         ControlStyle::Bordered},
        {IdOk, ControlKind::DefaultPushButton, QStringLiteral("OK"), {40, 30, 40, 14}},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Cancel"), {100, 30, 40, 14}},
    },
};

} // namespace

RunStepsDlg::RunStepsDlg(QWidget* parent, int64_t steps)
    : TemplateDialog(RunStepsTemplate, parent), Steps(steps) {}

void RunStepsDlg::SetupWindow() {
    SetControlText(IdSteps, QString::number(Steps));
}

void RunStepsDlg::Ok() {
    // The least of 1 refuses "0" as well as "-5"; an empty field is refused too.
    const std::optional<int64_t> number = ReadStepCount(ControlText(IdSteps), 1);
    if (!number) {
        ShowMessageBox(this, RunStepsMessage, BoxIcon::Exclamation);
        if (QLineEdit* edit = Edit(IdSteps))
            edit->setFocus();
        return;
    }
    Steps = *number;
    EndDialog(IdOk);
}

} // namespace zorv
