// The model window: the formula file's text, Apply that reads it again with the plots kept
// (those whose variables are gone close), a text that does not read, and Save.

#include "app/ModelWindow.h"
#include "WorkbenchTestSupport.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The text replaced as typing replaces it: the document is then modified.
void TypeText(QPlainTextEdit& editor, const QString& text) {
    // This is a cursor of the test's own on the editor's document, not the one the user sees.
    // setPlainText would not do here: it leaves the document unmodified, and the tests of unsaved
    // edits need a modified one.
    QTextCursor cursor(editor.document());
    // A new cursor stands at position 0 with nothing selected. Without this selection insertText
    // would put the new text in front of the old one instead of replacing it.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// The command must have set ModelEditor by the time it returns, as the pointer is dereferenced at
// once. The reference holds only while that window lives.
ModelWindow& OpenModelWindow(AppFixture& app) {
    app.Command(CmModelWindow);
    return *app.Window->ModelEditor;
}

TEST(ModelWindow, ShowsTheFormulaFileInForce) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    ModelWindow& window = OpenModelWindow(app);
    // Compared as a whole string, so a changed line end or a lost last newline would fail as well.
    EXPECT_EQ(window.Editor()->toPlainText().toStdString(), LorenzFormulas);
    EXPECT_EQ(window.windowTitle(), "Model - lorenz.frm");
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(window.FindingList()->count(), 0);
}

TEST(ModelWindow, ApplyKeepsThePlotsRangesAndColoursAndClosesThoseOfARemovedVariable) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("lorenz.val", LorenzValues));
    // Set on the old model by hand. Apply puts a new model in its place, so the two numbers arrive
    // there only if they are carried over.
    app.Window->Model->ColorCount = 5;
    app.Window->Model->ColorStepInterval = 40;
    PlotWindow* kept = MakePlot(app, 1, 2, -20, 20, -30, 30);
    PlotWindow::Settings settings = kept->CurrentSettings();
    // These ranges differ from the -20..20 and -30..30 given to MakePlot, so the checks below can
    // tell the current ranges from SetRanges. All four numbers are exact in binary, which lets
    // EXPECT_EQ compare floats.
    settings.Ranges = {-2.5f, 7.25f, 0.125f, 9.5f};
    settings.DrawPoints = true;
    settings.SkipSteps = 3;
    kept->ApplySettings(settings);
    // The geometry is taken from the parent widget, which frames the plot; the plot's own geometry
    // is relative to that frame and would not show a move.
    const QRect place = kept->parentWidget()->geometry();
    // Variable 3 is the one the new text drops. A QPointer turns null when its window is
    // destroyed, where a plain pointer would dangle.
    QPointer<PlotWindow> removed = MakePlot(app, 1, 3, -20, 20, 0, 50);
    // Apply is to meet a run in progress, so the run is restarted and taken three ticks on. The
    // log is emptied after that, leaving just the boxes of Apply for the check below.
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 3));
    app.Dialogs.TakeLog();

    ModelWindow& window = OpenModelWindow(app);
    // X and Y stay variables 1 and 2, so the plot of 1 and 2 keeps both its axes, while the plot
    // of 1 and 3 loses Z. The constant s is still used, which lets the test look up its value
    // afterwards.
    TypeText(*window.Editor(), QStringLiteral("dX/dt= X + h*s*(Y - X);\n"
                                              "dY/dt= Y - h*X;\n"));
    ASSERT_TRUE(window.IsModified());
    ASSERT_TRUE(window.Apply());
    AppFixture::Flush();

    EXPECT_EQ(app.Window->Model->VarCount, 2);
    EXPECT_TRUE(removed.isNull());
    ASSERT_EQ(app.Window->PlotWindows(), std::vector<PlotWindow*>{kept});
    const PlotWindow::Settings after = kept->CurrentSettings();
    EXPECT_EQ(after.Ranges.XFrom, -2.5f);
    EXPECT_EQ(after.Ranges.XTo, 7.25f);
    EXPECT_EQ(after.Ranges.YFrom, 0.125f);
    EXPECT_EQ(after.Ranges.YTo, 9.5f);
    // SetRanges still holds what MakePlot was given, -20 and 30, not the -2.5 and 9.5 applied
    // later: the two sets of ranges are carried over separately.
    EXPECT_EQ(after.SetRanges.XFrom, -20.0f);
    EXPECT_EQ(after.SetRanges.YTo, 30.0f);
    EXPECT_TRUE(after.DrawPoints);
    EXPECT_EQ(after.SkipSteps, 3);
    EXPECT_EQ(kept->parentWidget()->geometry(), place);
    EXPECT_EQ(app.Window->Model->ColorCount, 5);
    EXPECT_EQ(app.Window->Model->ColorStepInterval, 40);
    // The values file in force was read again (its line of Z refused now), and the run starts
    // again from the initial state.
    EXPECT_TRUE(app.Window->InitialState->AllDefined());
    // The new text names s but gives it no number, so 10 can only come from the values file.
    EXPECT_EQ(ValueOf(*app.Window->Model, *FindValueTarget(*app.Window->Model, "s")), 10.0f);
    // One box for the whole file: the refused line is reported, yet s from the same file took
    // effect. A bad line does not undo the good ones.
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{
                  "box: Error while loading initial values | <none> | exclamation"}));
    ASSERT_TRUE(app.Window->RunDialog);
    // An assertion, because the first state is read next and an empty list has none.
    ASSERT_GT(kept->Picture().States().Size(), 0u);
    EXPECT_EQ(kept->Picture().States()[0].Ordinal, 3); // a new trajectory, its first 3 skipped
    // The kept window draws the new model as a window made for it now does.
    PlotWindow* fresh = MakePlot(app, 1, 2, -20, 20, -30, 30);
    // Both windows need the same ranges, points setting and skipped steps, or their pictures would
    // differ for reasons that have nothing to do with the model.
    fresh->ApplySettings(after);
    // The kept window already holds states from before the fresh one existed. Restarting lets both
    // draw the same trajectory from its beginning.
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 4));
    // Two null images compare equal, so without this check the next line could pass with nothing
    // drawn.
    ASSERT_FALSE(kept->Picture().Picture().isNull());
    EXPECT_EQ(kept->Picture().Picture(), fresh->Picture().Picture());
}

