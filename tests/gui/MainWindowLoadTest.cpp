// Loading the three files through the main window's commands: the messages, the check marks,
// what the plots are told and what the values window shows.

#include "AppTestSupport.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

// The check marks of the three load commands, compared together so that a test also notices a mark
// that should not have changed.
struct Marks {
    bool Formulas, Values, Bounds;
    bool operator==(const Marks&) const = default;
};

Marks MarksOf(const MainWindow& window) {
    return {window.IsMenuItemChecked(1012), window.IsMenuItemChecked(1013),
            window.IsMenuItemChecked(1015)};
}

TEST(LoadFormulas, ReadsTheModelChecksItAndShowsTheValuesWindow) {
    AppFixture app;
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    // The file request is the sole entry, so a successful load shows no message box.
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"file: Specify the file with formulas"});
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_EQ(app.Window->Model->VarCount, 2);
    EXPECT_EQ(MarksOf(*app.Window), (Marks{true, false, false}));
    ASSERT_TRUE(app.Window->ValuesWindow);
    // The window refers to the main window's own model, not to a copy, and therefore has to be
    // told when that model goes away.
    EXPECT_EQ(app.Window->ValuesWindow->GetModel(), app.Window->Model.get());
    QWidget* frame = app.Window->ValuesWindow->parentWidget();
    EXPECT_FALSE(frame->windowIcon().isNull());
    // Its own size, not the default one of a plot window.
    const QSize extra = frame->size() - app.Window->ValuesWindow->size();
    // The size is computed from the window's content, the decorations in extra and the height
    // available in the client area. Comparing the enclosing frame makes sure the decorations are
    // counted.
    EXPECT_EQ(frame->size(), app.Window->ValuesWindow->InitialSize(
                                 extra, app.Window->MdiClient()->viewport()->height()));
    // The parse log is written where the program runs.
    QFile log(QDir::current().filePath("parse.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log repeats the source lines with their numbers; a file without errors adds nothing
    // else.
    EXPECT_EQ(log.readAll().toStdString(), "1: dX/dt= a*X - b*X*Y;\n2: dY/dt= -c*Y + d*X*Y;\n");
}

TEST(LoadFormulas, OffersTheFormulaFiltersAndAnEmptyName) {
    AppFixture app;
    // An absent file name stands for a dialog that the user cancelled.
    app.CommandWithFile(1012, std::nullopt);
    ASSERT_EQ(app.Dialogs.FileRequests().size(), 1u);
    const OpenFileRequest& request = app.Dialogs.FileRequests().front();
    const std::vector<std::pair<QString, QString>> filters = {
        {"Formulas *.frm", "*.frm"}, {"Text files *.txt", "*.txt"}, {"All files *.*", "*.*"}};
    EXPECT_EQ(request.Filters, filters);
    EXPECT_EQ(request.InitialName, "");
    // The default extension is txt although the first filter is for *.frm.
    EXPECT_EQ(request.DefaultExtension, "txt");
    EXPECT_EQ(request.Owner, app.Window.get());
}

TEST(LoadFormulas, ErrorsLeaveNoModelAndPointToTheParseLog) {
    AppFixture app;
    // The plus sign has no right operand, which is a syntax error. The log must still be written,
    // because the message sends the user to it.
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X + ;\n"));
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Errors in file with formulas, see PARSE.LOG for details | <none> | "
                   "exclamation"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    EXPECT_EQ(MarksOf(*app.Window), (Marks{false, false, false}));
    EXPECT_TRUE(QFileInfo::exists("parse.log"));
}

// The old model goes before the dialog; a cancel leaves none, closes every plot and takes
// every check mark away.
TEST(LoadFormulas, CancelledLeavesNoModelAndClosesThePlots) {
    AppFixture app;
    app.LoadPredPrey();
    ProbeChild* probe = app.AddProbe();
    // Becomes null when the plot is destroyed, whereas the plain pointer would then dangle and
    // could not be tested.
    QPointer<ProbeChild> watched(probe);
    app.Dialogs.TakeLog();
    app.CommandWithFile(1012, std::nullopt);
    EXPECT_EQ(app.Window->Model, nullptr);
    // The initial state belongs to the model that was dropped, so it goes together with it.
    EXPECT_EQ(app.Window->InitialState, nullptr);
    EXPECT_EQ(MarksOf(*app.Window), (Marks{false, false, false}));
    EXPECT_FALSE(watched);
    // The values window stays, showing no lines rather than the destroyed model.
    ASSERT_TRUE(app.Window->ValuesWindow);
    // A pointer left on the old model would be used at the next repaint, after the model is gone.
    EXPECT_EQ(app.Window->ValuesWindow->GetModel(), nullptr);
}

TEST(LoadFormulas, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    AppFixture app;
    const QString missing = app.Directory.filePath("gone.frm");
    app.CommandWithFile(1012, missing);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Cannot open the file " + missing.toStdString() +
                       ": No such file or directory | <none> | exclamation"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    // The formula file is opened before the log is created, so a failure at this point leaves no
    // log behind.
    EXPECT_FALSE(QFileInfo::exists("parse.log"));
}

TEST(LoadFormulas, AParseLogThatCannotBeCreatedIsNamedWithTheReason) {
    AppFixture app;
    // A directory occupies the name of the log, which makes creating the file fail with a
    // predictable reason. The formulas are valid, yet no model is kept, unlike when the log opens
    // but cannot be written.
    QDir().mkdir("parse.log");
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Cannot create the file parse.log: Is a directory | <none> | "
                   "exclamation"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->IsMenuItemChecked(1012));
}

