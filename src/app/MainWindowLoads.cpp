// The main window's commands that load the three files of a model.

#include "app/CommandIds.h"
#include "app/ConstantsWindow.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/ModelWindow.h"
#include "app/UserSettings.h"
#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/FormulaSystem.h"
#include "platform/Resources.h"
#include "views/VarValsWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <sstream>

namespace zorv {

namespace {

const QString FormulaErrorsText =
    QStringLiteral("Errors in file with formulas, see PARSE.LOG for details");
const QString NoFormulasText = QStringLiteral("No formulas loaded");
const QString ValuesErrorText = QStringLiteral("Error while loading initial values");
const QString NotAllDefinedText = QStringLiteral("Not all initial values are defined");
const QString NoInitialStateText = QStringLiteral("No initial state loaded");

} // namespace

// The old model goes before the user is asked for a file: a cancelled dialog leaves no model.
void MainWindow::LoadFormulas() {
    // Only the model window's unsaved edits ask first; without them the command is as it was.
    if (!MayDiscardEdits())
        return;
    CloseRun();
    DiscardModel();
    CheckMenuItem(CmLoadFormulas, false);
    CheckMenuItem(CmLoadInitialValues, false);
    CheckMenuItem(CmLoadBounds, false);
    QString name;
    if (ChooseFile(this, FileKind::Formulas, name))
        ReadFormulas(name);
    BroadcastToChildren(UM_CLOSE);
    ShowWorkbench(true);
}

void MainWindow::DiscardModel() {
    CloseReport(MissingValuesWindow);
    CloseReport(FindingsWindow);
    InitialState.reset();
    if (!Reloading)
        InForce = {};
    // The values window never sees a destroyed model: it shows no lines until the next one.
    if (ValuesWindow)
        ValuesWindow->SetModel(nullptr);
    Model.reset();
    ShowPrecisionInForce();
}

std::unique_ptr<std::istream> MainWindow::OpenModelFile(const QString& name, QString& reason) {
    auto file = std::make_unique<std::ifstream>();
    if (!OpenForReading(*file, name, reason))
        return nullptr;
    return file;
}

// A formula file that gives no parse log of its own: the log of an earlier file, still shown,
// is not this file's.
void MainWindow::RefuseFormulaFile(const QString& text) {
    CloseReport(ParseLogWindow);
    Warn(text);
}

void MainWindow::ReadFormulas(const QString& name, const std::string* text) {
    QString reason;
    std::unique_ptr<std::istream> file;
    if (text != nullptr)
        file = std::make_unique<std::istringstream>(*text);
    else
        file = OpenModelFile(name, reason);
    if (!file) {
        RefuseFormulaFile(CannotOpenText(name, reason));
        return;
    }
    WholeFile log;
    const QString logName = QString::fromLatin1(ParseLogName);
    // Creating the log would empty the very file about to be read.
    if (text == nullptr && IsSameFile(name, logName)) {
        RefuseFormulaFile(
            CannotCreateText(logName, QStringLiteral("it is the file with formulas")));
        return;
    }
    if (!CreateForWriting(log, logName, reason)) {
        RefuseFormulaFile(CannotCreateText(logName, reason));
        return;
    }
    Diagnostics findings(ShownFindingLimit);
    Model = ReadFormulaFile(*file, log.Stream(), &findings, LoadOptions());
    ShowPrecisionInForce();
    LastFormulaFindings = findings.Findings();
    // A file that does not read stays in force for the model window to mend.
    if (!Reloading && !file->bad())
        InForce = {name, {}, {}, {}};
    if (file->bad()) {
        // A model from part of a file is not the model the user wrote, nor its log: the old
        // log stays.
        log.Discard();
        Model.reset();
        ShowPrecisionInForce();
        RefuseFormulaFile(CannotReadText(name));
        return;
    }
    if (!log.Commit())
        Warn(CannotWriteText(logName));
    if (Model == nullptr) {
        Warn(FormulaErrorsText);
        CheckMenuItem(CmLoadFormulas, false);
        ShowParseLog(findings.Findings());
        return;
    }
    CloseReport(ParseLogWindow);
    CheckMenuItem(CmLoadFormulas, true);
    ShowValuesWindow();
    // A model that loaded may still hold what was likely not meant (a typo of a name, an
    // exponent that is rounded): no box tells of it, the window Findings does.
    ShowFindings(name, findings);
}

// The plots are cleared before the user is asked for the file, even when it is then cancelled.
void MainWindow::LoadInitialValues() {
    CloseRun();
    if (Model == nullptr) {
        Warn(NoFormulasText);
        return;
    }
    CheckMenuItem(CmLoadInitialValues, false);
    BroadcastToChildren(UM_CLEAR);
    QString name;
    if (ChooseFile(this, FileKind::InitialValues, name))
        ReadInitialValuesFile(name);
    ShowWorkbench(false);
}

void MainWindow::ReadInitialValuesFile(const QString& name) {
    QString reason;
    std::unique_ptr<std::istream> file = OpenModelFile(name, reason);
    if (!file) {
        Warn(CannotOpenText(name, reason));
        return;
    }
    Model->PrepareRunState();
    // An existing record stays: what an earlier file gave remains in force.
    const bool firstFile = InitialState == nullptr;
    if (firstFile) {
        InitialState = std::make_unique<zorv::InitialState>();
        InitialState->AttachModel(*Model);
    }
    Diagnostics findings(ShownFindingLimit);
    const bool ok = ReadInitialValues(*InitialState, *file, &findings);
    const bool readFailed = file->bad();
    file.reset();
    if (readFailed) {
        // The reader has kept nothing of the file; without an earlier file there is still no
        // initial state, so bounds cannot be loaded against one.
        if (firstFile)
            InitialState.reset();
        Warn(CannotReadText(name));
        return;
    }
    if (!Reloading) {
        InForce.Values.push_back(name);
        RememberFolderOf('v', name);
    }
    if (!ok)
        Warn(ValuesErrorText);
    ShowFindings(name, findings);
    if (!InitialState->AllDefined()) {
        Warn(NotAllDefinedText);
        ShowMissingValues();
        return;
    }
    CloseReport(MissingValuesWindow);
    Model->ResetToInitialState();
    CheckMenuItem(CmLoadInitialValues, true);
    ShowValuesWindow();
}

// No box speaks of the file's lines (the window Findings lists those it ignored), and the
// plots are not told.
void MainWindow::LoadBounds() {
    CloseRun();
    if (Model == nullptr) {
        Warn(NoFormulasText);
        return;
    }
    if (InitialState == nullptr) {
        Warn(NoInitialStateText);
        return;
    }
    CheckMenuItem(CmLoadBounds, false);
    QString name;
    if (ChooseFile(this, FileKind::Bounds, name))
        ReadBoundsFile(name);
    ShowWorkbench(false);
}

void MainWindow::ReadBoundsFile(const QString& name) {
    QString reason;
    std::unique_ptr<std::istream> file = OpenModelFile(name, reason);
    if (!file) {
        Warn(CannotOpenText(name, reason));
        return;
    }
    Diagnostics findings(ShownFindingLimit);
    const BoundsReadResult result = ReadBounds(*InitialState, *file, &findings);
    file.reset();
    // The reader has kept nothing of the file: the bounds in force stay.
    if (result.ReadFailed) {
        Warn(CannotReadText(name));
        return;
    }
    if (!Reloading) {
        InForce.Bounds.push_back(name);
        RememberFolderOf('b', name);
    }
    if (result.Dropped > 0)
        Warn(QString::fromLatin1(TooManyRestrictionsText.data(),
                                 static_cast<qsizetype>(TooManyRestrictionsText.size())));
    ShowFindings(name, findings);
    CheckMenuItem(CmLoadBounds, true);
    ShowValuesWindow();
}

void MainWindow::ShowWorkbench(bool formulas) {
    if (formulas && ModelEditor)
        ModelEditor->ShowModel();
    if (ConstantsList)
        ConstantsList->ShowModel();
}

void MainWindow::ShowValuesWindow() {
    if (ValuesWindow) {
        ValuesWindow->SetModel(Model.get());
        return;
    }
    CreateValuesWindow();
}

VarValsWindow* MainWindow::MakeValuesWindow() {
    return new VarValsWindow(this, Model.get());
}

void MainWindow::CreateValuesWindow() {
    VarValsWindow* window = MakeValuesWindow();
    QMdiSubWindow* frame = AddMdiChild(window);
    frame->setWindowIcon(LoadIconResource(QStringLiteral("VarValsWin")));
    const QSize frameExtra = frame->size() - window->size();
    frame->resize(window->InitialSize(frameExtra, MdiClient()->viewport()->height()));
    ValuesWindow = window;
}

} // namespace zorv