TEST(ModelWindow, ATextThatDoesNotReadChangesNothingAndIsMarked) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("lorenz.val", LorenzValues));
    PlotWindow* plot = MakePlot(app, 1, 2, -20, 20, -30, 30);
    // Kept as an address to compare, never dereferenced: the very same model object must stay in
    // force, not an equal one read again.
    const FormulaSystem* oldModel = app.Window->Model.get();
    app.Dialogs.TakeLog();
    ModelWindow& window = OpenModelWindow(app);
    // The plus has no right operand, and the error lies on the first line, which is why the
    // finding must begin with "1:".
    TypeText(*window.Editor(), QStringLiteral("dX/dt= X + ;\n"));
    EXPECT_FALSE(window.Apply());
    AppFixture::Flush();
    EXPECT_EQ(app.Window->Model.get(), oldModel);
    EXPECT_EQ(app.Window->PlotWindows(), std::vector<PlotWindow*>{plot});
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{
                  "box: Errors in the formulas: nothing was changed | <none> | exclamation"}));
    // item(0) gives null for an empty list, so the count is asserted before the item is used.
    ASSERT_GE(window.FindingList()->count(), 1);
    EXPECT_TRUE(window.FindingList()->item(0)->text().startsWith(QStringLiteral("1:")))
        << window.FindingList()->item(0)->text().toStdString();
    EXPECT_FALSE(window.Editor()->extraSelections().isEmpty());
    // The formula file is as it was.
    QFile file(app.Directory.filePath("lorenz.frm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), LorenzFormulas);
}

TEST(ModelWindow, ReloadReadsTheChangedFileAndABrokenOneChangesNothing) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("lorenz.val", LorenzValues));
    PlotWindow* plot = MakePlot(app, 1, 3, -20, 20, 0, 50);
    // The files change on disk behind the program's back. W comes after Z, so variables 1 and 3 of
    // the plot are still X and Z.
    app.Write("lorenz.frm", std::string(LorenzFormulas) + "dW/dt= W;\n");
    app.Write("lorenz.val", std::string(LorenzValues) + "W = 2\n");
    app.Dialogs.TakeLog();
    app.Command(CmReload);
    // An empty log also shows the order of reading: had the values been read into the old model, W
    // would be unknown there and its line refused with a box.
    EXPECT_EQ(app.Dialogs.TakeLog(), std::vector<std::string>{});
    EXPECT_EQ(app.Window->Model->VarCount, 4);
    EXPECT_EQ(app.Window->PlotWindows(), std::vector<PlotWindow*>{plot});
    ASSERT_TRUE(app.Window->RunDialog);
    // Taken after the good reload, so the broken one is measured against the model with four
    // variables, not the first one with three.
    const FormulaSystem* model = app.Window->Model.get();
    app.Write("lorenz.frm", "dX/dt= (;\n");
    app.Command(CmReload);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{
                  "box: Errors in the formulas: nothing was changed | <none> | exclamation"}));
    EXPECT_EQ(app.Window->Model.get(), model);
    EXPECT_EQ(app.Window->Model->VarCount, 4);
    EXPECT_EQ(app.Window->PlotWindows(), std::vector<PlotWindow*>{plot});
}

