#include "app/RunDialog.h"

#include "app/MainWindow.h"
#include "app/RunMessageBox.h"

namespace zorv {

RunDialog::RunDialog(MainWindow& mainWindow, FormulaSystem& model, int16_t& runStatus)
    : CalcDialog(&mainWindow), Model(model), RunStatus(runStatus), Main(mainWindow),
      Controller(model, runStatus) {
    Heading = "Calculations...";
}

bool RunDialog::DoStep() {
    const bool finished = Controller.Tick(*this);
    if (TimerLost) {
        TimerLost = false;
        return true;
    }
    return finished;
}

void RunDialog::AfterStep() {
    SetProgressText(Controller.ProgressText());
    Main.BroadcastToChildren(UM_UPDATE);
}

// The timer is held while the question is open, so that no tick starts a step inside this
// unfinished one; the box blocks the rest of the program for the same reason.
bool RunDialog::AskContinue(const RunMessage& question) {
    const bool timerWasRunning = TimerId != 0;
    if (timerWasRunning)
        StopStepTimer();
    Asking = true;
    const BoxAnswer answer = ShowRunMessage(this, question, BoxButtons::YesNo);
    Asking = false;
    QMetaObject::invokeMethod(this, &RunDialog::QuestionAnswered, Qt::QueuedConnection);
    if (answer != BoxAnswer::Yes) {
        TimerId = 0;
        return false;
    }
    if (timerWasRunning && !StartTimerOrReport())
        TimerLost = true;
    return true;
}

void RunDialog::TimerFailed() {
    RunStatus = RunStatusValue::Paused;
}

void RunDialog::CancelCommand() {
    RunStatus = RunStatusValue::Paused;
    CalcDialog::CancelCommand();
    CloseWindow();
}

// The timer stops before the closing message: a tick inside the message's own event loop
// would step the model of a run that is closing.
bool RunDialog::CanClose() {
    CalcDialog::CanClose();
    SendMessage(&Main, UM_RUNCLOSED);
    if (const auto message = Controller.ClosingMessage())
        ShowRunMessage(this, *message);
    return true;
}

} // namespace zorv
