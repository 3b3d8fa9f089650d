// The main window's commands that start, continue and break off runs.

#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/RunDialog.h"
#include "app/RunMessageBox.h"
#include "app/UserSettings.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"
#include "model/RunController.h"
#include "views/PlotWindow.h"
#include "views/RunStepsDlg.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTimer>

#include <QPushButton>

#include <algorithm>
#include <system_error>
#include <thread>

namespace zorv {

namespace {

// The commands that close the run or replace the model, and the quit that closes both.
constexpr int RunClosingCommands[] = {
    CmLoadFormulas, CmLoadInitialValues, CmLoadBounds, CmRestart,
    CmExit,         CmOpenModel,         CmReload,     CmOpenSession};

bool OpensRecentModel(int id) {
    return id >= CmFirstRecentModel && id < CmFirstRecentModel + RecentModelLimit;
}

} // namespace

void MainWindow::CloseRun() {
    if (!RunDialog)
        return;
    RunStatus = RunStatusValue::BrokenOff;
    RunDialog->CloseWindow();
    RunDialog = nullptr;
    RunStatus = RunStatusValue::None;
}

// A run closed so tells nothing of how it stood: the workbench's changes start it again at
// once, as often as a slider moves.
void MainWindow::CloseRunQuietly() {
    if (!RunDialog)
        return;
    RunStatus = RunStatusValue::None;
    RunDialog->CloseWindow();
    RunDialog = nullptr;
}

void MainWindow::Restart() {
    CloseRun();
    if (Model != nullptr && InitialState != nullptr) {
        Model->ResetToInitialState();
        BroadcastToChildren(UM_CLEAR);
    }
    StartRun();
}

// A dialog that is open, running or finished and not yet dismissed, keeps its run.
void MainWindow::Continue() {
    if (!RunDialog)
        StartRun();
}

void MainWindow::StartRun(std::optional<int64_t> steps) {
    const bool defined = InitialState != nullptr && InitialState->AllDefined();
    if (const auto refusal = CheckRunStart(Model.get(), defined)) {
        ShowRunMessage(this, *refusal);
        return;
    }
    if (!ValuesWindow)
        CreateValuesWindow();
    // The plots keep the state the run starts from for their CSV; no window is sent a message,
    // so what the children are told stays as it was.
    for (PlotWindow* plot : PlotWindows())
        plot->BeginRun();
    // Every run starts with no status of its own, so that closing it tells how this run ended
    // and never how an earlier one did.
    RunStatus = RunStatusValue::None;
    auto* dialog = new zorv::RunDialog(*this, *Model, RunStatus);
    dialog->Fast = Fast;
    dialog->FastCallsPerTick = FastCallsPerTick;
    dialog->StepsToRun = steps;
    RunDialog = dialog;
    connect(dialog, &RunDialog::QuestionAnswered, this, &MainWindow::CarryOutHeldCommands);
    dialog->ShowModeless();
}

// While a run is open, its own timer makes the calls: the step commands wait for it to end.
void MainWindow::RunSteps() {
    if (RunDialog)
        return;
    RunStepsDlg dialog(this, StepsToOffer);
    if (dialog.Execute() != IdOk)
        return;
    StepsToOffer = dialog.Steps;
    StartRun(dialog.Steps);
}

// One engine call with the run's tests, without the run dialog: the windows draw it, and
// only a run that ended by its tests tells why.
void MainWindow::OneCall() {
    if (RunDialog)
        return;
    const bool defined = InitialState != nullptr && InitialState->AllDefined();
    if (const auto refusal = CheckRunStart(Model.get(), defined)) {
        ShowRunMessage(this, *refusal);
        return;
    }
    if (!ValuesWindow)
        CreateValuesWindow();
    for (PlotWindow* plot : PlotWindows())
        plot->BeginRun();
    struct Hooks final : RunHooks {
        MainWindow& Main;
        explicit Hooks(MainWindow& main) : Main(main) {}
        void AfterStep() override { Main.BroadcastToChildren(UM_UPDATE); }
        bool AskContinue(const RunMessage& question) override {
            return ShowRunMessage(&Main, question, BoxButtons::YesNo) == BoxAnswer::Yes;
        }
    } hooks(*this);
    RunStatus = RunStatusValue::None;
    RunController controller(*Model, RunStatus);
    if (controller.Tick(hooks))
        if (const auto message = controller.ClosingMessage())
            ShowRunMessage(this, *message);
}

// Space: "Break" while a run goes on, otherwise "Continue from last break".
void MainWindow::PauseOrContinue() {
    if (RunDialog) {
        if (RunDialog->BreakButton()->isEnabled() && !RunDialog->QuestionOpen())
            RunDialog->Command(IdCancel);
        return;
    }
    Continue();
}

// The plots are looked up at the first call after a drawing, not after every call: no
// window can close before the collected states are drawn, as nothing but the calls happens
// in between (the question draws them before it is asked).
void MainWindow::CollectRunStates() {
    if (CollectingPlots.empty())
        CollectingPlots = PlotWindows();
    for (PlotWindow* plot : CollectingPlots)
        plot->CollectStates();
}

// Each picture is drawn on a thread of its own, the first on this one; pictures share
// nothing that drawing changes. Without threads they are drawn one after another.
void MainWindow::DrawCollectedStates() {
    CollectingPlots.clear();
    std::vector<PlotPicture*> pictures;
    for (PlotWindow* plot : PlotWindows()) {
        PlotPicture& picture = plot->DrawingPicture();
        picture.PrepareDrawing();
        pictures.push_back(&picture);
    }
    std::vector<std::thread> workers;
    std::size_t next = 1;
    try {
        for (; next < pictures.size(); ++next)
            workers.emplace_back([picture = pictures[next]] { picture->DrawCollected(); });
    } catch (const std::system_error&) {
    }
    for (std::size_t i = next; i < pictures.size(); ++i)
        pictures[i]->DrawCollected();
    if (!pictures.empty())
        pictures[0]->DrawCollected();
    for (std::thread& worker : workers)
        worker.join();
}

bool MainWindow::HoldWhileAsking(int id) {
    if (!RunDialog || !RunDialog->QuestionOpen())
        return false;
    if (std::find(std::begin(RunClosingCommands), std::end(RunClosingCommands), id) ==
            std::end(RunClosingCommands) &&
        !OpensRecentModel(id))
        return false;
    HeldCommands.push_back(id);
    return true;
}

void MainWindow::CarryOutHeldCommands() {
    const std::vector<int> held = std::move(HeldCommands);
    HeldCommands.clear();
    for (int id : held)
        HandleCommand(id);
}

} // namespace zorv
