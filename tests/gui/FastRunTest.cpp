// The run controls beyond Restart and Continue: "Fast" (remembered), "Run N steps…", "One
// call", Space and Ctrl+R; a fast run draws the same pictures as a run of one call per tick.

#include "AppTestSupport.h"
#include "app/CommandIds.h"
#include "app/RunDialog.h"
#include "model/FormulaSystem.h"
#include "platform/AppSettings.h"
#include "views/PlotWindow.h"
#include "views/RunStepsDlg.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

// The log entry of the box shown when a run pauses: its text, an empty title and no icon.
const std::string PauseBox = "box: Pause in calculations |  | none";

const char* const HenonFormulas = "dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n";
const char* const HenonValues = "X = 0\nY = 0\na = 1.4\nb = 0.3\n";

// The formulas go first because the values name the variables and parameters that the formulas
// define.
void LoadHenon(AppFixture& app) {
    app.CommandWithFile(CmLoadFormulas, app.Write("henon.frm", HenonFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("henon.val", HenonValues));
}

// Points in one plot, lines in the other, the step along one axis.
std::vector<PlotWindow*> AddPlots(AppFixture& app) {
    // The second plot's first axis reaches 3000, so a run of 2,000 steps stays inside it. The main
    // window is given as parent, and the vector just points at the plots.
    std::vector<PlotWindow*> plots{
        new PlotWindow(app.Window.get(), *app.Window->Model, 1, 2, -1.5f, 1.5f, -0.5f, 0.5f),
        new PlotWindow(app.Window.get(), *app.Window->Model, 0, 1, 0, 3000, -1.5f, 1.5f)};
    for (PlotWindow* plot : plots) {
        plot->ShowAsMdiChild();
        plot->resize(300, 200);
    }
    QCoreApplication::processEvents(); // the paints that measure
    plots[0]->ToolAction(PlotWindow::Tool::DrawPoints)->trigger();
    return plots;
}

// "Run N steps…" with the number typed into its dialog.
void RunSteps(AppFixture& app, const QString& steps) {
    // The dialog is modal, so the command below does not return while it is open. The timer is set
    // beforehand and fires inside the dialog's own event loop, where it can type the number and
    // press OK.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<RunStepsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->SetControlText(RunStepsDlg::IdSteps, steps);
        dialog->Command(IdOk);
    });
    app.Command(CmRunSteps);
}

// Ticks until the run dialog has ended its run, then OK.
void FinishRun(AppFixture& app) {
    // A failed ASSERT leaves this helper alone; the calling test goes on to its own checks.
    ASSERT_TRUE(app.Window->RunDialog);
    RunDialog& dialog = *app.Window->RunDialog;
    // The Break button is enabled as long as the run goes on. The limit on ticks turns a run that
    // does not end into a failure at the OK button instead of a hanging test.
    for (int tick = 0; tick < 100000 && dialog.BreakButton()->isEnabled(); ++tick) {
        // The tick is called by hand, so the test does not wait for the real timer.
        dialog.TimerTick();
        app.Flush();
    }
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();
    app.Flush();
}

class RunControls : public testing::Test {
protected:
    // The setting outlives the window, so it is removed even after a failed check; otherwise the
    // next test could start with Fast on.
    ~RunControls() override { AppSettings().remove(QStringLiteral("run/fast")); }
};

TEST_F(RunControls, FastIsOffByDefaultAndRemembered) {
    {
        // The blocks destroy one application before the next is made, so a value seen in the
        // second can come only from the stored settings. The third then shows that switching off
        // is remembered as well.
        AppFixture app;
        EXPECT_FALSE(app.Window->FastRuns());
        EXPECT_FALSE(app.Window->IsMenuItemChecked(CmFast));
        app.Command(CmFast);
        EXPECT_TRUE(app.Window->FastRuns());
        EXPECT_TRUE(app.Window->IsMenuItemChecked(CmFast));
    }
    {
        AppFixture app;
        EXPECT_TRUE(app.Window->FastRuns());
        EXPECT_TRUE(app.Window->IsMenuItemChecked(CmFast));
        app.Command(CmFast);
    }
    AppFixture app;
    EXPECT_FALSE(app.Window->FastRuns());
}

TEST_F(RunControls, RunStepsPausesAfterTheCallThatMakesThemUp) {
    AppFixture app;
    app.LoadPredPrey();
    // Taking the log empties it, so later comparisons see just the boxes shown from here on.
    app.Dialogs.TakeLog();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<RunStepsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ControlText(RunStepsDlg::IdSteps), "1000");
        dialog->SetControlText(RunStepsDlg::IdSteps, "0"); // refused, the dialog stays
        dialog->Command(IdOk);
        // The same dialog is still open after the refused 0, and the spaces around 25 must not
        // matter.
        dialog->SetControlText(RunStepsDlg::IdSteps, " 25 ");
        dialog->Command(IdOk);
    });
    app.Command(CmRunSteps);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: " + RunStepsMessage.toStdString() + " | <none> | exclamation"});
    FinishRun(app);
    EXPECT_EQ(app.Window->Model->StepCounter, 30); // three calls of ten steps
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
    // The next dialog is to offer the 25 that was typed, not the 30 steps that were made.
    EXPECT_EQ(app.Window->StepsToOffer, 25);

    // A cancelled dialog runs nothing.
    app.Dialogs.Answers.clear();
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<RunStepsDlg*>(QApplication::activeModalWidget()))
            dialog->Command(IdCancel);
    });
    app.Command(CmRunSteps);
    EXPECT_FALSE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->Model->StepCounter, 30);
}

