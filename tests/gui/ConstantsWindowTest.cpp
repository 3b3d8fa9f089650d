// The constants window: a slider moved or a number entered sets the value as the values line
// does, bit for bit, and starts the run again; a refused number; the values saved read back.

#include "app/ConstantsWindow.h"
#include "WorkbenchTestSupport.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "files/ValueTargets.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <sstream>

namespace zorv::test {
namespace {

// The model as the files and then the values lines give it, without the simulator.
struct ReferenceModel {
    // Declared before State, which is attached to it, so the model is destroyed after the state.
    std::unique_ptr<FormulaSystem> Model;
    zorv::InitialState State;

    // The steps build on each other: the formulas give the model, the model is prepared and
    // attached to the state, and only then can values be read into it. The lines come last so that
    // they override the values file, as a change made in the running application does.
    ReferenceModel(const std::string& formulas, const std::string& values,
                   const std::vector<std::string>& lines) {
        std::istringstream file(formulas);
        std::ostringstream log;
        Model = ReadFormulaFile(file, log, nullptr);
        Model->PrepareRunState();
        State.AttachModel(*Model);
        std::istringstream valuesFile(values);
        ReadInitialValues(State, valuesFile);
        for (const std::string& line : lines)
            ApplySetting(State, line);
    }
};

// The formulas are loaded before the values, which set the names the formulas bring in. The window
// is opened last, so its lines start from the loaded values.
ConstantsWindow& OpenConstants(AppFixture& app) {
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("lorenz.val", LorenzValues));
    app.Command(CmConstantsWindow);
    return *app.Window->ConstantsList;
}

TEST(ConstantsWindow, ListsEveryConstantAndStartValueWithARangeAboutIt) {
    AppFixture app;
    ConstantsWindow& window = OpenConstants(app);
    std::vector<std::string> names;
    for (const auto& line : window.Lines())
        names.push_back(line.Name + " " + line.Value->text().toStdString() + " [" +
                        line.RangeFrom->text().toStdString() + ", " +
                        line.RangeTo->text().toStdString() + "] " +
                        std::to_string(line.Slider->value()));
    // Each range runs from 0 to twice the value, which puts the slider in the middle of its 1000
    // steps: R is 28, so its range is 0 to 56 and its slider stands at 500.
    EXPECT_EQ(names,
              (std::vector<std::string>{"H 0.01 [0, 0.02] 500", "S 10 [0, 20] 500",
                                        "R 28 [0, 56] 500", "B 2.5 [0, 5] 500", "X 1 [0, 2] 500",
                                        "Y 1 [0, 2] 500", "Z 1 [0, 2] 500"}));
    // Twice zero would give a range without width, so zero gets -1 to 1. For a negative value the
    // ends change places: -3 gives -6 to 0.
    EXPECT_EQ(ConstantsWindow::DefaultRange(0), (std::pair{-1.0f, 1.0f}));
    EXPECT_EQ(ConstantsWindow::DefaultRange(-3), (std::pair{-6.0f, 0.0f}));
}

TEST(ConstantsWindow, ASliderMoveGivesTheStateOfTheValuesLineAndRestartsTheRun) {
    AppFixture app;
    ConstantsWindow& window = OpenConstants(app);
    PlotWindow* plot = MakePlot(app, 1, 2, -20, 20, -30, 30);
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 3));
    // The plot must already hold a good number of states, or its being cleared later would prove
    // nothing.
    ASSERT_GT(plot->Picture().States().Size(), 10u);
    // Empties the log, so that the check at the end sees only what the two changes asked.
    app.Dialogs.TakeLog();

    const ConstantsWindow::Line& r = *window.LineOf("R");
    r.Slider->setValue(713); // as a drag moves it: set at the next frame
    // The move alone leaves the model at 28; ApplyPendingSlider does the work of the next frame.
    EXPECT_EQ(ValueOf(*app.Window->Model, r.Target), 28.0f);
    window.ApplyPendingSlider();
    const QString text = r.Value->text();
    EXPECT_EQ(text, ConstantsWindow::SliderValueText(r, 713));
    // On the range of 0 to 56, position 713 gives 39.928, worked out in double and rounded to
    // float once.
    EXPECT_EQ(ValueOf(*app.Window->Model, r.Target), static_cast<float>(56.0 * 713 / 1000));
    const ConstantsWindow::Line& y = *window.LineOf("Y");
    y.Value->setText(QStringLiteral("0.3"));
    // setText clears the modified flag and does not signal the end of editing, so the test
    // supplies both, as typing would.
    y.Value->setModified(true);
    emit y.Value->editingFinished();

    // The small "r" is deliberate: the values line finds R in either case, while the window's own
    // setting below is written "R".
    const ReferenceModel reference(LorenzFormulas, LorenzValues,
                                   {"r=" + text.toStdString(), "Y=0.3"});
    // Bits are compared, not rounded values, so even the last digit lost between text and number
    // would show.
    EXPECT_EQ(Bits(app.Window->Model->ConstValues), Bits(reference.Model->ConstValues));
    EXPECT_EQ(Bits(app.Window->Model->InitialValues), Bits(reference.Model->InitialValues));
    EXPECT_EQ(app.Window->Sources().Settings,
              (std::vector<std::string>{"R=" + text.toStdString(), "Y=0.3"}));
    // The run started again from the initial state, its plots cleared.
    ASSERT_TRUE(app.Window->RunDialog);
    // Checked first, because the lines below read the first state.
    ASSERT_GT(plot->Picture().States().Size(), 0u);
    EXPECT_EQ(plot->Picture().States()[0].Ordinal, 0);
    EXPECT_EQ(plot->Picture().States()[0].Step, 1);
    // Each change broke the run off without a box.
    EXPECT_EQ(app.Dialogs.TakeLog(), std::vector<std::string>{});
}

