// The orbit diagram window's computation against zorv-explore orbit with the same settings
// and threads: the logistic map, r from 2.5 to 4 at 4000 values, 20000 transient and 200
// recorded steps. The window is opened through the main window's menu over the loaded model
// and drawn once its points are in; zorv-explore runs in this process with --csv to a file.
// The argument is the threads (0: every core). The counter "ratio" is the window's time over
// zorv-explore's; the aim is at most 1.2.

#include "app/BackgroundSweep.h"
#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/OrbitDiagramWindow.h"
#include "explore/ExploreOptions.h"
#include "explore/ExploreSession.h"
#include "platform/AppSettings.h"
#include "platform/RecordingDialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::bench {
namespace {

// Each iteration times the same sweep twice, first in a window driven through menu commands, then
// through the command line of zorv-explore parsed and run in this process. Both sides build their
// settings from the constants below and return only the seconds of the computation, with loading
// and parsing outside the clock. The benchmark reports the window's time as its own and both times
// as counters.
const char* const LogisticFormulas = "dX/dt= r*X*(1 - X);\n";
const char* const LogisticValues = "X = 0.2\nr = 3.7\nt = 0\n";
// ExploreRun spells this range out again as text in its --vary argument, so the two must change
// together.
constexpr double From = 2.5;
constexpr double To = 4.0;
constexpr std::size_t Count = 4000;
constexpr uint64_t Transient = 20000;
// One sweep makes 4000 * (20000 + 200) = 80,800,000 steps of the map.
constexpr std::size_t Record = 200;

QString Write(const QTemporaryDir& dir, const QString& name, const char* text) {
    // The names repeat in every run, so the old content is truncated. The file is closed when this
    // object goes out of scope, so the text is on disk before the caller uses the path.
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return file.fileName();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double WindowRun(const QTemporaryDir& dir, unsigned threads) {
    RecordingDialogs dialogs;
    MainWindow main;
    main.resize(1200, 800);
    main.show();
    // Each path is queued before the menu command that asks for a file. The formulas come first,
    // because the values belong to the loaded model.
    dialogs.Files.push_back(Write(dir, "logistic.frm", LogisticFormulas));
    main.MenuCommand(CmLoadFormulas);
    dialogs.Files.push_back(Write(dir, "logistic.val", LogisticValues));
    main.MenuCommand(CmLoadInitialValues);
    main.MenuCommand(CmOrbitDiagram);
    OrbitDiagramWindow& window = *main.LastOrbitDiagram;
    // Starting from the window's own settings keeps its choice for whatever is not set below.
    OrbitDiagramSettings settings = window.Settings();
    settings.From = From;
    settings.To = To;
    settings.Count = Count;
    settings.Transient = Transient;
    settings.Record = Record;
    settings.Threads = threads;
    // Events left over from showing and opening the windows are handled before the clock starts.
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    window.Start(settings);
    // Start only begins the computation, so the wait must come before the picture for the time to
    // cover all points.
    window.WaitForResults();
    benchmark::DoNotOptimize(window.Picture());
    return Seconds(start);
}

double ExploreRun(const QTemporaryDir& dir, unsigned threads) {
    const std::string formulas = Write(dir, "logistic.frm", LogisticFormulas).toStdString();
    const std::string values = Write(dir, "logistic.val", LogisticValues).toStdString();
    const std::string log = dir.filePath("parse.log").toStdString();
    const std::string csv = dir.filePath("orbit.csv").toStdString();
    const std::string vary = "r=2.5:4:" + std::to_string(Count);
    const std::string transient = std::to_string(Transient);
    const std::string record = std::to_string(Record);
    const std::string threadCount = std::to_string(threads);
    // These views point into the strings above, which have to stay alive while the words are in
    // use.
    const std::vector<std::string_view> words = {
        "orbit",    "--vary",  vary,        "--plot",    "X",        "--transient", transient,
        "--record", record,    "--threads", threadCount, "--values", values,        "--log",
        log,        "--quiet", "--csv",     csv,         formulas};
    const ExploreCommandLine line = ParseExploreCommandLine(words);
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    RunExplore(line.Options, out, err);
    return Seconds(start);
}

void BM_OrbitDiagramWindowAgainstExplore(benchmark::State& state) {
    QTemporaryDir dir;
    // The settings go to the temporary directory before a main window exists, which keeps the
    // user's own settings out of the run.
    UseSettingsFile(dir.filePath("zorv.ini"));
    // Argument 0 is resolved to a count here, so both sides get the same number of threads.
    const unsigned threads =
        state.range(0) == 0 ? BackgroundSweep::EveryCore() : static_cast<unsigned>(state.range(0));
    double window = 0;
    double explore = 0;
    for (auto _ : state) {
        window = WindowRun(dir, threads);
        explore = ExploreRun(dir, threads);
        state.SetIterationTime(window);
    }
    // The counters hold the last iteration's times; 1.2 s against 1.0 s would give a ratio of 1.2.
    state.counters["window_s"] = window;
    state.counters["explore_s"] = explore;
    state.counters["ratio"] = window / explore;
}
// UseManualTime makes the library take the time given to SetIterationTime, so ExploreRun does not
// count in it.
BENCHMARK(BM_OrbitDiagramWindowAgainstExplore)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorv::bench

int main(int argc, char** argv) {
    // Qt chooses its platform when the application object is built, so the default is set before
    // that, and a value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the arguments it knows from argc and argv, and the benchmark library then parses
    // the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