TEST_F(RunControls, OneCallMakesOneEngineCallWithoutTheRunDialog) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("c.frm", "dX/dt= X + 1;\n"));
    app.CommandWithFile(CmLoadInitialValues, app.Write("c.val", "X = 0\n"));
    // With ten steps to a call, the first call ends at 10, inside the bound, and the second at 20,
    // beyond it.
    app.CommandWithFile(CmLoadBounds, app.Write("c.bou", "t <= 15\n"));
    ProbeChild* probe = app.AddProbe();
    app.Dialogs.TakeLog();
    app.Command(CmOneCall);
    EXPECT_FALSE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->Model->StepCounter, 10);
    EXPECT_EQ(probe->Messages, std::vector<int>{UM_UPDATE});
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
    // The call that reaches the bound tells so.
    app.Command(CmOneCall);
    // The count is 20 and not 16: the call makes its ten steps in full before the bound is
    // reported.
    EXPECT_EQ(app.Window->Model->StepCounter, 20);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=15 no more keeps | "
                  "Calculations are finished | none"});
}

TEST_F(RunControls, SpacePausesAndContinuesAndCtrlRRestarts) {
    AppFixture app;
    app.LoadPredPrey();
    app.Dialogs.TakeLog();
    EXPECT_EQ(app.Window->MenuAction(CmPauseOrContinue)->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(app.Window->MenuAction(CmRestart)->shortcut(), QKeySequence("Ctrl+R"));
    // Shortcuts work in the active window, so the window is made active before any key is sent.
    QApplication::setActiveWindow(app.Window.get());
    QTest::keyClick(app.Window.get(), Qt::Key_Space);
    app.Flush();
    ASSERT_TRUE(app.Window->RunDialog);
    app.Window->RunDialog->TimerTick();
    // Starting the run already made one call of ten steps, and this tick makes the second.
    EXPECT_EQ(app.Window->Model->StepCounter, 20);
    QTest::keyClick(app.Window.get(), Qt::Key_Space);
    app.Flush();
    EXPECT_FALSE(app.Window->RunDialog);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
    QTest::keyClick(app.Window.get(), Qt::Key_Space);
    app.Flush();
    ASSERT_TRUE(app.Window->RunDialog);
    // Continuing goes on from 20, while the restart below counts from zero again and shows 10
    // after its first call.
    EXPECT_EQ(app.Window->Model->StepCounter, 30);
    QTest::keyClick(app.Window.get(), Qt::Key_R, Qt::ControlModifier);
    app.Flush();
    ASSERT_TRUE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->Model->StepCounter, 10);
    // Ctrl+R during a run ends that run with the break box instead of the pause box.
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{"box: Break of calculations |  | none"});
}

// The same 2,000 steps, once one call per tick and once fast, in ticks of 37 calls: the same
// pictures, the same kept states, the same step shown.
TEST_F(RunControls, AFastRunDrawsThePicturesOfOneCallPerTick) {
    std::vector<QImage> pictures[2];
    std::size_t kept[2] = {};
    QString progress[2];
    for (int fast = 0; fast <= 1; ++fast) {
        AppFixture app;
        LoadHenon(app);
        if (fast == 1)
            app.Command(CmFast);
        const std::vector<PlotWindow*> plots = AddPlots(app);
        // 2,000 steps are 200 calls, which 37 does not divide. Five full ticks make 1,850 steps,
        // and the sixth has to stop after 15 calls.
        app.Window->FastCallsPerTick = 37;
        RunSteps(app, QStringLiteral("2000"));
        ASSERT_TRUE(app.Window->RunDialog);
        EXPECT_EQ(app.Window->RunDialog->Fast, fast == 1);
        // The text is read before any tick made by hand, so it shows the first tick alone: one
        // call is 10 steps, 37 calls are 370.
        progress[fast] = app.Window->RunDialog->ProgressText();
        FinishRun(app);
        EXPECT_EQ(app.Window->Model->StepCounter, 2000);
        // The images are copied out because the application and its plots are gone at the end of
        // each pass.
        for (PlotWindow* plot : plots)
            pictures[fast].push_back(plot->Picture().Picture());
        kept[fast] = plots[1]->Picture().States().Size();
        if (fast == 1)
            app.Command(CmFast);
    }
    EXPECT_EQ(progress[0], "step 10");
    EXPECT_EQ(progress[1], "step 370");
    ASSERT_EQ(pictures[0].size(), 2u);
    // Two null images would compare equal, so the picture is first shown to exist.
    EXPECT_FALSE(pictures[0][0].isNull());
    EXPECT_EQ(pictures[1], pictures[0]);
    // One state is kept for each step, not for each call, which would give 200.
    EXPECT_EQ(kept[0], 2000u);
    EXPECT_EQ(kept[1], 2000u);
}

} // namespace
} // namespace zorv::test
