// A plot window's CSV is the run's own trajectory: after a run in the simulator it holds the
// same bytes as zorv-batch's CSV of the same run, the state the run started from first.

#include "AppTestSupport.h"
#include "app/RunDialog.h"
#include "batch/BatchRun.h"
#include "model/FormulaSystem.h"
#include "views/PlotWindow.h"

#include <QAction>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sstream>

namespace zorv::test {
namespace {

std::string Example(const std::string& name) {
    QFile file(QStringLiteral(ZORV_EXAMPLES "/") + QString::fromStdString(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

QByteArray Contents(const QString& name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct RunCase {
    const char* Model;
    int Calls; // engine calls of the run in both tools
};

class PlotCsvRun : public testing::TestWithParam<RunCase> {};

TEST_P(PlotCsvRun, EqualsTheBatchCsvOfTheSameRun) {
    const RunCase run = GetParam();
    const std::string model = run.Model;
    AppFixture app;
    const QString formulas =
        app.Write(QString::fromStdString(model + ".frm"), Example(model + ".frm"));
    const QString values =
        app.Write(QString::fromStdString(model + ".val"), Example(model + ".val"));
    app.CommandWithFile(1012, formulas);
    app.CommandWithFile(1013, values);
    ASSERT_NE(app.Window->Model, nullptr);
    auto* plot = new PlotWindow(app.Window.get(), *app.Window->Model, 1, 2, -2, 2, -2, 2);
    plot->ShowAsMdiChild();

    app.Command(1037); // the first engine call
    ASSERT_TRUE(app.Window->RunDialog);
    RunDialog& dialog = *app.Window->RunDialog;
    // Until the calls are made or the run ends by itself (all variables undefined).
    for (int call = 2; call <= run.Calls && dialog.BreakButton()->isEnabled(); ++call) {
        dialog.TimerTick();
        app.Flush();
    }
    (dialog.BreakButton()->isEnabled() ? dialog.BreakButton() : dialog.OkButton())->click();
    app.Flush();
    const QString plotCsv = app.Directory.filePath("plot.csv");
    app.Dialogs.SaveFiles.push_back(plotCsv);
    plot->ToolAction(PlotWindow::Tool::SaveCsv)->trigger();

    BatchOptions options;
    options.FormulaFile = formulas.toStdString();
    options.ValuesFiles = {values.toStdString()};
    options.LogFile = app.Directory.filePath("batch.log").toStdString();
    options.Calls = run.Calls;
    options.CallsGiven = true;
    options.CsvFile = app.Directory.filePath("batch.csv").toStdString();
    options.QuietDiagnostics = true;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunBatch(options, out, err), 0);

    const QByteArray batch = Contents(app.Directory.filePath("batch.csv"));
    EXPECT_FALSE(batch.isEmpty());
    EXPECT_EQ(Contents(plotCsv), batch);
}

// The undefined example's X is undefined from step 3 on, within the first call, and the run
// ends at step 4 with every variable undefined; the Hénon map runs 10^4 steps.
INSTANTIATE_TEST_SUITE_P(Examples, PlotCsvRun,
                         testing::Values(RunCase{"undefined", 100}, RunCase{"henon", 1000}),
                         [](const auto& info) { return std::string(info.param.Model); });

} // namespace
} // namespace zorv::test
