// The main window's workbench commands: a model opened with the files of its name, read again
// with its plots kept, the models opened last, files given on the command line or dropped on
// the window, and values set one line at a time.

#include "app/CommandIds.h"
#include "app/ConstantsWindow.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/ModelWindow.h"
#include "app/UserSettings.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "views/PlotWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>

#include <iterator>
#include <sstream>

namespace zorv {

namespace {

// The file of the same name beside the formulas with that suffix, or empty when none is.
QString SiblingFile(const QString& formulas, const QString& suffix) {
    // completeBaseName drops only the last suffix, so for "/m/a.b.frm" and "val" the name tried is
    // "/m/a.b.val".
    const QFileInfo info(formulas);
    const QString name = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QLatin1Char('.') + suffix;
    return QFileInfo::exists(name) ? name : QString();
}

// The suffix is given without its dot and compared in any case: "M.FRM" matches "frm".
bool HasSuffix(const QString& file, const char* suffix) {
    return QFileInfo(file).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

} // namespace

// Asks only when the model window is open with unsaved edits. Callers ask before they close or
// discard anything, so that a No leaves everything as it was.
bool MainWindow::MayDiscardEdits() {
    if (!ModelEditor || !ModelEditor->IsModified())
        return true;
    return ShowMessageBox(this, DiscardEditsText, BoxIcon::Question, BoxButtons::YesNo) ==
           BoxAnswer::Yes;
}

// Nothing changes before a file is chosen: a cancelled dialog leaves model, plots and run.
void MainWindow::OpenModel() {
    if (!MayDiscardEdits())
        return;
    OpenFileRequest request = FileRequest(this, FileKind::Formulas, QString());
    request.InitialName = FolderStart(RememberedFolder('f'));
    const std::optional<QString> chosen = Dialogs().ChooseOpenFile(request);
    if (!chosen)
        return;
    OpenModelFiles(*chosen);
}

// Does not ask about unsaved edits; its callers in this file have done so. The order is fixed:
// values are read into a model, and bounds into the initial state that reading values creates.
void MainWindow::OpenModelFiles(const QString& formulas, const QString& values,
                                const QString& bounds) {
    // The run dialog works on a reference to the model, so the run must close before the model is
    // destroyed.
    CloseRun();
    DiscardModel();
    CheckMenuItem(CmLoadFormulas, false);
    CheckMenuItem(CmLoadInitialValues, false);
    CheckMenuItem(CmLoadBounds, false);
    BroadcastToChildren(UM_CLOSE);
    ReadFormulas(formulas);
    // A formula file that gave no model is not remembered, neither among the recent models nor for
    // its folder.
    if (Model == nullptr) {
        ShowWorkbench(true);
        return;
    }
    RememberRecentModel(formulas);
    RememberFolderOf('f', formulas);
    const QString valuesFile =
        values.isEmpty() ? SiblingFile(formulas, QStringLiteral("val")) : values;
    if (!valuesFile.isEmpty())
        ReadInitialValuesFile(valuesFile);
    const QString boundsFile =
        bounds.isEmpty() ? SiblingFile(formulas, QStringLiteral("bou")) : bounds;
    // Without a values file, or when the first one could not be read, there is no initial state,
    // and the bounds are passed over without a message.
    if (!boundsFile.isEmpty() && InitialState != nullptr)
        ReadBoundsFile(boundsFile);
    ShowWorkbench(true);
}

// Reads the given text, or the formula file in force when text is null. Everything is tried out
// before the old model goes; then the new one is built and the values, settings and bounds in
// force are applied to it again. True means a model is in force, even if one of its values or
// bounds files failed.
bool MainWindow::ReloadModel(const std::string* text) {
    if (InForce.Formulas.isEmpty()) {
        Warn(QStringLiteral("No formulas loaded"));
        return false;
    }
    // The formula file is read whole first: one that cannot be read changes nothing either.
    std::string fileText;
    if (text == nullptr) {
        QString reason;
        const std::unique_ptr<std::istream> file = OpenModelFile(InForce.Formulas, reason);
        if (!file) {
            Warn(CannotOpenText(InForce.Formulas, reason));
            return false;
        }
        fileText.assign(std::istreambuf_iterator<char>(*file), std::istreambuf_iterator<char>());
        if (file->bad()) {
            Warn(CannotReadText(InForce.Formulas));
            return false;
        }
        // The trial and the real read below both use this one copy, so a file changed on disk in
        // between cannot give them different formulas.
        text = &fileText;
    }
    // A text that does not read leaves the model in force; the model window marks why.
    {
        // The trial writes its log to a string, so PARSE.LOG keeps its contents, and the trial
        // model is dropped at once.
        std::istringstream check(*text);
        std::ostringstream log;
        Diagnostics findings(ShownFindingLimit);
        if (ReadFormulaFile(check, log, &findings, LoadOptions()) == nullptr) {
            LastFormulaFindings = findings.Findings();
            Warn(QStringLiteral("Errors in the formulas: nothing was changed"));
            return false;
        }
    }
    CloseRunQuietly();
    const ModelSources sources = InForce;
    // The colour settings belong to the model object and would go with it. Without an old model,
    // the new one keeps its own.
    const uint8_t colorCount = Model ? Model->ColorCount : 1;
    const int32_t colorInterval = Model ? Model->ColorStepInterval : 0;
    const bool hadColors = Model != nullptr;
    const std::vector<PlotWindow*> plots = PlotWindows();
    // While this is set, DiscardModel does not empty InForce and the readers neither add their
    // file names to it again nor remember folders.
    Reloading = true;
    DiscardModel();
    ReadFormulas(sources.Formulas, text);
    if (Model != nullptr) {
        if (hadColors) {
            Model->ColorCount = colorCount;
            Model->ColorStepInterval = colorInterval;
        }
        for (const QString& file : sources.Values)
            ReadInitialValuesFile(file);
        // Settings go over what the values files gave, in the order they were entered. A line the
        // new model does not accept is passed over silently.
        if (InitialState != nullptr) {
            for (const std::string& line : sources.Settings)
                ApplySettingFor(*InitialState, line);
            for (const QString& file : sources.Bounds)
                ReadBoundsFile(file);
        }
    }
    Reloading = false;
    // The model can still be missing here, for instance when PARSE.LOG cannot be created. InForce
    // is then emptied, and the next reload stops at its first test.
    InForce = Model != nullptr ? sources : ModelSources{};
    // A plot whose variables are gone has nothing to draw.
    for (PlotWindow* plot : plots)
        if (Model == nullptr || !plot->Rebind(*Model)) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(plot->parentWidget()))
                frame->close();
            else
                plot->close();
        }
    if (ModelEditor)
        ModelEditor->ShowFindings();
    // With false only the constants list is refreshed; the model window is not told to show the
    // model anew.
    ShowWorkbench(false);
    if (Model != nullptr && InitialState != nullptr && InitialState->AllDefined())
        Restart();
    return Model != nullptr;
}

