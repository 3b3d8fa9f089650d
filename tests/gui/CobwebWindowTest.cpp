// The cobweb window: its steps are the run's last ones, bit for bit as zorv-batch writes them
// for the same run, as the run goes on; a constant set anew starts the cobweb again with the
// run; the graph of the iterate; the settings reopen from its menu.

#include "app/CobwebWindow.h"
#include "ExploreWindowsSupport.h"
#include "WorkbenchTestSupport.h"
#include "app/PictureSvg.h"
#include "app/RunDialog.h"
#include "batch/BatchRun.h"
#include "model/FormulaSystem.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The header and the last `rows` rows (the cobweb shows its steps + 1 states) of zorv-batch's CSV
// of the run of `steps` steps.
std::string BatchTail(const ExampleModel& logistic, int32_t steps, std::size_t rows) {
    BatchOptions options;
    options.FormulaFile = logistic.Formulas.toStdString();
    options.ValuesFiles = {logistic.Values.toStdString()};
    // Passes on the values lines set in the application, so that a constant changed there, such as
    // r=3.2, holds for the batch run too.
    for (const std::string& line : logistic.App.Window->Sources().Settings)
        options.Settings.push_back(line);
    options.LogFile = logistic.App.Directory.filePath("batch.log").toStdString();
    options.Steps = steps;
    options.CsvFile = logistic.App.Directory.filePath("batch.csv").toStdString();
    options.QuietDiagnostics = true;
    std::ostringstream out;
    std::ostringstream err;
    // A failed run is reported with its own error text, and the helper still goes on to read the
    // file.
    EXPECT_EQ(RunBatch(options, out, err), 0) << err.str();
    const std::string csv = logistic.Saved("batch.csv");
    const std::size_t header = csv.find('\n') + 1;
    // Starts at the newline that ends the file and steps back one line end for each row. With
    // "t,X\n0,0.2\n1,0.5\n" and one row it goes from 15 to 9, and the tail is "1,0.5\n". If there
    // are fewer rows than asked for, it stops at the header's line end and gives them all.
    std::size_t from = csv.size() - 1;
    for (std::size_t k = 0; k < rows && from > header; ++k)
        from = csv.rfind('\n', from - 1);
    return csv.substr(0, header) + csv.substr(from + 1);
}

CobwebWindow& Open(ExampleModel& logistic, int steps) {
    logistic.App.Command(CmCobweb);
    // The command opens the window together with its settings dialog, so both can be fetched right
    // after it.
    CobwebWindow& window = *logistic.App.Window->LastCobweb;
    CobwebSettingsDialog& dialog = *window.SettingsDialog();
    dialog.Steps->setValue(steps);
    dialog.Ok->click();
    // Clears away what the click on OK left queued, such as the deletion of a closed dialog,
    // before a test goes on.
    AppFixture::Flush();
    return window;
}

