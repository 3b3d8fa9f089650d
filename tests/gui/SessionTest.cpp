// Sessions: saved and opened again, the same windows, ranges, places and pictures; the text
// of the file; a file that is no session.

#include "WorkbenchTestSupport.h"
#include "app/SessionFile.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"

#include <QFile>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Read without QIODevice::Text, so line ends are compared as they stand in the file.
std::string ReadAll(const QString& name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// Holds copies, not the window itself, because the windows are closed when another model is opened
// and the comparison comes after that.
struct PlotShown {
    std::string Title;
    QRect Place;
    PlotWindow::Settings Settings;
    QImage Picture;
};

// The place is the geometry of the parent, the MDI subwindow, which is also what the tests move
// and size. Plots come in the order PlotWindows() gives them, and ExpectSame pairs them by index,
// so a session that reopened them in another order would fail.
std::vector<PlotShown> PlotsOf(AppFixture& app) {
    std::vector<PlotShown> plots;
    for (PlotWindow* plot : app.Window->PlotWindows())
        plots.push_back({plot->windowTitle().toStdString(), plot->parentWidget()->geometry(),
                         plot->CurrentSettings(), plot->Picture().Picture()});
    return plots;
}

// Ranges are compared as floats without tolerance, so the text of a session must read back to
// exactly the value that was saved. The ASSERT on the sizes leaves the function before an index
// could run past the shorter list.
void ExpectSame(const std::vector<PlotShown>& a, const std::vector<PlotShown>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Title, b[i].Title);
        EXPECT_EQ(a[i].Place, b[i].Place);
        EXPECT_EQ(a[i].Settings.XName, b[i].Settings.XName);
        EXPECT_EQ(a[i].Settings.YName, b[i].Settings.YName);
        EXPECT_EQ(a[i].Settings.Ranges.XFrom, b[i].Settings.Ranges.XFrom);
        EXPECT_EQ(a[i].Settings.Ranges.XTo, b[i].Settings.Ranges.XTo);
        EXPECT_EQ(a[i].Settings.Ranges.YFrom, b[i].Settings.Ranges.YFrom);
        EXPECT_EQ(a[i].Settings.Ranges.YTo, b[i].Settings.Ranges.YTo);
        EXPECT_EQ(a[i].Settings.SetRanges.XFrom, b[i].Settings.SetRanges.XFrom);
        EXPECT_EQ(a[i].Settings.SetRanges.YTo, b[i].Settings.SetRanges.YTo);
        EXPECT_EQ(a[i].Settings.DrawPoints, b[i].Settings.DrawPoints);
        EXPECT_EQ(a[i].Settings.SkipSteps, b[i].Settings.SkipSteps);
        // Two null images compare equal, so without this check a plot that drew nothing either
        // time would pass.
        EXPECT_FALSE(a[i].Picture.isNull());
        EXPECT_EQ(a[i].Picture, b[i].Picture);
    }
}

TEST(Session, SavedAndOpenedAgainGivesTheSameWindowsRangesAndPictures) {
    AppFixture app;
    const QString formulas = app.Write("lorenz.frm", LorenzFormulas);
    const QString values = app.Write("lorenz.val", LorenzValues);
    app.CommandWithFile(CmLoadFormulas, formulas);
    app.CommandWithFile(CmLoadInitialValues, values);
    // Overrides the r = 28 of the values file. The session has to keep it as a line of its own,
    // since loading lorenz.val again would bring 28 back.
    ASSERT_EQ(app.Window->SetValueLine("r=24.5"), ValuesLine::Accepted);
    app.Window->Model->ColorCount = 4;
    app.Window->Model->ColorStepInterval = 7;
    PlotWindow* lines = MakePlot(app, 1, 2, -20, 20, -30, 30);
    lines->parentWidget()->setGeometry(10, 20, 260, 210);
    PlotWindow* points = MakePlot(app, 0, 3, 0, 200, 0, 50);
    PlotWindow::Settings settings = points->CurrentSettings();
    // Changes the current ranges but not the ones the plot was made with, so the eight numbers of
    // its line differ: 0.5 150.25 0.33333334 45 now, then 0 200 0 50 as set. 1.0f / 3 has no exact
    // short decimal and shows whether enough digits are written to get the same float back.
    settings.Ranges = {0.5f, 150.25f, 1.0f / 3, 45.0f};
    settings.DrawPoints = true;
    settings.SkipSteps = 5;
    points->ApplySettings(settings);
    points->SetViewOptions({true, true, true, false});
    points->parentWidget()->setGeometry(280, 20, 300, 180);
    // Pictures can be compared because both runs begin with a restart and go on for six ticks with
    // Fast off. The same two steps are repeated after the session is opened.
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 6));
    const std::vector<PlotShown> before = PlotsOf(app);
    app.Command(CmFast); // on: a fast run draws other steps per tick, so only once drawn

    const QString session = app.Directory.filePath("lorenz.zss");
    // The file name is queued before the command, which takes it as the answer of its save dialog.
    app.Dialogs.SaveFiles.push_back(session);
    app.Command(CmSaveSession);
    const std::string dir = app.Directory.path().toStdString();
    // A plot line holds the two names, the current ranges, the set ranges, lines or points, the
    // steps skipped, then x, y, width and height. A view line belongs to the plot above it; the
    // first plot has no option on and so gets none.
    EXPECT_EQ(ReadAll(session),
              "Zorv session 1\n"
              "formulas " +
                  dir +
                  "/lorenz.frm\n"
                  "values " +
                  dir +
                  "/lorenz.val\n"
                  "set r=24.5\n"
                  "colors 4 7\n"
                  "fast on\n"
                  "plot X Y -20 20 -30 30 -20 20 -30 30 lines 0 10 20 260 210\n"
                  "plot t Z 0.5 150.25 0.33333334 45 0 200 0 50 points 5 280 20 300 "
                  "180\n"
                  "view follow axes pointer\n");

    // Another model in between, with Fast off, then the session.
    app.Command(CmFast); // off
    // Opening a model closes the plots and drops the Lorenz values, so whatever is found below
    // must come from the session. Fast is off by now for the same reason.
    app.CommandWithFile(CmOpenModel, app.Write("predprey.frm", PredPreyFormulas));
    ASSERT_TRUE(app.Window->PlotWindows().empty());
    app.Dialogs.TakeLog();
    app.CommandWithFile(CmOpenSession, session);
    // The log was emptied just before, so this also shows that opening raised no message box.
    EXPECT_EQ(app.Dialogs.TakeLog(), std::vector<std::string>{"file: Open a session"});
    ASSERT_NE(app.Window->InitialState, nullptr);
    // 24.5 and not 28 means the set line is applied after the values file.
    EXPECT_EQ(ValueOf(*app.Window->Model, *FindValueTarget(*app.Window->Model, "r")), 24.5f);
    EXPECT_EQ(app.Window->Model->ColorCount, 4);
    EXPECT_EQ(app.Window->Model->ColorStepInterval, 7);
    EXPECT_EQ(app.Window->Sources().Settings, std::vector<std::string>{"r=24.5"});
    EXPECT_TRUE(app.Window->FastRuns());
    const std::vector<PlotWindow*> reopened = app.Window->PlotWindows();
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_FALSE(reopened[0]->ViewOptions().Axes);
    EXPECT_TRUE(reopened[1]->ViewOptions().FollowSize);
    EXPECT_TRUE(reopened[1]->ViewOptions().Axes);
    EXPECT_TRUE(reopened[1]->ViewOptions().PointerPosition);
    EXPECT_FALSE(reopened[1]->ViewOptions().ScrollWithStep);
    app.Command(CmFast); // off, for the same steps as before
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 6));
    ExpectSame(PlotsOf(app), before);
    app.Command(CmFast); // on, as the session was saved
    // Saved again, the same file.
    const QString again = app.Directory.filePath("again.zss");
    // Saves by name, without the dialog. Fast has to be on here, or the line "fast on" would
    // differ between the two files.
    ASSERT_TRUE(app.Window->SaveSessionFile(again));
    EXPECT_EQ(ReadAll(again), ReadAll(session));
    app.Command(CmFast); // off again, for the tests after this one
}

