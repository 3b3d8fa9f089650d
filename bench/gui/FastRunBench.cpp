// A fast run in the simulator against zorv-batch drawing one picture of the same run: the
// Hénon map, 10^6 steps, with four plot windows (Y/X, X/Y, X/t, Y/t, 400 x 300) and the values
// window, every tick's paints delivered as the event loop would. The simulator is driven
// through its main window, its menu commands and its run dialog's timer handler; zorv-batch
// runs in this process with --png. The counter "ratio" is the simulator's steps per second
// over zorv-batch's; the aim is at least 0.5.

#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/RunDialog.h"
#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "model/FormulaSystem.h"
#include "platform/AppSettings.h"
#include "platform/RecordingDialogs.h"
#include "views/PlotWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <string_view>

namespace zorv::bench {
namespace {

constexpr int64_t Steps = 1'000'000;
const char* const HenonFormulas = "dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n";
const char* const HenonValues = "X = 0\nY = 0\na = 1.4\nb = 0.3\n";

QString Write(const QTemporaryDir& dir, const QString& name, const char* text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return file.fileName();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds for the run in the simulator, fast.
double SimulatorRun(const QTemporaryDir& dir) {
    RecordingDialogs dialogs;
    MainWindow main;
    main.resize(1400, 900);
    main.show();
    dialogs.Files.push_back(Write(dir, "henon.frm", HenonFormulas));
    main.MenuCommand(CmLoadFormulas);
    dialogs.Files.push_back(Write(dir, "henon.val", HenonValues));
    main.MenuCommand(CmLoadInitialValues);
    const float t = static_cast<float>(Steps);
    const struct {
        int16_t X, Y;
        float XFrom, XTo, YFrom, YTo;
    } plots[] = {{1, 2, -1.5f, 1.5f, -0.5f, 0.5f},
                 {2, 1, -0.5f, 0.5f, -1.5f, 1.5f},
                 {0, 1, 0, t, -1.5f, 1.5f},
                 {0, 2, 0, t, -0.5f, 0.5f}};
    for (const auto& p : plots) {
        auto* plot = new PlotWindow(&main, *main.Model, p.X, p.Y, p.XFrom, p.XTo, p.YFrom, p.YTo);
        plot->ShowAsMdiChild();
        plot->resize(400, 300);
    }
    QCoreApplication::processEvents();
    if (!main.FastRuns())
        main.MenuCommand(CmFast);
    const auto start = std::chrono::steady_clock::now();
    main.MenuCommand(CmRestart);
    while (main.RunDialog && main.Model->StepCounter < Steps) {
        main.RunDialog->TimerTick();
        QCoreApplication::processEvents();
    }
    const double seconds = Seconds(start);
    main.MenuCommand(CmFast);
    return seconds;
}

// Seconds for zorv-batch --steps 1000000 --png.
double BatchRun(const QTemporaryDir& dir) {
    const std::string formulas = Write(dir, "henon.frm", HenonFormulas).toStdString();
    const std::string values = Write(dir, "henon.val", HenonValues).toStdString();
    const std::string log = dir.filePath("parse.log").toStdString();
    const std::string png = dir.filePath("henon.png").toStdString();
    const std::string steps = std::to_string(Steps);
    const std::string_view words[] = {
        "--values",  values,     "--log",     log,        "--steps",
        steps,       "--png",    png,         "--plot",   "X,Y",
        "--x-range", "-1.5:1.5", "--y-range", "-0.5:0.5", "--quiet-diagnostics",
        formulas};
    const CommandLine line = ParseCommandLine(words);
    BatchOptions options = line.Options;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    RunBatch(options, out, err);
    return Seconds(start);
}

void BM_FastRunAgainstBatchPng(benchmark::State& state) {
    QTemporaryDir dir;
    UseSettingsFile(dir.filePath("zorv.ini"));
    double simulator = 0;
    double batch = 0;
    for (auto _ : state) {
        simulator = SimulatorRun(dir);
        batch = BatchRun(dir);
        state.SetIterationTime(simulator);
    }
    state.counters["simulator_steps_per_s"] = static_cast<double>(Steps) / simulator;
    state.counters["batch_png_steps_per_s"] = static_cast<double>(Steps) / batch;
    state.counters["ratio"] = batch / simulator;
}
BENCHMARK(BM_FastRunAgainstBatchPng)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorv::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
