// A Lyapunov parameter plane of the Henon map (a from 1 to 1.4, b from 0 to 0.3), 1000
// steps a point, as PlaneSweep makes it (its points over lanes): on one thread, on every core,
// and a plain C++ loop doing the same arithmetic (float steps, a double tangent vector, its
// norm and logarithm) for comparison; the points one by one by the estimator beside them.
// The grid side is the benchmark's argument: the full 2000 x 2000 takes minutes on one
// thread, so both are measured at 500 x 500 as well. The CPU column is the whole process's:
// on a machine shared with other work, CPU / Time says how many cores the run got, and the
// CPU of one thread against that of every core what the threads cost in extra work.

#include "analysis/Lyapunov.h"
#include "analysis/RunFamily.h"
#include "analysis/Sweeps.h"
#include "files/FormulaFileParser.h"
#include "model/EngineSelection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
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

// The plane's exponents on the given threads, the derivatives compiled or interpreted.
void SweepPlane(FormulaSystem& model, std::size_t side, unsigned threads, bool compiled,
                std::vector<double>& exponents) {
    const ValueTarget a = *FindValueTarget(model, "a");
    const ValueTarget b = *FindValueTarget(model, "b");
    RunFamily family(model, threads);
    const auto estimators = family.MakeOnEveryWorker([compiled](FormulaSystem& worker) {
        auto estimator = std::make_unique<LyapunovEstimator>(worker, 1);
        estimator->UseCompiledDerivatives(compiled);
        return estimator;
    });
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

// The plane as the tools make it (PlaneSweep: the points over lanes where the model's native
// code takes them), transient 0.
void SweepLyapunovPlane(FormulaSystem& model, std::size_t side, unsigned threads,
                        std::vector<double>& exponents) {
    const VaryRange a = VaryRange::Whole(*FindValueTarget(model, "a"), 1.0, 1.4, side);
    const VaryRange b = VaryRange::Whole(*FindValueTarget(model, "b"), 0.0, 0.3, side);
    PlaneSweep plane(model, a, b, {PlaneMeasure::Lyapunov, 0, StepsPerPoint, 64, 1e-5});
    SweepControl control;
    control.Threads = threads;
    plane.Run(control, [](const SweepChunk&) { return true; });
    std::copy(plane.Values.begin(), plane.Values.end(), exponents.begin());
    benchmark::DoNotOptimize(exponents.data());
}

void PlaneOnThreads(benchmark::State& state, unsigned threads) {
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto model = Henon();
    std::vector<double> exponents(side * side);
    for (auto _ : state)
        SweepLyapunovPlane(*model, side, threads, exponents);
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
void PlainLoop(std::size_t side, std::vector<double>& exponents) {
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
                1.0 - static_cast<double>(static_cast<float>(static_cast<float>(a * x) * x)) + y);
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

void BM_HenonLyapunovPlanePlainLoop(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    std::vector<double> exponents(side * side);
    for (auto _ : state)
        PlainLoop(side, exponents);
    state.counters["points"] = benchmark::Counter(static_cast<double>(side * side),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The plane on one thread against the loop by hand, in one run: "over_loop" is the plane's time
// (PlaneSweep, its points over lanes) over the loop's, "over_loop_points" the time of the same
// points one by one with the derivatives compiled, "over_loop_interpreted" with them
// interpreted; "spread" the largest over the smallest of the rounds' over_loop (the medians of
// the rounds' ratios). The one-by-one runs are left out for a side of 1000 and more, whose
// rounds take long enough without them.
void BM_HenonLyapunovPlaneAgainstPlainLoop(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    const bool pointByPoint = side < 1000;
    const auto model = Henon();
    std::vector<double> exponents(side * side);
    std::vector<double> lanes;
    std::vector<double> compiled;
    std::vector<double> interpreted;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        PlainLoop(side, exponents);
        const double loop = Seconds(from);
        from = std::chrono::steady_clock::now();
        SweepLyapunovPlane(*model, side, 1, exponents);
        lanes.push_back(Seconds(from) / loop);
        if (!pointByPoint)
            continue;
        from = std::chrono::steady_clock::now();
        SweepPlane(*model, side, 1, true, exponents);
        compiled.push_back(Seconds(from) / loop);
        from = std::chrono::steady_clock::now();
        SweepPlane(*model, side, 1, false, exponents);
        interpreted.push_back(Seconds(from) / loop);
    }
    const auto median = [](std::vector<double> ratios) {
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 2];
    };
    state.counters["over_loop"] = median(lanes);
    state.counters["spread"] = *std::max_element(lanes.begin(), lanes.end()) /
                               *std::min_element(lanes.begin(), lanes.end());
    if (pointByPoint) {
        state.counters["over_loop_points"] = median(compiled);
        state.counters["over_loop_interpreted"] = median(interpreted);
    }
}

// The Ikeda map, whose derivatives call Cos and Sin (the angle written out where it is used):
// a Lyapunov plane over u (0.6 to 0.95) and the start X (-1 to 1) on one thread, over lanes
// against the same plane point by point (native code of one lane), alternated in one run:
// "lanes_over_points" is the median of the rounds' ratios, "spread" the largest over the
// smallest. Both give the same bits ("same" 1).
std::unique_ptr<FormulaSystem> Ikeda() {
    const std::string angle = "(0.4 - 6/(1 + X*X + Y*Y))";
    std::istringstream formulas("dX/dt= 1 + u*(X*Cos" + angle + " - Y*Sin" + angle + ");\n" +
                                "dY/dt= u*(X*Sin" + angle + " + Y*Cos" + angle + ");\n");
    std::ostringstream log;
    auto model = ReadFormulaFile(formulas, log);
    model->PrepareRunState();
    model->ConstValues[1] = 0.9f;
    model->ResetToInitialState();
    return model;
}

std::vector<double> IkedaPlane(FormulaSystem& model, std::size_t side, int laneWidth) {
    model.SelectEngine(EngineKind::Jit, {laneWidth, 1, -1});
    const VaryRange u = VaryRange::Whole(*FindValueTarget(model, "u"), 0.6, 0.95, side);
    const VaryRange x = VaryRange::Whole(*FindValueTarget(model, "X"), -1.0, 1.0, side);
    PlaneSweep plane(model, u, x, {PlaneMeasure::Lyapunov, 0, StepsPerPoint, 64, 1e-5});
    SweepControl control;
    control.Threads = 1;
    plane.Run(control, [](const SweepChunk&) { return true; });
    benchmark::DoNotOptimize(plane.Values.data());
    return plane.Values;
}

void BM_IkedaLyapunovPlaneLanesAgainstPoints(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto model = Ikeda();
    std::vector<double> ratios;
    bool same = true;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        const std::vector<double> points = IkedaPlane(*model, side, 1);
        const double alone = Seconds(from);
        from = std::chrono::steady_clock::now();
        const std::vector<double> lanes = IkedaPlane(*model, side, 0);
        ratios.push_back(alone / Seconds(from));
        same =
            same && std::memcmp(points.data(), lanes.data(), points.size() * sizeof(double)) == 0;
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["lanes_over_points"] = ratios[ratios.size() / 2];
    state.counters["spread"] = ratios.back() / ratios.front();
    state.counters["same"] = same ? 1.0 : 0.0;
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
    ->ArgsProduct({{200, 500}, {1, 2, 4, 8, 16}})
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_HenonLyapunovPlanePlainLoop)->Arg(500)->Arg(2000)->Unit(benchmark::kSecond);
BENCHMARK(BM_HenonLyapunovPlaneAgainstPlainLoop)->Arg(200)->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_HenonLyapunovPlaneAgainstPlainLoop)
    ->Arg(1000)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_IkedaLyapunovPlaneLanesAgainstPoints)
    ->Arg(100)
    ->Iterations(5)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace zorv::bench
