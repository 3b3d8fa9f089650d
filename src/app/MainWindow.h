#pragma once
// The simulator's main window: the MDI frame that owns the model and its initial-state record,
// carries out the commands of the menu and the speed bar, keeps the values window pointed at
// the model and starts runs in the run dialog.

#include "app/FileChoice.h"
#include "app/ReportWindow.h"
#include "app/RunDialog.h"
#include "files/Diagnostics.h"
#include "files/InitialValuesReader.h"
#include "frame/FrameWindow.h"
#include "model/EngineOptions.h"
#include "views/VarValsWindow.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class ConstantsWindow;
class FormulaSystem;
class InitialState;
class ModelWindow;
class OrbitDiagramWindow;
class CyclesWindow;
class CobwebWindow;
class PlaneWindow;
class PlotWindow;

class MainWindow : public FrameWindow {
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("New Zorv");

    // Every model the window reads runs the engine the options ask for, in the precision of
    // the Setup menu's "Double precision" (the options' own Real is not used).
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

    // The files the model in force was read from, in the order they were read, and the values
    // lines set since (the constants window's); a reload reads them all again.
    struct ModelSources {
        QString Formulas;
        QStringList Values;
        QStringList Bounds;
        std::vector<std::string> Settings;
    };
    const ModelSources& Sources() const { return InForce; }
    // The findings of the last formulas read (the model window marks them).
    const std::vector<Finding>& FormulaFindings() const { return LastFormulaFindings; }

    // Loads a model without a dialog: the formulas, then the values and bounds files given,
    // or where none is given those of the same name beside the formulas when they exist.
    // The run, the plots and the model in force go first, as with "1. Load formulas".
    void OpenModelFiles(const QString& formulas, const QString& values = {},
                        const QString& bounds = {});
    // Reads the formulas again (from text when given, the model window's, else from their
    // file), then the values files, values lines and bounds files in force; the plot windows
    // whose variables still exist keep their settings and the others close, and the run
    // starts again from the initial state. A text that does not read changes nothing.
    bool ReloadModel(const std::string* text = nullptr);
    // "NAME=VALUE" through the initial values reader, as one more values line, then the run
    // starts again from the initial state with the plots cleared.
    ValuesLine SetValueLine(const std::string& line);
    // The plot windows, in the frame's order.
    std::vector<PlotWindow*> PlotWindows() const;
    QPointer<ModelWindow> ModelEditor;       // not owned: an MDI child
    QPointer<ConstantsWindow> ConstantsList; // not owned: an MDI child
    // The exploration windows (MainWindowExplore.cpp), each opened with its settings dialog;
    // MDI children, not owned: the last one opened of each kind.
    QPointer<OrbitDiagramWindow> LastOrbitDiagram;
    QPointer<CyclesWindow> LastCycles;
    QPointer<CobwebWindow> LastCobweb;
    QPointer<PlaneWindow> LastPlane;

    // Sessions (MainWindowSession.cpp): false, after a message box, when the file cannot be
    // written or read.
    bool SaveSessionFile(const QString& name);
    bool OpenSessionFile(const QString& name);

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
    // "Double precision": the precision of every model read from now on (the loaded one keeps
    // its own until formulas are read again); off by default, remembered in the settings.
    Precision NextPrecision() const { return NextReal; }
    void SetNextPrecision(Precision precision);
    // The loaded model's precision; without a model, the next one's. The about box and the
    // banner of the status line name it.
    Precision PrecisionInForce() const;
    // The steps "Run N steps…" offers, the last number confirmed.
    int64_t StepsToOffer = 1000;

protected:
    void SetupSpeedBar() override;
    // The values window for the current model, not yet shown.
    virtual VarValsWindow* MakeValuesWindow();
    // A model file the user chose, open for reading; nothing, with the system's reason, when
    // it cannot be opened.
    virtual std::unique_ptr<std::istream> OpenModelFile(const QString& name, QString& reason);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BindNamedKeys();
    void Warn(const QString& text);

    // Loading the three files (MainWindowLoads.cpp).
    void LoadFormulas();
    void ReadFormulas(const QString& name, const std::string* text = nullptr);
    void RefuseFormulaFile(const QString& text);
    void LoadInitialValues();
    void ReadInitialValuesFile(const QString& name);
    void LoadBounds();
    void ReadBoundsFile(const QString& name);
    void DiscardModel();
    void ShowValuesWindow();
    void CreateValuesWindow();
    // The model window (after formulas were read) and the constants window show the model
    // in force.
    void ShowWorkbench(bool formulas);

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
    void CloseRunQuietly();
    void Restart();
    void Continue();
    // A run from the current state; with steps, it pauses after that many.
    void StartRun(std::optional<int64_t> steps = std::nullopt);
    void SetFastRuns(bool fast);
    void RunSteps();
    void OneCall();
    void PauseOrContinue();
    // A command that would close the run or replace the model waits while the run asks its
    // question, and is carried out once the step that asked it has ended.
    bool HoldWhileAsking(int id);
    void CarryOutHeldCommands();

    // The workbench's commands (MainWindowModel.cpp, MainWindowSession.cpp).
    void OpenModel();
    void OpenRecentModel(int index);
    void FillRecentModels();
    void ShowModelWindow();
    void ShowConstantsWindow();
    void ShowOrbitDiagram();
    void ShowCycles();
    void ShowCobweb();
    void ShowParameterPlane();
    void SaveSession();
    void OpenSession();
    void OpenDroppedFiles(const QStringList& files);
    // True when the model window has no unsaved edits or the user agrees to lose them.
    bool MayDiscardEdits();

    // The other commands (MainWindowCommands.cpp).
    void NewPlotWindow();
    void SetupColors();
    void About();
    void MinimizeAll();
    // What every formula reading gets: the engine options with the next precision.
    EngineOptions LoadOptions() const;
    // The banner names the precision in force whenever it may have changed.
    void ShowPrecisionInForce();

    std::vector<int> HeldCommands;
    ModelSources InForce;
    std::vector<Finding> LastFormulaFindings;
    bool Reloading = false; // the files read again are already among those in force
    const EngineOptions Engine;
    Precision NextReal = Precision::Single;
    bool Fast = false;
    std::vector<PlotWindow*> CollectingPlots; // of a fast tick, until its states are drawn
};

} // namespace zorv