// A read that fails part way (here: a directory) gives no model from part of a file.
TEST(LoadFormulas, AFileThatCannotBeReadGivesNoModel) {
    AppFixture app;
    // On Linux a directory can be opened for reading but the read itself fails, which gets past
    // the open check and reaches the read error. An end of input alone must not be taken for a
    // complete file.
    app.CommandWithFile(1012, app.Directory.path());
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas", "box: Error while reading the file " +
                                                               app.Directory.path().toStdString() +
                                                               " | <none> | exclamation"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->IsMenuItemChecked(1012));
}

// The model is sound when only its log could not be written: it stays, and the user is told.
TEST(LoadFormulas, AParseLogThatCannotBeWrittenIsReported) {
    AppFixture app;
    // Linux lets /dev/full be opened but fails its writes as if the disk were full. The link makes
    // the log open normally and fail later, after the formulas have been accepted.
    ASSERT_TRUE(QFile::link("/dev/full", "parse.log"));
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Error while writing the file parse.log | <none> | exclamation"}));
    EXPECT_NE(app.Window->Model, nullptr);
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1012));
}

TEST(LoadInitialValues, WithoutAModelRefusesAndLeavesThePlotsAlone) {
    AppFixture app;
    ProbeChild* probe = app.AddProbe();
    app.Command(1013);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"box: No formulas loaded | <none> | exclamation"});
    // The model is checked before the plots are told to clear, so a refused command leaves their
    // curves intact.
    EXPECT_TRUE(probe->Messages.empty());
}

TEST(LoadInitialValues, ClearsThePlotsEvenWhenTheDialogIsCancelled) {
    AppFixture app;
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    ProbeChild* probe = app.AddProbe();
    app.CommandWithFile(1013, std::nullopt);
    // The clearing message goes out whatever the dialog returns: here it is cancelled, and the
    // plot has still been told exactly once.
    EXPECT_EQ(probe->Messages, std::vector<int>{UM_CLEAR});
    EXPECT_EQ(app.Window->InitialState, nullptr);
    EXPECT_FALSE(app.Window->IsMenuItemChecked(1013));
}

TEST(LoadInitialValues, PutsTheModelAtItsInitialStateWhenEveryValueIsKnown) {
    AppFixture app;
    // Gives both variables and all four constants, which makes the state complete. The line for t
    // is optional and sets the starting step.
    app.LoadPredPrey("X = 10\nY = 5\na = 1.1\nb = 0.4\nc = 0.4\nd = 0.1\nt = 7\n");
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{"file: Specify the file with formulas",
                                          "file: Specify the file with initial values"}));
    EXPECT_EQ(MarksOf(*app.Window), (Marks{true, true, false}));
    EXPECT_EQ(app.Window->Model->StepCounter, 7);
    // Values are stored by variable index, and X, the first variable, has index 1.
    EXPECT_EQ(app.Window->Model->Values[1], 10.0f);
}

