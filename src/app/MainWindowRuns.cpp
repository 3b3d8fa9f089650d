// The main window's commands that start, continue and break off runs.

#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/RunDialog.h"
#include "app/RunMessageBox.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"
#include "model/RunController.h"
#include "views/PlotWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTimer>

#include <algorithm>

namespace zorv {

namespace {

// The commands that close the run or replace the model, and the quit that closes both.
constexpr int RunClosingCommands[] = {CmLoadFormulas, CmLoadInitialValues, CmLoadBounds, CmRestart,
                                      CmExit};

} // namespace

void MainWindow::CloseRun() {
    if (!RunDialog)
        return;
    RunStatus = RunStatusValue::BrokenOff;
    RunDialog->CloseWindow();
    RunDialog = nullptr;
    RunStatus = RunStatusValue::None;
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

void MainWindow::StartRun() {
    const bool defined = InitialState != nullptr && InitialState->AllDefined();
    if (const auto refusal = CheckRunStart(Model.get(), defined)) {
        ShowRunMessage(this, *refusal);
        return;
    }
    if (!ValuesWindow)
        CreateValuesWindow();
    // The plots keep the state the run starts from for their CSV; no window is sent a message,
    // so what the children are told stays as it was.
    for (QMdiSubWindow* child : MdiClient()->subWindowList())
        if (auto* plot = qobject_cast<PlotWindow*>(child->widget()))
            plot->BeginRun();
    // Every run starts with no status of its own, so that closing it tells how this run ended
    // and never how an earlier one did.
    RunStatus = RunStatusValue::None;
    auto* dialog = new zorv::RunDialog(*this, *Model, RunStatus);
    RunDialog = dialog;
    connect(dialog, &RunDialog::QuestionAnswered, this, &MainWindow::CarryOutHeldCommands);
    dialog->ShowModeless();
}

bool MainWindow::HoldWhileAsking(int id) {
    if (!RunDialog || !RunDialog->QuestionOpen())
        return false;
    if (std::find(std::begin(RunClosingCommands), std::end(RunClosingCommands), id) ==
        std::end(RunClosingCommands))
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