// The run is closed before the line is tried, so a refused line ends it too. The caller gets the
// verdict, as no box is shown here.
ValuesLine MainWindow::SetValueLine(const std::string& line) {
    if (Model == nullptr || InitialState == nullptr)
        return ValuesLine::NoModel;
    CloseRunQuietly();
    const ValuesLine verdict = ApplySettingFor(*InitialState, line);
    if (verdict != ValuesLine::Accepted)
        return verdict;
    // Only accepted lines are kept, since ReloadModel applies them again to the new model.
    InForce.Settings.push_back(line);
    if (InitialState->AllDefined())
        Restart();
    return verdict;
}

// Children of other kinds fail the cast and are left out. The pointers own nothing and hold only
// until a plot closes.
std::vector<PlotWindow*> MainWindow::PlotWindows() const {
    std::vector<PlotWindow*> plots;
    for (QMdiSubWindow* frame : MdiClient()->subWindowList())
        if (auto* plot = qobject_cast<PlotWindow*>(frame->widget()))
            plots.push_back(plot);
    return plots;
}

void MainWindow::FillRecentModels() {
    QAction* item = MenuAction(CmRecentModels);
    if (item == nullptr)
        return;
    QMenu* list = item->menu();
    if (list == nullptr) {
        list = new QMenu(this);
        item->setMenu(list);
    }
    // Clearing also deletes the old entries, which the menu owns, and their connections with them.
    list->clear();
    const QStringList files = RecentModels();
    for (int i = 0; i < files.size(); ++i) {
        // The first file "/m/a.frm" shows as "&1 /m/a.frm". The path is put in last, so a "%1"
        // within it is not replaced.
        QAction* entry = list->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
        entry->setData(CmFirstRecentModel + i);
        connect(entry, &QAction::triggered, this,
                [this, i] { HandleCommand(CmFirstRecentModel + i); });
    }
    if (files.isEmpty())
        list->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

// The index is tested before the question, so an entry no longer in the list does nothing and asks
// nothing.
void MainWindow::OpenRecentModel(int index) {
    const QStringList files = RecentModels();
    if (index < 0 || index >= files.size() || !MayDiscardEdits())
        return;
    OpenModelFiles(files[index]);
}

// A formulas file among the dropped opens as a model with the values and bounds dropped with
// it; a session opens as a session; values or bounds alone are read into the model in force.
void MainWindow::OpenDroppedFiles(const QStringList& files) {
    // Of several files of one kind the last wins: "a.frm" then "b.frm" opens b. Files with other
    // suffixes are ignored.
    QString formulas, values, bounds, session;
    for (const QString& file : files) {
        if (HasSuffix(file, "frm"))
            formulas = file;
        else if (HasSuffix(file, "val"))
            values = file;
        else if (HasSuffix(file, "bou"))
            bounds = file;
        else if (HasSuffix(file, "zss"))
            session = file;
    }
    // A session outranks all else dropped with it.
    if (!session.isEmpty()) {
        if (MayDiscardEdits())
            OpenSessionFile(session);
        return;
    }
    if (!formulas.isEmpty()) {
        if (MayDiscardEdits())
            OpenModelFiles(formulas, values, bounds);
        return;
    }
    // The formulas stay, so unsaved edits are not asked about. Values come before bounds because
    // they may create the initial state the bounds need.
    CloseRun();
    if (!values.isEmpty() && Model != nullptr) {
        BroadcastToChildren(UM_CLEAR);
        ReadInitialValuesFile(values);
    }
    if (!bounds.isEmpty() && Model != nullptr && InitialState != nullptr)
        ReadBoundsFile(bounds);
    ShowWorkbench(false);
}

// Qt delivers no drop unless the drag is accepted here. Which files are of use is decided only at
// the drop.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDroppedFiles(files);
}

void MainWindow::ShowModelWindow() {
    if (!ModelEditor) {
        auto* window = new ModelWindow(*this);
        QMdiSubWindow* frame = AddMdiChild(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->resize(520, 420);
        ModelEditor = window;
    }
    // Also done for a window already open, so that repeating the command refreshes it and brings
    // it to the front.
    ModelEditor->ShowModel();
    MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(ModelEditor->parentWidget()));
}

void MainWindow::ShowConstantsWindow() {
    if (!ConstantsList) {
        auto* window = new ConstantsWindow(*this);
        QMdiSubWindow* frame = AddMdiChild(window);
        // Closing the frame destroys the list with it, so nothing that must outlast the window may
        // be kept there.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->resize(560, 320);
        ConstantsList = window;
    }
    ConstantsList->ShowModel();
    MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(ConstantsList->parentWidget()));
}

} // namespace zorv
