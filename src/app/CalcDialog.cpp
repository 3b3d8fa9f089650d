#include "app/CalcDialog.h"

#include "platform/Cp1251.h"
#include "platform/DialogTemplate.h"
#include "platform/UserDialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace zorv {

namespace {

// "CalcDlg": a pop-up with caption bar and no system menu, so without a close box.
const DialogTemplate CalcDlg{
    "CalcDlg",
    "Calculations",
    18,
    47,
    142,
    54,
    {
        {CalcDialog::ProgressId, ControlKind::CentredText, "0", 6, 21, 128, 14},
        {1, ControlKind::DefaultPushButton, "OK", 11, 40, 38, 10, true},
        {2, ControlKind::PushButton, "Break", 84, 40, 42, 10},
        {CalcDialog::HeadingId, ControlKind::CentredText, "", 6, 5, 128, 12},
    },
};

const QString TimerFailedText = QStringLiteral("The timer of the calculations cannot be started");

} // namespace

CalcDialog::CalcDialog(QWidget* parent) : QDialog(parent) {
    BuildDialog(*this, CalcDlg);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    Progress = findChild<QLabel*>(ControlName(ProgressId));
    HeadingLabel = findChild<QLabel*>(ControlName(HeadingId));
    Ok = findChild<QPushButton*>(ControlName(1));
    Break = findChild<QPushButton*>(ControlName(2));
    connect(Ok, &QPushButton::clicked, this, [this] { close(); });
    connect(Break, &QPushButton::clicked, this, [this] { CancelCommand(); });
    StepTimer.setTimerType(Qt::PreciseTimer);
    StepTimer.setInterval(StepTimerInterval);
    connect(&StepTimer, &QTimer::timeout, this, &CalcDialog::TimerTick);
}

void CalcDialog::SetProgressText(const std::string& text) {
    Progress->setText(Cp1251ToUnicode(text));
}

QString CalcDialog::ProgressText() const {
    return Progress->text();
}
QString CalcDialog::HeadingText() const {
    return HeadingLabel->text();
}

void CalcDialog::SetUp() {
    if (!Heading.empty())
        HeadingLabel->setText(Cp1251ToUnicode(Heading));
    if (DoStep()) {
        Finish();
        return;
    }
    if (StartTimerOrReport())
        TimerId = StepTimerId;
}

void CalcDialog::TimerTick() {
    if (DoStep()) {
        StopStepTimer();
        Finish();
    }
}

void CalcDialog::Finish() {
    Ok->setEnabled(true);
    Break->setEnabled(false);
    TimerId = 0;
}

void CalcDialog::CancelCommand() {
    if (TimerId != 0) {
        StopStepTimer();
        TimerId = 0;
    }
}

bool CalcDialog::CanClose() {
    if (TimerId != 0)
        StopStepTimer();
    return true;
}

bool CalcDialog::StartStepTimer() {
    StepTimer.start();
    return StepTimer.timerId() > 0;
}

void CalcDialog::StopStepTimer() {
    StepTimer.stop();
}

bool CalcDialog::StartTimerOrReport() {
    if (StartStepTimer())
        return true;
    Dialogs().ShowMessage({this, TimerFailedText, std::nullopt, BoxIcon::Stop, BoxButtons::Ok});
    TimerFailed();
    Finish();
    return false;
}

bool CalcDialog::event(QEvent* event) {
    if (DispatchMessageEvent(event))
        return true;
    return QDialog::event(event);
}

void CalcDialog::closeEvent(QCloseEvent* event) {
    AskBeforeClose(event);
}

// Esc is the cancel command; it pauses only while there is work to pause, so that it cannot
// overwrite how a finished run ended.
void CalcDialog::reject() {
    if (Break->isEnabled())
        CancelCommand();
}

} // namespace zorv
