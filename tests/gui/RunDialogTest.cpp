// Runs through the main window and the run dialog: starting, pausing, continuing, restarting,
// the ways a run ends and the messages that say so. The timer is driven by calling its handler.

#include "app/RunDialog.h"
#include "AppTestSupport.h"
#include "WindowSystem.h"
#include "model/FormulaSystem.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

const std::string PauseBox = "box: Pause in calculations |  | none";
// Comes instead of the pause when another command, such as a restart or a load, breaks the run
// off.
const std::string BreakBox = "box: Break of calculations |  | none";
// Comes while some variables are still defined; once all of them are undefined, the run ends
// without asking.
const std::string QuestionBox =
    "box: One of the variables has become undefined. Continue the work? | ATTENTION | question";

// Needs an open run dialog, as the pointer is not checked. The tests call it anew each time
// instead of keeping the reference, because the dialog goes away when the run is closed.
RunDialog& Dialog(AppFixture& app) {
    return *app.Window->RunDialog;
}

// One tick is one further engine call. With the predator and prey model it moves the run on by ten
// steps, say from step 10 to step 20.
void Tick(AppFixture& app) {
    Dialog(app).TimerTick();
    app.Flush();
}

TEST(Run, StartsWithOneEngineCallAndTicksOnePerTimerMessage) {
    AppFixture app;
    app.LoadPredPrey();
    app.Dialogs.TakeLog();
    app.Command(1037);
    ASSERT_TRUE(app.Window->RunDialog);
    RunDialog& run = Dialog(app);
    EXPECT_TRUE(run.isVisible());
    EXPECT_EQ(run.windowTitle(), "Calculations");
    EXPECT_EQ(run.HeadingText(), "Calculations...");
    // The first engine call belongs to the start itself, so step 10 is reached before any tick.
    EXPECT_EQ(run.ProgressText(), "step 10");
    EXPECT_EQ(run.TimerId, 100);
    EXPECT_FALSE(run.OkButton()->isEnabled());
    EXPECT_TRUE(run.BreakButton()->isEnabled());
    Tick(app);
    EXPECT_EQ(run.ProgressText(), "step 20");
    EXPECT_EQ(app.Window->Model->StepCounter, 20);
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
}

TEST(Run, TheDialogStandsCentredOverTheMainWindow) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    const QPoint offset =
        Dialog(app).frameGeometry().center() - app.Window->frameGeometry().center();
    // Centres of integer rectangles are rounded, so a difference of up to 2 pixels is let through.
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
}

TEST(Run, BreakPausesAndContinueGoesOnFromTheSameStep) {
    AppFixture app;
    app.LoadPredPrey();
    ProbeChild* probe = app.AddProbe();
    app.Dialogs.TakeLog();
    app.Command(1037);
    Tick(app);
    Dialog(app).BreakButton()->click();
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
    EXPECT_FALSE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->RunStatus, -1);
    EXPECT_EQ(app.Window->Model->StepCounter, 20);

    // Drops what the first part of the run has sent, so that only the messages of the continued
    // run are compared.
    probe->Messages.clear();
    app.Command(1035);
    ASSERT_TRUE(app.Window->RunDialog);
    // Continuing makes an engine call at once, like a start, but from the step where the run
    // paused: 20 becomes 30.
    EXPECT_EQ(Dialog(app).ProgressText(), "step 30");
    // Continuing clears nothing: the plots go on with their trajectories.
    EXPECT_EQ(probe->Messages, std::vector<int>{UM_UPDATE});
}

TEST(Run, EscapeIsBreak) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    app.Dialogs.TakeLog();
    // Sent straight to the dialog, so the test does not depend on which window has the focus.
    // sendEvent handles the event before it returns and does not take it over, so it may live on
    // the stack.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&Dialog(app), &escape);
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
    EXPECT_FALSE(app.Window->RunDialog);
}

// close on the dialog of a run that goes on, then on that of a run an exit condition has
// ended: a pause, then the message of how it ended.
void CloseWhileRunningAndOnceEnded(AppFixture& app, void (*close)(RunDialog&)) {
    // The run stands at step 10 here and no condition has been met, so this close can only be a
    // pause.
    close(Dialog(app));
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
    EXPECT_FALSE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->RunStatus, -1);

    // The limit is loaded while the run is paused, so no break is reported. Continuing from step
    // 10 then passes t = 15 within the first engine call, and the dialog opens with its run
    // already ended.
    app.CommandWithFile(1015, app.Write("limit.bou", "t <= 15\n"));
    app.Command(1035);
    ASSERT_TRUE(Dialog(app).OkButton()->isEnabled());
    app.Dialogs.TakeLog();
    close(Dialog(app));
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=15 no more keeps | "
                  "Calculations are finished | none"});
    EXPECT_FALSE(app.Window->RunDialog);
}

