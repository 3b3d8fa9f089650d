#pragma once
// The dialog that drives a run of the model: one engine call per timer tick through the run
// controller, the step shown, every child window of the main window told to draw, and the
// run's end told when the dialog closes.

#include "app/CalcDialog.h"
#include "model/RunController.h"

#include <cstdint>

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

signals:
    // The question has been answered and the step that asked it has ended.
    void QuestionAnswered();

protected:
    // "Break": a pause; the dialog closes at once.
    void CancelCommand() override;
    void TimerFailed() override;

private:
    void AfterStep() override;
    bool AskContinue(const RunMessage& question) override;

    MainWindow& Main;
    RunController Controller;
    bool Asking = false;
    bool TimerLost = false;
};

} // namespace zorv
