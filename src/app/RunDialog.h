#pragma once
// The dialog that drives a run of the model: one engine call per timer tick through the run
// controller, the step shown, every child window of the main window told to draw, and the
// run's end told when the dialog closes. A fast run makes as many engine calls per tick as
// fit in FastTickMs; the plots collect every call's states and everything is drawn once, at
// the end of the tick. A run can be told to pause after a number of steps.

#include "app/CalcDialog.h"
#include "model/RunController.h"

#include <cstdint>
#include <optional>

namespace zorv {

class FormulaSystem;
class MainWindow;

class RunDialog final : public CalcDialog, private RunHooks {
    Q_OBJECT

public:
    // The main window makes it for every run; the set-up (and with it the first engine call)
    // follows in SetUp.
    RunDialog(MainWindow& mainWindow, FormulaSystem& model, int16_t& runStatus);

    bool DoStep() override;
    // Tells the main window, then how the run ended.
    bool CanClose() override;

    // The undefined-variable question is open: the step that asked it has not ended.
    bool QuestionOpen() const { return Asking; }

    FormulaSystem& Model;
    int16_t& RunStatus;

    static constexpr int FastTickMs = 15;
    bool Fast = false;
    // At most this many engine calls in a fast tick (0: as many as fit in FastTickMs), so
    // that a test knows where a tick ends.
    int FastCallsPerTick = 0;
    // The run pauses after the engine call that makes up this many steps; none: it runs on.
    std::optional<int64_t> StepsToRun;

signals:
    // The question has been answered and the step that asked it has ended.
    void QuestionAnswered();

protected:
    // "Break": a pause; the dialog closes at once.
    void CancelCommand() override;
    void TimerFailed() override;

private:
    // One engine call and its tests; true when the run has ended.
    bool Call();
    // The end of a fast tick: the step shown, the collected states drawn and shown.
    void ShowCollected();
    void AfterStep() override;
    bool AskContinue(const RunMessage& question) override;

    MainWindow& Main;
    RunController Controller;
    bool Asking = false;
    bool Asked = false; // in this tick
    bool TimerLost = false;
};

} // namespace zorv