TEST(Session, AFileThatIsNoSessionChangesNothing) {
    AppFixture app;
    app.LoadPredPrey();
    // Kept to compare addresses: a refused session must leave this very object in place, not an
    // equal one loaded anew.
    const FormulaSystem* model = app.Window->Model.get();
    // a.frm and a.val are never written, yet the box tells of the faulty line, so the text is
    // judged before the files it names are loaded. A missing formulas line has no line number, as
    // it is known only at the end. In the plot case the first range runs from 1 to 0, which is
    // refused; the view line fails both with no plot before it and with an unknown name after one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "line 0: not a session file (it is empty)"},
        {"X = 1\n", "line 1: not a session file (the first line is not \"Zorv session 1\")"},
        {"Zorv session 1\nvalues a.val\n", "no formulas named"},
        {"Zorv session 1\nformulas a.frm\nplot X Y 1 0 0 1 0 1 0 1 lines 0 0 0 9 9\n",
         "line 3: 'plot' needs two names, eight ranges (each To above its From), points or "
         "lines, the steps not drawn and four numbers of its place"},
        {"Zorv session 1\nformulas a.frm\ncolors 0 1\n",
         "line 3: 'colors' needs a count of 1 to 255 and a step interval"},
        {"Zorv session 1\nformulas a.frm\nview axes\n",
         "line 3: 'view' follows a plot and names follow, axes, pointer or scroll"},
        {"Zorv session 1\nformulas a.frm\nplot X Y 0 1 0 1 0 1 0 1 lines 0 0 0 9 9\nview grid\n",
         "line 4: 'view' follows a plot and names follow, axes, pointer or scroll"},
        {"Zorv session 1\nformulas a.frm\nfast yes\n", "line 3: 'fast' is on or off"},
        {"Zorv session 1\nformulas a.frm\nprecision quad\n",
         "line 3: 'precision' is single or double"},
    };
    for (const auto& [text, why] : cases) {
        const QString name = app.Write("bad.zss", text);
        // Drops what earlier steps logged, so that the comparison below sees this file's box
        // alone.
        app.Dialogs.TakeLog();
        EXPECT_FALSE(app.Window->OpenSessionFile(name));
        EXPECT_EQ(app.Dialogs.TakeLog(),
                  std::vector<std::string>{"box: Cannot open the session " + name.toStdString() +
                                           ": " + why + " | <none> | exclamation"});
        EXPECT_EQ(app.Window->Model.get(), model);
    }
}

TEST(Session, LinesOfOtherKeywordsArePassedOver) {
    std::string error;
    // Reads text alone, with no window, so m.frm and m.val need not exist. The fast line and the
    // empty line must not keep the values line after them from being read.
    const std::optional<Session> session =
        ReadSession("Zorv session 1\nformulas m.frm\nfast on\n\nvalues m.val\n", error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->Formulas, "m.frm");
    EXPECT_EQ(session->Values, std::vector<std::string>{"m.val"});
}

} // namespace
} // namespace zorv::test