TEST(LoadInitialValues, AMissingConstantKeepsTheRunFromStarting) {
    AppFixture app;
    // The constant d is left out. The other five values are kept, but the check mark and the run
    // both wait for a complete state.
    app.LoadPredPrey("X = 10\nY = 5\na = 1.1\nb = 0.4\nc = 0.4\n");
    EXPECT_EQ(
        app.Dialogs.TakeLog(),
        (Log{"file: Specify the file with formulas", "file: Specify the file with initial values",
             "box: Not all initial values are defined | <none> | exclamation"}));
    EXPECT_FALSE(app.Window->IsMenuItemChecked(1013));
    // The run command makes its own check and refuses, whatever the check mark shows.
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"box: Initial state is undefined | <none> | exclamation"});
    EXPECT_FALSE(app.Window->RunDialog);

    // A second file that gives only the missing constant completes the first.
    app.CommandWithFile(1013, app.Write("d.val", "d = 0.1\n"));
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"file: Specify the file with initial values"});
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1013));
    // X was given in the first file, so this proves that the second load added to the state and
    // did not start it afresh.
    EXPECT_EQ(app.Window->Model->Values[1], 10.0f);
}

TEST(LoadInitialValues, RejectedLinesAreReportedAndTheAcceptedOnesKept) {
    AppFixture app;
    // Z occurs in no formula, so its line is rejected. The lines before it define everything
    // needed, and the state therefore counts as complete in spite of the error message.
    app.LoadPredPrey(std::string(PredPreyValues) + "Z = 1\n");
    EXPECT_EQ(
        app.Dialogs.TakeLog(),
        (Log{"file: Specify the file with formulas", "file: Specify the file with initial values",
             "box: Error while loading initial values | <none> | exclamation"}));
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1013));
}

// The two conditions are tested in this order, and both refusals come before the file dialog: the
// log shows a box and no file request.
TEST(LoadBounds, NeedsFormulasAndThenInitialValues) {
    AppFixture app;
    app.Command(1015);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"box: No formulas loaded | <none> | exclamation"});
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    app.Dialogs.TakeLog();
    app.Command(1015);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"box: No initial state loaded | <none> | exclamation"});
}

TEST(LoadBounds, StoresTheRestrictionsAndGrowsTheValuesWindow) {
    AppFixture app;
    app.LoadPredPrey();
    // Taken before loading, because the expected height is a growth relative to the window without
    // bounds.
    const int before = app.Window->ValuesWindow->GetRestrictionsHeight();
    app.CommandWithFile(1015, app.Write("predprey.bou", "0 <= X <= 1000\nY >= 0\nt <= 500\n"));
    EXPECT_EQ(app.Dialogs.TakeLog().back(), "file: Specify the file with variables' bounds");
    EXPECT_EQ(MarksOf(*app.Window), (Marks{true, true, true}));
    // The file has three lines but yields two restrictions: both limits on X share one record, Y
    // has the other, and the line for t is a step limit kept apart from them.
    EXPECT_EQ(app.Window->Model->RestrictionCount, 2);
    // One text line is added per restriction, so the step limit does not make the window taller.
    EXPECT_EQ(app.Window->ValuesWindow->GetRestrictionsHeight(),
              before + 2 * app.Window->ValuesWindow->GetLineHeight());

    // A cancelled dialog takes the mark away; the bounds stay in force.
    app.CommandWithFile(1015, std::nullopt);
    // After a cancel the mark tells the outcome of the last load command, not whether bounds are
    // in force.
    EXPECT_FALSE(app.Window->IsMenuItemChecked(1015));
    EXPECT_EQ(app.Window->Model->RestrictionCount, 2);
}

TEST(ValuesWindow, ComesBackWithTheNextLoadAfterItWasClosed) {
    AppFixture app;
    app.LoadPredPrey();
    ASSERT_TRUE(app.Window->ValuesWindow);
    // Closes the enclosing child window, as its close button would, and not just the widget
    // inside.
    app.Window->ValuesWindow->parentWidget()->close();
    app.Flush();
    EXPECT_FALSE(app.Window->ValuesWindow);
    // The model outlives the values window, so initial values can be loaded without reading the
    // formulas again, and this load creates the window anew.
    app.CommandWithFile(1013, app.Write("again.val", "X = 3\n"));
    ASSERT_TRUE(app.Window->ValuesWindow);
    EXPECT_EQ(app.Window->ValuesWindow->windowTitle(), "Current variable values");
}

} // namespace
} // namespace zorv::test