TEST(CobwebWindow, ItsStepsAreTheRunsLastOnesAsZorvBatchWritesThem) {
    ExampleModel logistic("logistic");
    CobwebWindow& window = Open(logistic, 30);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cobweb: X"));
    // Before the run is started the cobweb holds just the initial state, at step 0.
    EXPECT_EQ(window.CsvText(), "t,X\n0,0.2\n");
    logistic.App.Command(CmRestart);
    ASSERT_TRUE(Tick(logistic.App, 7));
    // Poll brings the window up to the run's present state, so it comes before each comparison
    // with the step counter.
    window.Poll();
    const int32_t steps = logistic.App.Window->Model->StepCounter;
    // More than 40 steps make sure that the 30 shown are a true tail, with the first states of the
    // run already dropped.
    ASSERT_GT(steps, 40);
    EXPECT_EQ(window.States().size(), 31u);
    EXPECT_EQ(window.CsvText(), BatchTail(logistic, steps, 31));
    // As the run goes on.
    ASSERT_TRUE(Tick(logistic.App, 3));
    window.Poll();
    EXPECT_EQ(window.CsvText(), BatchTail(logistic, logistic.App.Window->Model->StepCounter, 31));

    // The answer is queued before the action is triggered, because the action asks for its file at
    // once.
    logistic.App.Dialogs.SaveFiles.push_back(logistic.App.Directory.filePath("cobweb.csv"));
    window.SaveCsvAction->trigger();
    EXPECT_EQ(logistic.Saved("cobweb.csv"), window.CsvText());

    const QString picture = logistic.App.Directory.filePath("cobweb.png");
    logistic.App.Dialogs.SaveFiles.push_back(picture);
    window.SavePictureAction->trigger();
    // The loaded picture is brought to one fixed pixel format first, since images of different
    // formats can compare unequal although they look the same.
    EXPECT_EQ(QImage(picture).convertToFormat(QImage::Format_RGB32), window.Picture());

    // Where SVG cannot be written there must be no action for it, and the rest of the test does
    // not apply.
    if (!WindowSvgAvailable()) {
        EXPECT_EQ(window.SaveSvgAction, nullptr);
        return;
    }
    const QString svg = logistic.App.Directory.filePath("cobweb.svg");
    logistic.App.Dialogs.SaveFiles.push_back(svg);
    window.SaveSvgAction->trigger();
    const std::string text = logistic.Saved("cobweb.svg");
    // The file must be the very text the window gives. With 31 states shown, the polylines counted
    // next come to 1 + 2 * 30 = 61.
    EXPECT_EQ(text, window.SvgText());
    // The diagonal and two lines a step of the cobweb; the graph one path.
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("polyline")),
              1 + 2 * static_cast<int>(window.States().size() - 1));
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("path")), 1);
}

TEST(CobwebWindow, AConstantSetAnewStartsTheCobwebAgainWithTheRun) {
    ExampleModel logistic("logistic");
    CobwebWindow& window = Open(logistic, 20);
    logistic.App.Command(CmRestart);
    ASSERT_TRUE(Tick(logistic.App, 5));
    window.Poll();
    const QImage before = window.Picture();
    // The line is also kept in the window's sources, from where BatchTail hands it to the batch
    // run.
    ASSERT_EQ(logistic.App.Window->SetValueLine("r=3.2"), ValuesLine::Accepted);
    ASSERT_TRUE(Tick(logistic.App, 5));
    window.Poll();
    const int32_t steps = logistic.App.Window->Model->StepCounter;
    // The 21 rows are 20 steps and the state before them. The batch run has r=3.2 from its first
    // step, so states left over from the earlier run would not match.
    EXPECT_EQ(window.CsvText(), BatchTail(logistic, steps, 21));
    EXPECT_NE(window.Picture(), before);
}

TEST(CobwebWindow, TheIterateChangesTheGraphAndTheTitle) {
    ExampleModel logistic("logistic");
    CobwebWindow& window = Open(logistic, 10);
    // No run is started in this test, so a change in the picture can come only from the iterate.
    const QImage once = window.Picture();
    window.Iterate->setValue(2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cobweb: X, iterate 2"));
    EXPECT_NE(window.Picture(), once);
    window.Iterate->setValue(1);
    // Going back to 1 must give the same picture pixel for pixel, with nothing left of the second
    // iterate.
    EXPECT_EQ(window.Picture(), once);
}

TEST(CobwebWindow, TheSettingsReopenFromItsMenuAndABadRangeIsRefused) {
    ExampleModel logistic("logistic");
    CobwebWindow& window = Open(logistic, 12);
    window.SettingsAction->trigger();
    // The dialog is fetched anew, as the one that Open filled in was closed by its OK. It has to
    // come up with the settings in force, here 12 steps.
    CobwebSettingsDialog& dialog = *window.SettingsDialog();
    EXPECT_EQ(dialog.Variable->currentText(), QStringLiteral("X"));
    EXPECT_EQ(dialog.Steps->value(), 12);
    dialog.Range->setText(QStringLiteral("1:0"));
    // Result is called before Problem is read, since it is the call that checks the range.
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Problem, QStringLiteral("The range must be LOW:HIGH with LOW below HIGH"));
    dialog.Range->setText(QStringLiteral("0:1"));
    ASSERT_TRUE(dialog.Result());
    EXPECT_EQ(dialog.Result()->Range, (std::pair{0.0f, 1.0f}));
    // The default is read from fresh settings, because the window here was opened with 12.
    EXPECT_EQ(CobwebSettings{}.Steps, 50u);
}

} // namespace
} // namespace zorv::test