TEST(ModelWindow, AFileThatDidNotReadIsMendedAndApplied) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("broken.frm", "dX/dt= X +;\n"));
    // Unlike Apply and Reload, the load command leaves no model when the text does not read. The
    // model window must open all the same, with the broken text and its findings.
    ASSERT_EQ(app.Window->Model, nullptr);
    ModelWindow& window = OpenModelWindow(app);
    EXPECT_EQ(window.Editor()->toPlainText(), "dX/dt= X +;\n");
    ASSERT_GE(window.FindingList()->count(), 1);
    EXPECT_TRUE(window.FindingList()->item(0)->text().startsWith(QStringLiteral("1:")));
    // The tip in the editor carries the same line number as the list, counted from 1.
    EXPECT_EQ(window.Editor()->LineTips.front().first, 1);
    TypeText(*window.Editor(), QStringLiteral("dX/dt= X + 1;\n"));
    app.Dialogs.TakeLog();
    ASSERT_TRUE(window.Apply());
    ASSERT_NE(app.Window->Model, nullptr);
    // A good Apply has to clear both the list and the marks left by the failed read.
    EXPECT_EQ(window.FindingList()->count(), 0);
    EXPECT_TRUE(window.Editor()->extraSelections().isEmpty());
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadFormulas));
}

TEST(ModelWindow, UnsavedEditsAskBeforeTheyAreLost) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    ModelWindow& window = OpenModelWindow(app);
    TypeText(*window.Editor(), QStringLiteral("dX/dt= 2*X;\n"));
    const std::string question = "box: The formulas in the model window are not saved. Discard "
                                 "the changes? | <none> | question";
    app.Dialogs.TakeLog();
    // No: nothing is asked for, nothing changes.
    app.Dialogs.Answers.push_back(BoxAnswer::No);
    // One answer is queued before each of the four ways to lose the text: Open model, the load
    // command, closing the model window and closing the main window.
    app.Command(CmOpenModel);
    app.Dialogs.Answers.push_back(BoxAnswer::No);
    app.Command(CmLoadFormulas);
    app.Dialogs.Answers.push_back(BoxAnswer::No);
    // close() gives false when the window refuses its close event, so the window is still there
    // for the checks below.
    EXPECT_FALSE(window.parentWidget()->close());
    app.Dialogs.Answers.push_back(BoxAnswer::No);
    EXPECT_FALSE(app.Window->close());
    // Four questions and no "file:" entry: the question comes before the file dialog, and No keeps
    // the dialog from opening.
    EXPECT_EQ(app.Dialogs.TakeLog(), (std::vector<std::string>(4, question)));
    // Still the three variables of the file: typed text reaches the model through Apply, which is
    // not called here.
    EXPECT_EQ(app.Window->Model->VarCount, 3);
    EXPECT_EQ(window.Editor()->toPlainText(), "dX/dt= 2*X;\n");
    // Yes: the command goes on.
    app.CommandWithFile(CmOpenModel, app.Write("predprey.frm", PredPreyFormulas));
    // No answer was queued this time and the command still went on, so the fixture answers Yes
    // when its queue is empty.
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{question, "file: Specify the file with formulas"}));
    EXPECT_EQ(app.Window->Model->VarCount, 2);
    EXPECT_EQ(window.Editor()->toPlainText().toStdString(), PredPreyFormulas);
    EXPECT_FALSE(window.IsModified());
}

TEST(ModelWindow, SaveWritesTheTextToTheFormulaFile) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    ModelWindow& window = OpenModelWindow(app);
    TypeText(*window.Editor(), QStringLiteral("dX/dt= 2*X;\n"));
    ASSERT_TRUE(window.Save());
    // Once the text is in the file there is nothing left to lose, so the modified mark must go.
    EXPECT_FALSE(window.IsModified());
    QFile file(app.Directory.filePath("lorenz.frm"));
    // Read back from disk through a separate QFile, so the check does not rest on what the window
    // believes it wrote.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "dX/dt= 2*X;\n");
}

} // namespace
} // namespace zorv::test
