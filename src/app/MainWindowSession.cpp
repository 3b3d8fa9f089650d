// The main window's sessions: the files and values lines in force, the colours and the plot
// windows with their settings and places, saved to a session file and opened from one.

#include "app/CommandIds.h"
#include "app/ConstantsWindow.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/ModelWindow.h"
#include "app/SessionFile.h"
#include "app/UserSettings.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "views/PlotWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>
#include <iterator>

namespace zorv {

namespace {

// Saving and opening share this request, so both dialogs filter alike and start in the folder
// remembered under 's'.
OpenFileRequest SessionRequest(QWidget* owner, const QString& title) {
    OpenFileRequest request;
    request.Owner = owner;
    request.Title = title;
    request.Filters = {{QStringLiteral("Sessions *.zss"), QStringLiteral("*.zss")},
                       {QStringLiteral("All files *.*"), QStringLiteral("*.*")}};
    request.DefaultExtension = QStringLiteral("zss");
    request.InitialName = FolderStart(RememberedFolder('s'));
    return request;
}

// Paths go into the session absolute, so opening it later does not depend on the current
// directory. The text is UTF-8, which SessionPath turns back with fromStdString.
std::string PathText(const QString& file) {
    return QFileInfo(file).absoluteFilePath().toStdString();
}

// A file named in a session, relative to the session's folder unless absolute.
QString SessionPath(const QString& session, const std::string& file) {
    const QString name = QString::fromStdString(file);
    if (QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(session).absoluteDir().filePath(name);
}

} // namespace

void MainWindow::SaveSession() {
    // A session is built around its formula file, so without one the user is told before any
    // dialog appears.
    if (InForce.Formulas.isEmpty()) {
        Warn(QStringLiteral("No formulas loaded"));
        return;
    }
    const std::optional<QString> name =
        Dialogs().ChooseSaveFile(SessionRequest(this, QStringLiteral("Save the session as")));
    if (name)
        SaveSessionFile(*name);
}

void MainWindow::OpenSession() {
    // Unsaved formulas are asked about first, since opening a session replaces the model they
    // belong to.
    if (!MayDiscardEdits())
        return;
    const std::optional<QString> name =
        Dialogs().ChooseOpenFile(SessionRequest(this, QStringLiteral("Open a session")));
    if (name)
        OpenSessionFile(*name);
}

bool MainWindow::SaveSessionFile(const QString& name) {
    Session session;
    session.Formulas = PathText(InForce.Formulas);
    for (const QString& file : InForce.Values)
        session.Values.push_back(PathText(file));
    for (const QString& file : InForce.Bounds)
        session.Bounds.push_back(PathText(file));
    session.Settings = InForce.Settings;
    session.Fast = FastRuns();
    session.Real = PrecisionInForce();
    // Without a model the colour fields stay unset, and OpenSessionFile then leaves the colours of
    // the model it reads as they are.
    if (Model != nullptr) {
        session.ColorCount = Model->ColorCount;
        session.ColorStepInterval = Model->ColorStepInterval;
    }
    for (PlotWindow* plot : PlotWindows()) {
        const PlotWindow::Settings settings = plot->CurrentSettings();
        SessionPlot saved;
        saved.XName = settings.XName;
        saved.YName = settings.YName;
        // Index 0 pairs the ranges now shown, index 1 the set ranges. Both are stored as XFrom,
        // XTo, YFrom, YTo, and OpenSessionFile hands them back by position, so the two functions
        // must keep the same order.
        const PlotRanges* ranges[] = {&settings.Ranges, &settings.SetRanges};
        float* into[] = {saved.Ranges, saved.SetRanges};
        for (int k = 0; k < 2; ++k) {
            into[k][0] = ranges[k]->XFrom;
            into[k][1] = ranges[k]->XTo;
            into[k][2] = ranges[k]->YFrom;
            into[k][3] = ranges[k]->YTo;
        }
        saved.DrawPoints = settings.DrawPoints;
        saved.SkipSteps = settings.SkipSteps;
        // The plot's parent is the frame that holds it among the MDI children. Its geometry is
        // what places the window, so opening sets it on the parent too.
        const QRect place = plot->parentWidget()->geometry();
        saved.Place[0] = place.left();
        saved.Place[1] = place.top();
        saved.Place[2] = place.width();
        saved.Place[3] = place.height();
        saved.View = plot->ViewOptions();
        session.Plots.push_back(std::move(saved));
    }
    if (const auto failure = SaveWholeFile(name, SessionText(session))) {
        Warn(*failure);
        return false;
    }
    // The folder is remembered after a successful write, so a failed save does not change where
    // the next dialog starts.
    RememberFolderOf('s', name);
    return true;
}

// The session's model is read as the load commands read its files; plot windows whose
// variables the model lacks are not made, and a box names them.
bool MainWindow::OpenSessionFile(const QString& name) {
    std::ifstream file;
    QString reason;
    if (!OpenForReading(file, name, reason)) {
        Warn(CannotOpenText(name, reason));
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The iterators stop at a read error just as they do at the end of the file. Without this
    // check a half-read session would go on to be parsed.
    if (file.bad()) {
        Warn(CannotReadText(name));
        return false;
    }
    std::string error;
    // The text is parsed in full before anything is closed, so a malformed session leaves the
    // present model and windows as they were.
    const std::optional<Session> session = ReadSession(text, error);
    if (!session) {
        Warn(QStringLiteral("Cannot open the session %1: %2")
                 .arg(name, QString::fromStdString(error)));
        return false;
    }
    RememberFolderOf('s', name);
    CloseRun();
    // A session that says nothing about fast runs leaves the present choice alone.
    if (session->Fast)
        SetFastRuns(*session->Fast);
    // The session's model is read in the precision it was saved in.
    SetNextPrecision(session->Real);
    DiscardModel();
    CheckMenuItem(CmLoadFormulas, false);
    CheckMenuItem(CmLoadInitialValues, false);
    CheckMenuItem(CmLoadBounds, false);
    BroadcastToChildren(UM_CLOSE);
    ReadFormulas(SessionPath(name, session->Formulas));
    // ReadFormulas gives no result here; a null Model afterwards is the sign that the formulas did
    // not read, and everything below needs a model.
    if (Model != nullptr) {
        for (const std::string& values : session->Values)
            ReadInitialValuesFile(SessionPath(name, values));
        if (InitialState != nullptr) {
            // The single settings are applied after the values files, so they act on the state
            // those files left. A line the model does not accept is not put in force, and so does
            // not reach the next saved session.
            for (const std::string& line : session->Settings)
                if (ApplySettingFor(*InitialState, line) == ValuesLine::Accepted)
                    InForce.Settings.push_back(line);
            for (const std::string& bounds : session->Bounds)
                ReadBoundsFile(SessionPath(name, bounds));
        }
        // The step interval is taken over together with the count; a session without a count
        // changes neither.
        if (session->ColorCount) {
            Model->ColorCount = static_cast<uint8_t>(*session->ColorCount);
            Model->ColorStepInterval = session->ColorStepInterval;
        }
        QStringList missing;
        for (const SessionPlot& saved : session->Plots) {
            // A negative index means that the model has no variable of that name. The plot is
            // skipped and listed as Y/X, while the remaining plots are still made.
            const int16_t x = PlotWindow::VariableIndex(*Model, saved.XName);
            const int16_t y = PlotWindow::VariableIndex(*Model, saved.YName);
            if (x < 0 || y < 0) {
                missing << QString::fromStdString(saved.YName + "/" + saved.XName);
                continue;
            }
            auto* plot = new PlotWindow(this, *Model, x, y, saved.SetRanges[0], saved.SetRanges[1],
                                        saved.SetRanges[2], saved.SetRanges[3]);
            plot->ShowAsMdiChild();
            // The window is built with the set ranges, then the shown ranges are laid over them,
            // so a zoomed plot comes back zoomed and still knows its set ranges. Starting from
            // CurrentSettings keeps whatever is not assigned here.
            PlotWindow::Settings settings = plot->CurrentSettings();
            settings.Ranges = {saved.Ranges[0], saved.Ranges[1], saved.Ranges[2], saved.Ranges[3]};
            settings.DrawPoints = saved.DrawPoints;
            settings.SkipSteps = saved.SkipSteps;
            plot->ApplySettings(settings);
            plot->SetViewOptions(saved.View);
            // A place without width or height is not applied; the window stays where
            // ShowAsMdiChild put it.
            if (saved.Place[2] > 0 && saved.Place[3] > 0)
                plot->parentWidget()->setGeometry(saved.Place[0], saved.Place[1], saved.Place[2],
                                                  saved.Place[3]);
        }
        if (!missing.isEmpty())
            Warn(QStringLiteral("The model has no variables for the plots %1")
                     .arg(missing.join(QStringLiteral(", "))));
    }
    ShowWorkbench(true);
    // Success means that the formulas read. Missing plots have been reported but do not make the
    // opening fail.
    return Model != nullptr;
}

} // namespace zorv
