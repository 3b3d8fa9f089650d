#include "app/CalcDialog.h"

#include "platform/CentredPlacement.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"

#include <QCloseEvent>
#include <QPushButton>

namespace zorv {

namespace {

// "CalcDlg": without a system menu, so without a close box.
const DialogTemplate CalcDlg{
    QStringLiteral("CalcDlg"),
    QStringLiteral("Calculations"),
    {18, 47, 142, 54},
    false,
    {
        {CalcDialog::ProgressId, ControlKind::CentredLabel, QStringLiteral("0"), {6, 21, 128, 14}},
        {IdOk,
         ControlKind::DefaultPushButton,
         QStringLiteral("OK"),
         {11, 40, 38, 10},
         ControlStyle::Disabled},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Break"), {84, 40, 42, 10}},
        {CalcDialog::HeadingId, ControlKind::CentredLabel, QString(), {6, 5, 128, 12}},
    },
};

const QString TimerFailedText = QStringLiteral("The timer of the calculations cannot be started");

} // namespace

CalcDialog::CalcDialog(QWidget* parent)
    : TemplateDialog(CalcDlg, parent), StepTimer([this] { TimerTick(); }) {}

void CalcDialog::SetProgressText(const std::string& text) {
    SetControlText(ProgressId, Cp1251ToUnicode(text));
}

void CalcDialog::SetupWindow() {
    if (!Heading.empty())
        SetControlText(HeadingId, Cp1251ToUnicode(Heading));
    if (DoStep()) {
        Finish();
        return;
    }
    if (StartTimerOrReport())
        TimerId = StepTimerId;
}

void CalcDialog::PlaceOverOwner() {
    CentreOverMainWindow(*this, parentWidget());
}

// Which timer sent the tick is not looked at.
void CalcDialog::TimerTick() {
    if (DoStep()) {
        StopStepTimer();
        Finish();
    }
}

void CalcDialog::Finish() {
    EnableControl(IdOk, true);
    EnableControl(IdCancel, false);
    TimerId = 0;
}

// Esc and the window manager's close give the cancel command too: while the work goes on it
// is "Break"; once the work has ended it is "OK", so that it cannot overwrite how the work
// ended.
void CalcDialog::HandleCommand(int id) {
    if (id == IdCancel) {
        if (BreakButton()->isEnabled())
            CancelCommand();
        else if (OkButton()->isEnabled())
            TemplateDialog::HandleCommand(IdOk);
        return;
    }
    TemplateDialog::HandleCommand(id);
}

// The dialog's own closing stops the timer before it ends the dialog, so a running timer means
// the close came from outside.
void CalcDialog::closeEvent(QCloseEvent* event) {
    if (!TimerRunning()) {
        TemplateDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Command(IdCancel);
}

void CalcDialog::CancelCommand() {
    if (TimerId != 0) {
        StopStepTimer();
        TimerId = 0;
    }
}

// TimerId is left as it was: the closing may still need to know that work was going on.
bool CalcDialog::CanClose() {
    if (TimerId != 0)
        StopStepTimer();
    return true;
}

bool CalcDialog::StartStepTimer() {
    return StepTimer.Start(StepTimerId, StepTimerInterval);
}

bool CalcDialog::StartTimerOrReport() {
    if (StartStepTimer())
        return true;
    ShowMessageBox(this, TimerFailedText, BoxIcon::Stop);
    TimerFailed();
    Finish();
    return false;
}

} // namespace zorv