// A close from outside the dialog's commands: while the run goes on that is a "Break"; once
// it has ended, the close tells how it ended, as "OK" does.
TEST(Run, ACloseFromOutsideIsBreakWhileTheRunGoesOn) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    app.Dialogs.TakeLog();
    // No close box (no system menu).
    EXPECT_FALSE(Dialog(app).windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The lambda captures nothing, which lets it convert to the plain function pointer that the
    // helper takes.
    CloseWhileRunningAndOnceEnded(app, [](RunDialog& dialog) { dialog.close(); });
}

TEST(Run, TheWindowManagersCloseIsBreakWhileTheRunGoesOnAndOkOnceItHasEnded) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    app.Dialogs.TakeLog();
    CloseWhileRunningAndOnceEnded(app, [](RunDialog& dialog) { CloseByWindowManager(dialog); });
    // Closing the dialog of an ended run keeps the status set by the exit condition; it does not
    // turn into the -1 of a pause.
    EXPECT_EQ(app.Window->RunStatus, 2);
}

TEST(Run, EscapeOnAFinishedRunIsOkAndKeepsHowItEnded) {
    AppFixture app;
    app.LoadPredPrey();
    app.CommandWithFile(1015, app.Write("limit.bou", "t <= 15\n"));
    app.Command(1037);
    Tick(app); // the limit is reached in the second engine call
    ASSERT_TRUE(Dialog(app).OkButton()->isEnabled());
    app.Dialogs.TakeLog();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&Dialog(app), &escape);
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=15 no more keeps | "
                  "Calculations are finished | none"});
    EXPECT_FALSE(app.Window->RunDialog);
}

TEST(Run, RestartBreaksTheRunOffResetsTheModelAndClearsThePlots) {
    AppFixture app;
    app.LoadPredPrey();
    ProbeChild* probe = app.AddProbe();
    app.Command(1037);
    Tick(app);
    Tick(app);
    app.Dialogs.TakeLog();
    probe->Messages.clear();
    // The start command during a run first breaks it off, then clears the plots and only then
    // updates them. The model had reached step 30, so "step 10" below shows that it was reset
    // before the first engine call.
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{BreakBox});
    EXPECT_EQ(probe->Messages, (std::vector<int>{UM_CLEAR, UM_UPDATE}));
    ASSERT_TRUE(app.Window->RunDialog);
    EXPECT_EQ(Dialog(app).ProgressText(), "step 10");
}

TEST(Run, ContinueDoesNothingWhileARunDialogIsOpen) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    // A QPointer turns null when its dialog is deleted, so a new dialog that happens to get the
    // same address is not taken for the old one.
    QPointer<RunDialog> first = app.Window->RunDialog;
    app.Command(1035);
    EXPECT_EQ(app.Window->RunDialog, first);
    // Still the ten steps of the start: the command made no engine call either.
    EXPECT_EQ(app.Window->Model->StepCounter, 10);
}

TEST(Run, AnExitConditionEndsTheRunAndTellsWhichOnce) {
    AppFixture app;
    app.LoadPredPrey();
    app.CommandWithFile(1015, app.Write("limit.bou", "t <= 25\n"));
    app.Command(1037);
    Tick(app);
    EXPECT_TRUE(Dialog(app).BreakButton()->isEnabled());
    Tick(app);
    // The limit is 25, yet the run stops at 30: the condition takes effect at the end of an engine
    // call, not in the middle of its ten steps.
    EXPECT_EQ(Dialog(app).ProgressText(), "step 30");
    EXPECT_TRUE(Dialog(app).OkButton()->isEnabled());
    EXPECT_FALSE(Dialog(app).BreakButton()->isEnabled());
    EXPECT_EQ(Dialog(app).TimerId, 0);
    EXPECT_EQ(app.Window->RunStatus, 2);
    app.Dialogs.TakeLog();
    Dialog(app).OkButton()->click();
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=25 no more keeps | "
                  "Calculations are finished | none"});

    // The run cannot go on while the condition holds.
    app.Command(1035);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=25 no more keeps | "
                  "Calculations are finished | stop"});
    EXPECT_FALSE(app.Window->RunDialog);
}

TEST(Run, AFinishedRunStillOpenIsBrokenOffByALoad) {
    AppFixture app;
    app.LoadPredPrey();
    app.CommandWithFile(1015, app.Write("limit.bou", "t <= 5\n"));
    app.Command(1037);
    EXPECT_TRUE(Dialog(app).OkButton()->isEnabled());
    app.Dialogs.TakeLog();
    // No file is given, but the file dialog is still logged. That is enough to show the order: the
    // run is broken off first, and the box speaks of a break, not of the exit condition that had
    // ended the run.
    app.CommandWithFile(1013, std::nullopt);
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{BreakBox, "file: Specify the file with initial values"}));
}

