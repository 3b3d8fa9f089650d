// What watching an orbit for a rounding cycle costs: the same run with the watch and without,
// on the fastest engine, in single and in double precision (argument "double"). Every case
// alternates batches of runs (each of about half a millisecond) without and with the watch in
// the same process, and reports the median of their ratios, watched / unwatched, as "ratio" (CPU
// time, so that other work on the machine weighs little), and the CPU time of an unwatched run,
// "unwatched_us". First the bare iterations of 40000 steps, a visit that only sums a value, where a
// step is cheapest and the watch weighs most (the logistic and Henon maps, predator-prey, a lattice
// of a thousand variables); then the runs the tools make: an orbit diagram's point (1000 transient
// and 200 recorded iterations, RecordOrbit), a plane's period point (PeriodFinder, 1000 + 1000), a
// zorv-batch run of 20000 steps written as CSV (RunModel), and the Henon map's Lyapunov estimate of
// 10^5 iterations from (0, 0) as `zorv-explore lyapunov` makes it, whose cycle in single precision
// (period 27059 from step 45453) is found and located on a second run (in double the orbit does not
// come back: the watch runs all along). The counter "period" is the cycle the watch found (0:
// none), so that a ratio is read for what it covers. Pin it: taskset -c N zorv_bench
// --benchmark_filter=BM_Watch\|Point\|BatchCsv\|FromZero

#include "BenchModels.h"

#include "analysis/FamilyPoints.h"
#include "analysis/Iterations.h"
#include "analysis/Measures.h"
#include "analysis/OrbitCycles.h"
#include "analysis/Sweeps.h"
#include "batch/BatchRun.h"
#include "batch/CsvWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace zorv::bench {
namespace {

constexpr uint64_t OrbitIterations = 40000;

// The Henon map as the example writes it (a*X*X, not a*X^2), from (0, 0).
std::unique_ptr<FormulaSystem> HenonExample() {
    return BuildModel(
        {{"X", "Y"}, {"1 A X * X * - Y +", "B X *"}, {0.0f, 0.0f}, {"A", "B"}, {1.4f, 0.3f}});
}

// The model in the precision the benchmark's argument asks for, on the fastest engine.
std::unique_ptr<FormulaSystem> InPrecision(const benchmark::State& state,
                                           std::unique_ptr<FormulaSystem> model) {
    if (state.range(0) != 0)
        model = InDouble(std::move(model));
    model->SelectEngine(EngineKind::Jit);
    return model;
}

// Runs run(watched) in batches, unwatched and watched in turn, two pairs in the orders AB BA
// (so that the first batch of a pair has no advantage), and sets the counters from their CPU
// times: "ratio", the median over the pairs of pairs.
template <typename Run> void Pair(benchmark::State& state, Run&& run) {
    const auto cpu = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
    const double before = cpu();
    run(false);
    const double once = std::max(cpu() - before, 1e-7);
    const int batch = std::max(1, static_cast<int>(5e-4 / once));
    const auto time = [&](bool watched) {
        const double start = cpu();
        for (int k = 0; k < batch; ++k)
            run(watched);
        return cpu() - start;
    };
    std::vector<double> ratios;
    double plain = 0.0;
    for (auto _ : state) {
        const double unwatched = time(false);
        const double watched = time(true) + time(true);
        const double again = time(false);
        ratios.push_back(watched / (unwatched + again));
        plain += unwatched + again;
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["unwatched_us"] =
        plain * 1e6 / static_cast<double>(2 * std::max<std::size_t>(ratios.size(), 1) * batch);
}

void WatchOrbit(benchmark::State& state, std::unique_ptr<FormulaSystem> made) {
    const auto model = InPrecision(state, std::move(made));
    CycleWatch watch(*model);
    double sum = 0.0;
    Pair(state, [&](bool watched) {
        model->ResetToInitialState();
        watch.Restart();
        Iterate(*model, OrbitIterations, [&](const Iteration& it) {
            if (watched)
                watch.Observe(it);
            sum += it.Values[1];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    });
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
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
    const auto model = InPrecision(state, HenonMap());
    CycleWatch watch(*model);
    std::vector<float> values(200);
    Pair(state, [&](bool watched) {
        model->ResetToInitialState();
        watch.Restart();
        benchmark::DoNotOptimize(
            RecordOrbit(*model, 1, 1000, 200, values.data(), nullptr, watched ? &watch : nullptr));
    });
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_PeriodPointHenon(benchmark::State& state) {
    const auto model = InPrecision(state, HenonMap());
    CycleWatch watch(*model);
    PeriodFinder finder(*model, 64);
    Pair(state, [&](bool watched) {
        model->ResetToInitialState();
        watch.Restart();
        benchmark::DoNotOptimize(
            finder.Run({1000, 1000, 64, 1e-5}, nullptr, watched ? &watch : nullptr));
    });
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_BatchCsvHenon(benchmark::State& state) {
    const auto model = InPrecision(state, HenonMap());
    CycleWatch watch(*model);
    Pair(state, [&](bool watched) {
        model->ResetToInitialState();
        watch.Restart();
        std::ostringstream out;
        std::ostringstream err;
        CsvWriter csv(out);
        const RunLimits limits{2000, 20000, true, nullptr};
        RunModel(*model, limits, &csv, err, nullptr, watched ? &watch : nullptr);
        csv.Flush();
        benchmark::DoNotOptimize(out.tellp());
    });
    state.counters["period"] = static_cast<double>(watch.Period().value_or(0));
}

void BM_LyapunovHenonFromZero(benchmark::State& state) {
    const auto model = InPrecision(state, HenonExample());
    const LyapunovSettings settings{1000, 100000, 1};
    uint64_t period = 0;
    Pair(state, [&](bool watched) {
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
    });
    state.counters["period"] = static_cast<double>(period);
}

// In single and in double precision, 60 pairs of pairs of batches.
void Cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"double"})->Arg(0)->Arg(1)->Iterations(60)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WatchLogistic)->Apply(Cases);
BENCHMARK(BM_WatchHenon)->Apply(Cases);
BENCHMARK(BM_WatchPredatorPrey)->Apply(Cases);
BENCHMARK(BM_WatchLattice1000)->Apply(Cases);
BENCHMARK(BM_OrbitPointHenon)->Apply(Cases);
BENCHMARK(BM_PeriodPointHenon)->Apply(Cases);
BENCHMARK(BM_BatchCsvHenon)->Apply(Cases);
BENCHMARK(BM_LyapunovHenonFromZero)->Apply(Cases);

} // namespace
} // namespace zorv::bench
