// zorv-batch's run on a coupled logistic lattice: 1000 variables, 1000 engine calls, with and
// without CSV, and the share of the time the engine takes.

#include "batch/BatchRun.h"
#include "batch/CsvWriter.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace zorv {
namespace {

constexpr int LatticeSize = 1000;
constexpr int32_t EngineCalls = 1000;

std::string Cell(int i) {
    return "X" + std::to_string(i);
}

// Each cell follows the logistic map of itself and, with weight e, of its two neighbours on a
// ring: a convex mix, so every value stays within [0, 1] and no variable becomes undefined.
std::string LatticeFormulas() {
    std::string text;
    for (int i = 1; i <= LatticeSize; ++i) {
        const std::string self = Cell(i);
        const std::string left = Cell(i == 1 ? LatticeSize : i - 1);
        const std::string right = Cell(i == LatticeSize ? 1 : i + 1);
        text += "d" + self + "/dt= (1 - e)*r*" + self + "*(1 - " + self + ") + e/2*r*(" + left +
                "*(1 - " + left + ") + " + right + "*(1 - " + right + "));\n";
    }
    return text;
}

std::string LatticeValues() {
    std::string text = "r = 3.9\ne = 0.1\nt = 0\n";
    for (int i = 1; i <= LatticeSize; ++i) {
        const double phase = std::fmod(i * 0.6180339887, 1.0);
        text += Cell(i) + " = " + std::to_string(0.1 + 0.8 * phase) + "\n";
    }
    return text;
}

struct Lattice {
    std::unique_ptr<FormulaSystem> Model;
    InitialState State;
    Lattice() {
        std::istringstream formulas(LatticeFormulas());
        std::ostringstream log;
        Model = ReadFormulaFile(formulas, log);
        if (!Model)
            return;
        Model->PrepareRunState();
        State.AttachModel(*Model);
        std::istringstream values(LatticeValues());
        if (!ReadInitialValues(State, values) || !State.AllDefined())
            Model.reset();
    }
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each iteration times the engine alone (the same calls, no hooks) and then the whole run,
// both from the initial state, and reports the split.
void BM_BatchRun(benchmark::State& state) {
    const bool withCsv = state.range(0) != 0;
    static Lattice lattice;
    if (!lattice.Model) {
        state.SkipWithError("the lattice model did not load");
        return;
    }
    FormulaSystem& model = *lattice.Model;
    const std::filesystem::path csvPath =
        std::filesystem::temp_directory_path() / "zorv-batch-bench.csv";
    std::ostringstream messages;
    const RunLimits limits{EngineCalls, std::nullopt, true};
    double engineSeconds = 0.0;
    double runSeconds = 0.0;
    std::uintmax_t csvBytes = 0;
    for (auto _ : state) {
        model.ResetToInitialState();
        auto start = std::chrono::steady_clock::now();
        for (int32_t call = 0; call < EngineCalls; ++call)
            model.Step();
        const double engine = Seconds(std::chrono::steady_clock::now() - start);

        model.ResetToInitialState();
        messages.str("");
        start = std::chrono::steady_clock::now();
        if (withCsv) {
            std::ofstream file(csvPath, std::ios::binary | std::ios::trunc);
            CsvWriter csv(file);
            csv.WriteHeader(model);
            csv.WriteCurrentState(model);
            RunModel(model, limits, &csv, messages);
            csv.Flush();
        } else {
            RunModel(model, limits, nullptr, messages);
        }
        const double run = Seconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(run);
        engineSeconds += engine;
        runSeconds += run;
        if (withCsv)
            csvBytes = std::filesystem::file_size(csvPath);
        benchmark::DoNotOptimize(model.Values.data());
    }
    std::filesystem::remove(csvPath);
    const double steps = static_cast<double>(model.StepCounter - model.StartStep);
    state.counters["steps_per_s"] = benchmark::Counter(
        steps * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["engine_share"] = runSeconds > 0.0 ? engineSeconds / runSeconds : 0.0;
    state.counters["csv_MB"] = static_cast<double>(csvBytes) / 1e6;
}

BENCHMARK(BM_BatchRun)
    ->ArgName("csv")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace zorv