TEST(ConstantsWindow, ARangeTypedOverMovesTheSliderAndStaysAcrossAReload) {
    AppFixture app;
    ConstantsWindow& window = OpenConstants(app);
    const ConstantsWindow::Line& s = *window.LineOf("S");
    s.RangeTo->setText(QStringLiteral("40"));
    emit s.RangeTo->editingFinished();
    EXPECT_EQ(s.To, 40.0f);
    // The value 10 lies a quarter of the way from 0 to 40, so the slider goes to 250 although
    // nothing but the range changed.
    EXPECT_EQ(s.Slider->value(), 250);
    EXPECT_EQ(ValueOf(*app.Window->Model, s.Target), 10.0f); // the value stays
    // A lower end of 50 is above the upper end of 40. The range is refused and the field goes back
    // to its last good text.
    s.RangeFrom->setText(QStringLiteral("50"));
    emit s.RangeFrom->editingFinished();
    EXPECT_EQ(window.findChild<QLabel*>()->text(),
              "A range needs two numbers, the second above the first");
    EXPECT_EQ(s.RangeFrom->text(), "0");
    app.Command(CmReload);
    // Looked up again and not read through s, since a reload may build the lines anew.
    const ConstantsWindow::Line& again = *window.LineOf("S");
    EXPECT_EQ(again.From, 0.0f);
    EXPECT_EQ(again.To, 40.0f);
    EXPECT_EQ(window.LineOf("R")->To, 56.0f);
}

TEST(ConstantsWindow, ARefusedNumberSaysWhyAndChangesNothing) {
    AppFixture app;
    ConstantsWindow& window = OpenConstants(app);
    const ConstantsWindow::Line& s = *window.LineOf("S");
    // The number is followed by more text, which must be refused as a whole and not read as 1.
    s.Value->setText(QStringLiteral("1 2"));
    s.Value->setModified(true);
    emit s.Value->editingFinished();
    EXPECT_EQ(ValueOf(*app.Window->Model, s.Target), 10.0f);
    EXPECT_EQ(s.Value->text(), "10");
    // The window's message must be the one the values line gives for the same input, so the
    // expected text comes from the same function.
    EXPECT_EQ(window.findChild<QLabel*>()->text().toStdString(),
              ValuesLineText(ValuesLine::TextAfterNumber, "S=1 2"));
    // A refused entry must not be kept as a setting either, or a later run from the sources would
    // meet it again.
    EXPECT_TRUE(app.Window->Sources().Settings.empty());
}

TEST(ConstantsWindow, SavedValuesReadBackToTheSameState) {
    AppFixture app;
    ConstantsWindow& window = OpenConstants(app);
    const ConstantsWindow::Line& h = *window.LineOf("H");
    // On H's range of 0 to 0.02 this gives about 0.00666, a value that tests whether the written
    // text carries the float exactly.
    h.Slider->setValue(333);
    window.ApplyPendingSlider();
    const QString saved = app.Directory.filePath("tuned.val");
    app.Dialogs.SaveFiles.push_back(saved);
    ASSERT_TRUE(window.SaveValuesAs());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    EXPECT_EQ(text, "T = 0\nX = 1\nY = 1\nZ = 1\nH = " + h.Value->text().toStdString() +
                        "\nS = 10\nR = 28\nB = 2.5\n");
    // No values lines are passed: the saved file alone has to bring back the state, the tuned H
    // included.
    const ReferenceModel reference(LorenzFormulas, text, {});
    EXPECT_EQ(Bits(app.Window->Model->ConstValues), Bits(reference.Model->ConstValues));
    EXPECT_EQ(Bits(app.Window->Model->InitialValues), Bits(reference.Model->InitialValues));
}

} // namespace
} // namespace zorv::test
