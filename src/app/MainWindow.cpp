/*
 * Sets up the main window and routes its commands. Menu items, speed buttons and the keys bound
 * here share one set of ids, which HandleCommand either holds back while a run asks its question,
 * carries out through a method of the window, or passes on to the frame. Two choices, fast runs
 * and the precision of the next model, are read from the stored settings at the start and written
 * back at each change. Run dialog and child windows are held by pointers that do not own them, so
 * the destructor deletes them while the model still exists.
 */
#include "app/MainWindow.h"

#include "app/CommandHints.h"
#include "app/CommandIds.h"
#include "app/MainMenu.h"
#include "app/ModelWindow.h"
#include "app/RunDialog.h"
#include "app/UserSettings.h"
#include "files/InitialState.h"
#include "frame/FrameHints.h"
#include "frame/SpeedBar.h"
#include "frame/StatusLine.h"
#include "model/FormulaSystem.h"
#include "model/Precision.h"
#include "platform/AppSettings.h"
#include "platform/Resources.h"
#include "platform/UserDialogs.h"
#include "views/VarValsWindow.h"
#include "views/VersionString.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>

namespace zorv {

namespace {

struct SpeedButtonEntry {
    // The same command ids as the menu's.
    int Id; // 0: a gap
    const char* Bitmap;
    const char* Hint;
};

constexpr SpeedButtonEntry SpeedButtons[] = {
    {CmHelpContents, "BtnHelp", "Help"},
    {0, nullptr, nullptr},
    {CmLoadFormulas, "Btn1", "Load formulas"},
    {CmLoadInitialValues, "Btn2", "Load initial values"},
    {CmLoadBounds, "Btn3", "Load bounds"},
    {0, nullptr, nullptr},
    {CmNewPlotWindow, "BtnGraph", "Create window with graphics"},
    {CmColors, "BtnColors", "Setup colors for graphics"},
    {CmRestart, "BtnRun", "Run calculations"},
    {CmContinue, "BtnRunAgain", "Continue calculations"},
    {0, nullptr, nullptr},
    {CmPreviousWindow, "BtnPrev", "Previous window"},
    {CmNextWindow, "BtnNext", "Next window"},
    {CmMinimizeAll, "BtnMini", "Minimize all windows"},
    {CmCloseChildren, "BtnClose", "Close all windows"},
    {0, nullptr, nullptr},
    {CmExit, "BtnQuit", "Quit"},
};

const QString FastSettingKey = QStringLiteral("run/fast");
// "single" or "double"; anything else reads as single.
const QString PrecisionSettingKey = QStringLiteral("setup/precision");

Precision RememberedPrecision() {
    const QString name = AppSettings().value(PrecisionSettingKey).toString();
    return ParsePrecision(name.toStdString()).value_or(Precision::Single);
}

} // namespace

// Engine keeps the options as given; the precision to load with lives apart in NextReal, and
// LoadOptions puts the two together.
MainWindow::MainWindow(const EngineOptions& engine)
    : FrameWindow(Caption, MainMenu()), Engine(engine), NextReal(RememberedPrecision()) {
    // Before the status line takes its banner.
    SetVersionString(MakeVersionString(MajorVersion, MinorVersion));
    setObjectName(QStringLiteral("ZorvMainWindow"));
    setWindowIcon(LoadIconResource(QStringLiteral("AMainWinIco")));
    BindNamedKeys();
    CreateChildWindows();
    setAcceptDrops(true);
    FillRecentModels();
    // The connection is made only if the item has a submenu by now, so the list is filled once
    // before it; after that it is filled anew each time the submenu opens.
    if (QAction* recent = MenuAction(CmRecentModels); recent != nullptr && recent->menu())
        connect(recent->menu(), &QMenu::aboutToShow, this, &MainWindow::FillRecentModels);
    Fast = AppSettings().value(FastSettingKey, false).toBool();
    CheckMenuItem(CmFast, Fast);
    CheckMenuItem(CmDoublePrecision, NextReal == Precision::Double);
}

// The windows that refer to the model go before it does.
MainWindow::~MainWindow() {
    // Members are destroyed before the base class deletes its child widgets, so without these
    // deletions the windows would outlive Model. Deleting a null run dialog does nothing, and
    // subWindowList returns a list of its own, which the loop can walk while the children go.
    delete RunDialog.data();
    for (QMdiSubWindow* child : MdiClient()->subWindowList())
        delete child;
}

// F7 and F8 do what the menu says they do. Esc is not bound to "&Quit": a stray Esc, meant
// for a run dialog that does not have the focus or for a dialog already gone, would end the
// program and lose the run. Ctrl+R and Space are the menu items' own keys, which the menu
// shows beside them.
void MainWindow::BindNamedKeys() {
    for (const auto& [key, id] :
         {std::pair{Qt::Key_F7, CmNextWindow}, {Qt::Key_F8, CmPreviousWindow}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Goes through HandleCommand, so a key is subject to the same holding as a menu item.
        connect(shortcut, &QShortcut::activated, this, [this, id] { HandleCommand(id); });
    }
    // The workbench's and the run's keys go with their items, which carry them out through
    // the menu.
    for (const auto& [key, id] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_O), CmOpenModel},
                                  {QKeySequence(Qt::Key_F5), CmReload},
                                  {QKeySequence(Qt::CTRL | Qt::Key_R), CmRestart},
                                  {QKeySequence(Qt::Key_Space), CmPauseOrContinue}})
        if (QAction* item = MenuAction(id))
            item->setShortcut(key);
}

