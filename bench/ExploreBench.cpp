// A Lyapunov parameter plane of the Henon map (a from 1 to 1.4, b from 0 to 0.3), 1000
// steps a point: on one thread, on every core, and a plain C++ loop doing the same
// arithmetic (float steps, a double tangent vector, its norm and logarithm) for comparison.
// The grid side is the benchmark's argument: the full 2000 x 2000 takes minutes on one
// thread, so both are measured at 500 x 500 as well. The CPU column is the whole process's:
// on a machine shared with other work, CPU / Time says how many cores the run got, and the
// CPU of one thread against that of every core what the threads cost in extra work.

#include "analysis/Lyapunov.h"
#include "analysis/RunFamily.h"
#include "files/FormulaFileParser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace zorv::bench {
namespace {

constexpr uint64_t StepsPerPoint = 1000;

std::unique_ptr<FormulaSystem> Henon() {
    std::istringstream formulas("dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n");
    std::ostringstream log;
    auto model = ReadFormulaFile(formulas, log);
    model->PrepareRunState();
    model->ConstValues[1] = 1.4f;
    model->ConstValues[2] = 0.3f;
    model->ResetToInitialState();
    return model;
}

float GridValue(double from, double to, std::size_t k, std::size_t count) {
    return static_cast<float>(from + static_cast<double>(k) * (to - from) /
                                         static_cast<double>(count - 1));
}

void PlaneOnThreads(benchmark::State& state, unsigned threads) {
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto model = Henon();
    const ValueTarget a = *FindValueTarget(*model, "a");
    const ValueTarget b = *FindValueTarget(*model, "b");
    std::vector<double> exponents(side * side);
    for (auto _ : state) {
        RunFamily family(*model, threads);
        const auto estimators = family.MakeOnEveryWorker(
            [](FormulaSystem& worker) { return std::make_unique<LyapunovEstimator>(worker, 1); });
        const LyapunovSettings settings{0, StepsPerPoint, 1};
        family.Sweep(
            side * side, ChunkSizeFor(side * side, threads),
            [&](FormulaSystem& worker, std::size_t k, unsigned w) {
                SetValue(worker, a, GridValue(1.0, 1.4, k % side, side));
                SetValue(worker, b, GridValue(0.0, 0.3, k / side, side));
                worker.ResetToInitialState();
                estimators[w]->Run(settings, &exponents[k]);
            },
            [](WorkQueue::Chunk) { return true; });
        benchmark::DoNotOptimize(exponents.data());
    }
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["points"] = benchmark::Counter(static_cast<double>(side * side),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HenonLyapunovPlaneOneThread(benchmark::State& state) {
    PlaneOnThreads(state, 1);
}
void BM_HenonLyapunovPlaneEveryCore(benchmark::State& state) {
    PlaneOnThreads(state, WorkQueue::EveryCore());
}
// How the time falls with the threads, on a smaller plane.
void BM_HenonLyapunovPlaneThreads(benchmark::State& state) {
    PlaneOnThreads(state, static_cast<unsigned>(state.range(1)));
}

// The same arithmetic written out by hand, on one thread: what the general machinery costs.
void BM_HenonLyapunovPlanePlainLoop(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    std::vector<double> exponents(side * side);
    for (auto _ : state) {
        for (std::size_t k = 0; k < side * side; ++k) {
            const float a = GridValue(1.0, 1.4, k % side, side);
            const float b = GridValue(0.0, 0.3, k / side, side);
            float x = 0.0f;
            float y = 0.0f;
            double u = 1.0 / std::sqrt(1.25);
            double v = 0.5 / std::sqrt(1.25);
            double sum = 0.0;
            uint64_t made = 0;
            for (; made < StepsPerPoint; ++made) {
                // The tangent map at the state the step starts from.
                const double nu = -2.0 * a * x * u + v;
                const double nv = static_cast<double>(b) * u;
                const float nx = static_cast<float>(
                    1.0 - static_cast<double>(static_cast<float>(static_cast<float>(a * x) * x)) +
                    y);
                const float ny = b * x;
                if (!std::isfinite(nx))
                    break;
                x = nx;
                y = ny;
                const double norm = std::sqrt(nu * nu + nv * nv);
                sum += std::log(norm);
                u = nu / norm;
                v = nv / norm;
            }
            exponents[k] = made > 0 ? sum / static_cast<double>(made) : 0.0;
        }
        benchmark::DoNotOptimize(exponents.data());
    }
    state.counters["points"] = benchmark::Counter(static_cast<double>(side * side),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_HenonLyapunovPlaneOneThread)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_HenonLyapunovPlaneEveryCore)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_HenonLyapunovPlaneThreads)
    ->ArgsProduct({{200}, {1, 2, 4, 8, 16}})
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_HenonLyapunovPlanePlainLoop)->Arg(500)->Arg(2000)->Unit(benchmark::kSecond);

} // namespace
} // namespace zorv::bench