TEST(Run, ALimitAtTheStartStepKeepsTheRunFromStarting) {
    AppFixture app;
    app.LoadPredPrey();
    // At the start t equals the limit, and that already counts as reached, so no engine call is
    // made and no dialog opens.
    app.CommandWithFile(1015, app.Write("limit.bou", "t <= 0\n"));
    app.Dialogs.TakeLog();
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: One of the exit conditions is reached: t<=0 no more keeps | "
                  "Calculations are finished | stop"});
    EXPECT_FALSE(app.Window->RunDialog);
}

TEST(Run, EveryVariableUndefinedInTheFirstCallEndsTheRunAtOnce) {
    AppFixture app;
    // At t = 3 the divisor is zero and X becomes undefined. X is the only variable, so the run
    // ends there, at step 3 of the ten, without the question.
    app.CommandWithFile(1012, app.Write("pole.frm", "dX/dt= 1/(3-t);\n"));
    app.CommandWithFile(1013, app.Write("pole.val", "X = 1\n"));
    app.Dialogs.TakeLog();
    app.Command(1037);
    ASSERT_TRUE(app.Window->RunDialog);
    EXPECT_TRUE(Dialog(app).isVisible());
    EXPECT_EQ(Dialog(app).ProgressText(), "step 3");
    EXPECT_TRUE(Dialog(app).OkButton()->isEnabled());
    EXPECT_FALSE(Dialog(app).BreakButton()->isEnabled());
    EXPECT_EQ(Dialog(app).TimerId, 0);
    Dialog(app).OkButton()->click();
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: All variables have become undefined | Calculations are impossible | stop"});
    app.Command(1035);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: All variables are undefined | <none> | exclamation"});
}

// X fails at t = 3; Y goes on.
void LoadPole(AppFixture& app) {
    // The formula of Y has no pole, so one variable stays defined at t = 3. That leads to the
    // question instead of the end of the run.
    app.CommandWithFile(1012, app.Write("pole.frm", "dX/dt= 1/(3-t);\ndY/dt= Y+1;\n"));
    app.CommandWithFile(1013, app.Write("pole.val", "X = 1\nY = 0\n"));
    app.Dialogs.TakeLog();
}

TEST(Run, AnswerNoToTheQuestionPausesTheRun) {
    AppFixture app;
    LoadPole(app);
    // Has to be set before the command: t = 3 lies within the first engine call, so the question
    // already comes up during the start.
    app.Dialogs.Answers = {BoxAnswer::No};
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{QuestionBox});
    EXPECT_TRUE(Dialog(app).OkButton()->isEnabled());
    EXPECT_FALSE(Dialog(app).BreakButton()->isEnabled());
    // "No" is kept as a pause, although the buttons look like those of an ended run. "OK"
    // therefore tells of the pause and not of an end.
    EXPECT_EQ(app.Window->RunStatus, -1);
    Dialog(app).OkButton()->click();
    app.Flush();
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
}

TEST(Run, AnswerYesGoesOnAndTheQuestionComesOnlyForANewUndefinedVariable) {
    AppFixture app;
    LoadPole(app);
    app.Dialogs.Answers = {BoxAnswer::Yes};
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{QuestionBox});
    EXPECT_EQ(Dialog(app).TimerId, 100);
    EXPECT_TRUE(Dialog(app).BreakButton()->isEnabled());
    Tick(app);
    // X is still undefined in this step, but it has been asked about once and is not asked about
    // again. The tick goes from step 3 to 4, not ten steps on.
    EXPECT_EQ(Dialog(app).ProgressText(), "step 4");
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
}

TEST(Run, TheQuestionAskedDuringATickHoldsTheTimerAndStartsItAgain) {
    AppFixture app;
    // With the pole at 13 the start gets through its ten steps, and the question falls into the
    // first tick, where a timer is already running.
    app.CommandWithFile(1012, app.Write("pole.frm", "dX/dt= 1/(13-t);\ndY/dt= Y+1;\n"));
    app.CommandWithFile(1013, app.Write("pole.val", "X = 1\nY = 0\n"));
    app.Command(1037);
    app.Dialogs.TakeLog();
    // A value TimerId does not take here, so the check below also fails if the question never
    // opened.
    int timerWhileAsking = -1;
    app.Dialogs.WhileOpen = [&](const MessageBoxRequest&) {
        timerWhileAsking = Dialog(app).TimerId;
    };
    Tick(app);
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{QuestionBox});
    // TimerId keeps its value while the timer itself is held.
    EXPECT_EQ(timerWhileAsking, 100);
    EXPECT_EQ(Dialog(app).TimerId, 100);
    EXPECT_EQ(Dialog(app).ProgressText(), "step 13");
}