void MainWindow::SetupSpeedBar() {
    zorv::SpeedBar* bar = MakeSpeedBar();
    for (const SpeedButtonEntry& button : SpeedButtons) {
        if (button.Id == 0)
            bar->AddGap();
        else
            bar->AddButton(button.Id, QString::fromLatin1(button.Bitmap), button.Hint);
    }
}

void MainWindow::Warn(const QString& text) {
    ShowMessageBox(this, text, BoxIcon::Exclamation);
}

void MainWindow::HandleCommand(int id) {
    // Comes before the switch, so that a held command has no effect yet.
    if (HoldWhileAsking(id))
        return;
    switch (id) {
    case CmLoadFormulas:
        LoadFormulas();
        break;
    case CmLoadInitialValues:
        LoadInitialValues();
        break;
    case CmLoadBounds:
        LoadBounds();
        break;
    case CmNewPlotWindow:
        NewPlotWindow();
        break;
    case CmColors:
        SetupColors();
        break;
    case CmRestart:
        Restart();
        break;
    case CmContinue:
        Continue();
        break;
    case CmFast:
        SetFastRuns(!Fast);
        break;
    case CmDoublePrecision:
        SetNextPrecision(NextReal == Precision::Double ? Precision::Single : Precision::Double);
        break;
    case CmRunSteps:
        RunSteps();
        break;
    case CmOneCall:
        OneCall();
        break;
    case CmPauseOrContinue:
        PauseOrContinue();
        break;
    case CmAbout:
        About();
        break;
    case CmMinimizeAll:
        MinimizeAll();
        break;
    case CmModelWindow:
        ShowModelWindow();
        break;
    case CmConstantsWindow:
        ShowConstantsWindow();
        break;
    case CmOrbitDiagram:
        ShowOrbitDiagram();
        break;
    case CmCycles:
        ShowCycles();
        break;
    case CmCobweb:
        ShowCobweb();
        break;
    case CmParameterPlane:
        ShowParameterPlane();
        break;
    case CmOpenModel:
        OpenModel();
        break;
    case CmReload:
        // With unsaved edits, F5 applies the model window's text; otherwise the formulas are read
        // again from their file.
        if (ModelEditor && ModelEditor->IsModified())
            ModelEditor->Apply();
        else
            ReloadModel();
        break;
    case CmSaveSession:
        SaveSession();
        break;
    case CmOpenSession:
        OpenSession();
        break;
    default:
        // The recent models take a block of RecentModelLimit ids: CmFirstRecentModel + 2 opens the
        // entry with index 2, and the id just past the block goes to the frame.
        if (id >= CmFirstRecentModel && id < CmFirstRecentModel + RecentModelLimit) {
            OpenRecentModel(id - CmFirstRecentModel);
            break;
        }
        FrameWindow::HandleCommand(id);
        break;
    }
}

// A QPointer clears itself only when its object is destroyed; these messages drop the pointer as
// soon as the window reports that it closed. False leaves the message unhandled here.
bool MainWindow::HandleMessage(int message, quintptr, qintptr, qintptr&) {
    switch (message) {
    case UM_RUNCLOSED:
        RunDialog = nullptr;
        return true;
    case UM_VALUESCLOSED:
        ValuesWindow = nullptr;
        return true;
    default:
        return false;
    }
}

std::string MainWindow::GetCommandHint(int id, int size) {
    // The frame's hint wins; the table of this program is asked only when the frame has none.
    std::string hint = FrameWindow::GetCommandHint(id, size);
    if (!hint.empty())
        return hint;
    return CutToSize(MainCommandHint(id), size);
}

std::string MainWindow::GetBannerText() {
    std::string banner = "Zorv MS Windows version " + VersionString();
    if (PrecisionInForce() == Precision::Double)
        banner += ", double precision";
    return banner;
}

void MainWindow::SetNextPrecision(Precision precision) {
    NextReal = precision;
    CheckMenuItem(CmDoublePrecision, precision == Precision::Double);
    // The view's length is passed along because a string_view need not end in a null character.
    const std::string_view name = PrecisionName(precision);
    AppSettings().setValue(PrecisionSettingKey,
                           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    ShowPrecisionInForce();
}

// With a single-precision model loaded, choosing double changes NextReal at once, but this still
// answers single until formulas are read again.
Precision MainWindow::PrecisionInForce() const {
    return Model ? Model->Real : NextReal;
}

EngineOptions MainWindow::LoadOptions() const {
    EngineOptions options = Engine;
    options.Real = NextReal;
    return options;
}

void MainWindow::ShowPrecisionInForce() {
    // Does nothing while there is no status line.
    if (StatusLine != nullptr)
        StatusLine->SetBanner(GetBannerText());
}

void MainWindow::SetFastRuns(bool fast) {
    Fast = fast;
    CheckMenuItem(CmFast, fast);
    AppSettings().setValue(FastSettingKey, fast);
    // An open run dialog has its own flag, so the change reaches the present run as well as later
    // ones.
    if (RunDialog)
        RunDialog->Fast = fast;
}

// The program does not end under an unanswered question: the quit waits for the answer.
bool MainWindow::CanClose() {
    if (HoldWhileAsking(CmExit))
        return false;
    // Asked before the edits are forgotten: a refusal here keeps both the window and the edits.
    if (!MayDiscardEdits())
        return false;
    // Asked once: the model window that closes with the frame does not ask again.
    if (ModelEditor)
        ModelEditor->ForgetEdits();
    return FrameWindow::CanClose();
}

} // namespace zorv
