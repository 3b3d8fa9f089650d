#include "app/RunDialog.h"

#include "app/MainWindow.h"
#include "app/RunMessageBox.h"
#include "views/PlotWindow.h"

#include <QElapsedTimer>

#include <algorithm>

namespace zorv {

RunDialog::RunDialog(MainWindow& mainWindow, FormulaSystem& model, int16_t& runStatus)
    : CalcDialog(&mainWindow), Model(model), RunStatus(runStatus), Main(mainWindow),
      Controller(model, runStatus) {
    Heading = "Calculations...";
}

bool RunDialog::DoStep() {
    if (!Fast)
        return Call();
    // A question ends the tick, so that the commands held while it was open are carried out.
    QElapsedTimer clock;
    clock.start();
    Asked = false;
    bool finished = false;
    int calls = 0;
    do {
        finished = Call();
        ++calls;
    } while (!finished && !Asked && (FastCallsPerTick <= 0 || calls < FastCallsPerTick) &&
             clock.elapsed() < FastTickMs);
    ShowCollected();
    return finished;
}

bool RunDialog::Call() {
    const bool finished = Controller.Tick(*this);
    if (TimerLost) {
        TimerLost = false;
        return true;
    }
    if (finished)
        return true;
    if (StepsToRun) {
        *StepsToRun -= std::max<int16_t>(Model.BufferCount, 1);
        if (*StepsToRun <= 0) {
            RunStatus = RunStatusValue::Paused; // as "Break" would
            return true;
        }
    }
    return false;
}

void RunDialog::AfterStep() {
    if (Fast) {
        Main.CollectRunStates();
        return;
    }
    SetProgressText(Controller.ProgressText());
    Main.BroadcastToChildren(UM_UPDATE);
}

void RunDialog::ShowCollected() {
    SetProgressText(Controller.ProgressText());
    Main.DrawCollectedStates();
    Main.BroadcastToChildren(UM_UPDATE, PlotWindow::UpdateOfCollected);
}

// The timer is held while the question is open, so that no tick starts a step inside this
// unfinished one; the box blocks the rest of the program for the same reason.
bool RunDialog::AskContinue(const RunMessage& question) {
    const bool timerWasRunning = TimerId != 0;
    if (timerWasRunning)
        StopStepTimer();
    if (Fast)
        ShowCollected(); // the question is asked over the state that raised it
    Asking = true;
    Asked = true;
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
