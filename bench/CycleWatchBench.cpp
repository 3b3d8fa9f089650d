// What watching an orbit for a rounding cycle costs: the same run with the watch (argument 1)
// and without (0), on the fastest engine. First the bare iterations of 40000 steps, a visit that
// only sums a value, where a step is cheapest and the watch weighs most (the logistic and Henon
// maps, predator-prey, a lattice of a thousand variables); then the runs the tools make: an
// orbit diagram's point (1000 transient and 200 recorded iterations, RecordOrbit), a plane's
// period point (PeriodFinder, 1000 + 1000), a zorv-batch run of 20000 steps written as CSV
// (RunModel), and the Henon map's Lyapunov estimate of 10^5 iterations from (0, 0) as
// `zorv-explore lyapunov` makes it, whose cycle (period 27059 from step 45453) is found and
// located on a second run. The counter "period" is the cycle the watch found (0: none), so
// that a ratio is read for what it covers.

#include "BenchModels.h"

#include "analysis/FamilyPoints.h"
#include "analysis/Iterations.h"
#include "analysis/Measures.h"
#include "analysis/OrbitCycles.h"
#include "analysis/Sweeps.h"
#include "batch/BatchRun.h"
#include "batch/CsvWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <sstream>

namespace zorv::bench {
namespace {

constexpr uint64_t OrbitIterations = 40000;

// The Henon map as the example writes it (a*X*X, not a*X^2), from (0, 0).
std::unique_ptr<FormulaSystem> HenonExample() {
    return BuildModel(
        {{"X", "Y"}, {"1 A X * X * - Y +", "B X *"}, {0.0f, 0.0f}, {"A", "B"}, {1.4f, 0.3f}});
}

void WatchOrbit(benchmark::State& state, const std::unique_ptr<FormulaSystem>& model) {
    model->SelectEngine(EngineKind::Jit);
    const bool watched = state.range(0) != 0;
    CycleWatch watch(*model);
    double sum = 0.0;
    for (auto _ : state) {
        model->ResetToInitialState();
        watch.Restart();
        Iterate(*model, OrbitIterations, [&](const Iteration& it) {
            if (watched)
                watch.Observe(it);
            sum += it.Values[1];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
    state.counters["iterations"] = benchmark::Counter(
        static_cast<double>(state.iterations() * OrbitIterations), benchmark::Counter::kIsRate);
}

void BM_WatchLogistic(benchmark::State& state) {
    WatchOrbit(state, LogisticMap());
}
void BM_WatchHenon(benchmark::State& state) {
    WatchOrbit(state, HenonMap());
}
void BM_WatchPredatorPrey(benchmark::State& state) {
    WatchOrbit(state, PredatorPrey());
}
void BM_WatchLattice1000(benchmark::State& state) {
    WatchOrbit(state, LogisticLattice(1000));
}

void BM_OrbitPointHenon(benchmark::State& state) {
    const auto model = HenonMap();
    model->SelectEngine(EngineKind::Jit);
    const bool watched = state.range(0) != 0;
    CycleWatch watch(*model);
    std::vector<float> values(200);
    for (auto _ : state) {
        model->ResetToInitialState();
        watch.Restart();
        benchmark::DoNotOptimize(
            RecordOrbit(*model, 1, 1000, 200, values.data(), nullptr, watched ? &watch : nullptr));
    }
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_PeriodPointHenon(benchmark::State& state) {
    const auto model = HenonMap();
    model->SelectEngine(EngineKind::Jit);
    const bool watched = state.range(0) != 0;
    CycleWatch watch(*model);
    PeriodFinder finder(*model, 64);
    for (auto _ : state) {
        model->ResetToInitialState();
        watch.Restart();
        benchmark::DoNotOptimize(
            finder.Run({1000, 1000, 64, 1e-5}, nullptr, watched ? &watch : nullptr));
    }
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_BatchCsvHenon(benchmark::State& state) {
    const auto model = HenonMap();
    model->SelectEngine(EngineKind::Jit);
    const bool watched = state.range(0) != 0;
    CycleWatch watch(*model);
    for (auto _ : state) {
        model->ResetToInitialState();
        watch.Restart();
        std::ostringstream out;
        std::ostringstream err;
        CsvWriter csv(out);
        const RunLimits limits{2000, 20000, true, nullptr};
        RunModel(*model, limits, &csv, err, nullptr, watched ? &watch : nullptr);
        csv.Flush();
        benchmark::DoNotOptimize(out.tellp());
    }
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_LyapunovHenonFromZero(benchmark::State& state) {
    const auto model = HenonExample();
    model->SelectEngine(EngineKind::Jit);
    const LyapunovSettings settings{1000, 100000, 1};
    const bool watched = state.range(0) != 0;
    uint64_t period = 0;
    for (auto _ : state) {
        model->ResetToInitialState();
        if (watched) {
            const RunExponents run = ExponentsOfRun(*model, settings);
            period = run.Cycle ? run.Cycle->Period : 0;
            benchmark::DoNotOptimize(run.Values.data());
        } else {
            LyapunovEstimator estimator(*model, settings.Directions);
            double exponent = 0.0;
            estimator.Run(settings, &exponent);
            benchmark::DoNotOptimize(exponent);
        }
    }
    state.counters["period"] = static_cast<double>(period);
}

BENCHMARK(BM_WatchLogistic)->Arg(0)->Arg(1);
BENCHMARK(BM_WatchHenon)->Arg(0)->Arg(1);
BENCHMARK(BM_WatchPredatorPrey)->Arg(0)->Arg(1);
BENCHMARK(BM_WatchLattice1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrbitPointHenon)->Arg(0)->Arg(1);
BENCHMARK(BM_PeriodPointHenon)->Arg(0)->Arg(1);
BENCHMARK(BM_BatchCsvHenon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LyapunovHenonFromZero)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorv::bench
