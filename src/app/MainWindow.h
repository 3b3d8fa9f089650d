#pragma once
// The simulator's main window: the MDI frame that owns the model and its initial-state record,
// carries out the commands of the menu and the speed bar, keeps the values window pointed at
// the model and starts runs in the run dialog.

#include "app/FileChoice.h"
#include "app/ReportWindow.h"
#include "app/RunDialog.h"
#include "files/Diagnostics.h"
#include "frame/FrameWindow.h"
#include "model/EngineOptions.h"
#include "views/VarValsWindow.h"

#include <QPointer>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class FormulaSystem;
class InitialState;
class PlotWindow;

class MainWindow : public FrameWindow {
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("New Zorv");

    // Every model the window reads runs the engine the options ask for.
    explicit MainWindow(const EngineOptions& engine = {});
    ~MainWindow() override;

    // Every command of the menu and the speed bar arrives here; the frame does the help,
    // window and exit commands.
    void HandleCommand(int id) override;
    std::string GetCommandHint(int id, int size) override;
    std::string GetBannerText() override;

    std::unique_ptr<FormulaSystem> Model;
    std::unique_ptr<zorv::InitialState> InitialState;
    int16_t RunStatus = 0;
    QPointer<zorv::RunDialog> RunDialog;  // not owned: it goes when it closes
    QPointer<VarValsWindow> ValuesWindow; // not owned: an MDI child
    // The report windows (MainWindowReports.cpp); MDI children, not owned.
    QPointer<ReportWindow> ParseLogWindow;
    QPointer<ReportWindow> MissingValuesWindow;
    QPointer<ReportWindow> FindingsWindow; // of the last values or bounds file

    bool HandleMessage(int message, quintptr wParam, qintptr lParam, qintptr& result) override;
    bool CanClose() override;

    // "Fast": runs make as many engine calls per tick as fit in the run dialog's FastTickMs;
    // off by default, remembered in the settings.
    bool FastRuns() const { return Fast; }
    // What a fast run asks of the plot windows (MainWindowRuns.cpp): after every engine call
    // they collect its states; at the end of a tick they draw them, side by side.
    void CollectRunStates();
    void DrawCollectedStates();
    // Handed to every run dialog: at most this many engine calls in a fast tick (0: as many as
    // fit in its time), so that a test knows where each tick ends.
    int FastCallsPerTick = 0;
    // The steps "Run N steps…" offers, the last number confirmed.
    int64_t StepsToOffer = 1000;

protected:
    void SetupSpeedBar() override;
    // The values window for the current model, not yet shown.
    virtual VarValsWindow* MakeValuesWindow();
    // A model file the user chose, open for reading; nothing, with the system's reason, when
    // it cannot be opened.
    virtual std::unique_ptr<std::istream> OpenModelFile(const QString& name, QString& reason);

private:
    void BindNamedKeys();
    void Warn(const QString& text);

    // Loading the three files (MainWindowLoads.cpp).
    void LoadFormulas();
    void ReadFormulas(const QString& name);
    void RefuseFormulaFile(const QString& text);
    void LoadInitialValues();
    void ReadInitialValuesFile(const QString& name);
    void LoadBounds();
    void ReadBoundsFile(const QString& name);
    void DiscardModel();
    void ShowValuesWindow();
    void CreateValuesWindow();

    // Reports (MainWindowReports.cpp).
    void ShowParseLog(const std::vector<Finding>& findings);
    void ShowMissingValues();
    // The lines of a values or bounds file that were refused or ignored, and the characters
    // pasted as UTF-8; none closes the window.
    void ShowFindings(const QString& file, Diagnostics& findings);
    void ShowReport(QPointer<ReportWindow>& window, const QString& title,
                    std::vector<ReportLine> lines);
    void CloseReport(QPointer<ReportWindow>& window);

    // Runs (MainWindowRuns.cpp).
    void CloseRun();
    void Restart();
    void Continue();
    // A run from the current state; with steps, it pauses after that many.
    void StartRun(std::optional<int64_t> steps = std::nullopt);
    void SetFastRuns(bool fast);
    void RunSteps();
    void OneCall();
    void PauseOrContinue();
    std::vector<PlotWindow*> PlotWindows() const;
    // A command that would close the run or replace the model waits while the run asks its
    // question, and is carried out once the step that asked it has ended.
    bool HoldWhileAsking(int id);
    void CarryOutHeldCommands();

    // The other commands (MainWindowCommands.cpp).
    void NewPlotWindow();
    void SetupColors();
    void About();
    void MinimizeAll();

    std::vector<int> HeldCommands;
    const EngineOptions Engine;
    bool Fast = false;
    std::vector<PlotWindow*> CollectingPlots; // of a fast tick, until its states are drawn
};

} // namespace zorv