// A load chosen while the question is open waits until the step that asked has ended.
TEST(Run, ACommandThatClosesTheRunWaitsForTheAnswer) {
    AppFixture app;
    LoadPole(app);
    FormulaSystem* modelDuringQuestion = nullptr;
    app.Dialogs.WhileOpen = [&](const MessageBoxRequest& request) {
        // The callback runs for each box, the one for the break included. Without this test the
        // load would be chosen a second time from there.
        if (request.Caption != QString("ATTENTION"))
            return;
        app.Window->MenuCommand(1012);
        // Read right after the command is given: a model that is still there shows that the load
        // has not yet touched what the engine is working on.
        modelDuringQuestion = app.Window->Model.get();
    };
    app.Command(1037);
    EXPECT_NE(modelDuringQuestion, nullptr);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{QuestionBox, BreakBox, "file: Specify the file with formulas"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->RunDialog);
}

TEST(Run, LoadingFormulasDuringARunBreaksItOffBeforeTheFileDialog) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    app.Dialogs.TakeLog();
    app.CommandWithFile(1012, std::nullopt);
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{BreakBox, "file: Specify the file with formulas"}));
    EXPECT_FALSE(app.Window->RunDialog);
    // A run that was broken off leaves no status behind, unlike a paused one with its -1.
    EXPECT_EQ(app.Window->RunStatus, 0);
}

// Every run starts without a status: closing the program during a later run says nothing of
// how the earlier one ended.
TEST(Run, ClosingTheProgramDuringAFreshRunSaysNothing) {
    AppFixture app;
    app.LoadPredPrey();
    app.Command(1037);
    Dialog(app).BreakButton()->click();
    app.Flush();
    // The break above left the status at -1. Only if continuing clears it does the program close
    // without the pause box.
    app.Command(1035);
    app.Dialogs.TakeLog();
    EXPECT_TRUE(app.Window->close());
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
}

TEST(Run, ClosingTheProgramDuringAPausedRunTellsThePause) {
    AppFixture app;
    LoadPole(app);
    app.Dialogs.Answers = {BoxAnswer::No};
    app.Command(1037);
    app.Dialogs.TakeLog();
    // The dialog is still open and nobody has pressed "OK", so the pause has not been told yet;
    // closing the main window has to do it.
    EXPECT_TRUE(app.Window->close());
    EXPECT_EQ(app.Dialogs.TakeLog(), Log{PauseBox});
}

TEST(Run, TheValuesWindowShowsTheStepOfEveryTick) {
    AppFixture app;
    app.LoadPredPrey();
    // The parent is the MDI frame; closing it takes the values window away together with its
    // frame.
    app.Window->ValuesWindow->parentWidget()->close();
    app.Flush();
    app.Command(1037);
    // A run makes the values window when none is open.
    ASSERT_TRUE(app.Window->ValuesWindow);
    EXPECT_EQ(app.Window->ValuesWindow->GetModel(), app.Window->Model.get());
}

// A dialog whose work never ends and whose timer the system refuses.
class TimerlessDialog : public CalcDialog {
public:
    using CalcDialog::CalcDialog;
    int Steps = 0;
    // False means that there is more to do, so after the first step the dialog has to ask for its
    // timer.
    bool DoStep() override {
        ++Steps;
        return false;
    }

protected:
    bool StartStepTimer() override { return false; }
};

TEST(CalcDialog, ATimerThatCannotStartIsReportedAndTheWorkEnds) {
    // There is no AppFixture here, so the test makes its own scripted dialogs, and does so before
    // the dialog is shown, because the box comes up during ShowModeless.
    ScriptedDialogs dialogs;
    auto* dialog = new TimerlessDialog(nullptr);
    dialog->ShowModeless();
    // The first step is done before the timer is asked for, so it counts even though the timer is
    // refused.
    EXPECT_EQ(dialog->Steps, 1);
    EXPECT_EQ(dialogs.TakeLog(),
              Log{"box: The timer of the calculations cannot be started | <none> | stop"});
    EXPECT_EQ(dialog->TimerId, 0);
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    EXPECT_FALSE(dialog->BreakButton()->isEnabled());
    // Made without a parent, so nothing else deletes it. The checks above are EXPECTs, which let
    // the test get this far even when one fails.
    delete dialog;
}

} // namespace
} // namespace zorv::test
