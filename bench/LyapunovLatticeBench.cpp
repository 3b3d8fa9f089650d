// The largest Lyapunov exponent of a large model against a plain run of it: a 32 x 32 ring of
// coupled logistic maps (1024 variables), the same number of iterations each way, on one
// thread, with the engine zorv-explore picks. One benchmark measures both, so that the ratio
// (counter "ratio", the exponent's time per iteration over the run's; "ratio_interpreted" with
// the derivatives interpreted instead of compiled) comes from one run on one machine state; the
// others give the times per iteration of one, four and every exponent (the whole spectrum builds
// the n x n Jacobian and is shown at a smaller ring).

#include "BenchModels.h"
#include "analysis/Lyapunov.h"
#include "model/EngineSelection.h"
#include "model/JacobianEvaluator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace zorv::bench {
namespace {

constexpr int RingSize = 1024;
constexpr uint64_t Iterations = 2000;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Plain iterations by engine calls, as a run makes them.
double PlainRun(FormulaSystem& model, uint64_t iterations) {
    model.ResetToInitialState();
    const auto from = std::chrono::steady_clock::now();
    uint64_t made = 0;
    while (made < iterations) {
        model.Step();
        made += static_cast<uint64_t>(model.BufferCount);
    }
    benchmark::DoNotOptimize(model.Values.data());
    return Seconds(from) / static_cast<double>(made);
}

double Exponents(FormulaSystem& model, LyapunovEstimator& estimator, double* exponents) {
    model.ResetToInitialState();
    const auto from = std::chrono::steady_clock::now();
    const LyapunovEstimate estimate =
        estimator.Run({0, Iterations, estimator.Directions()}, exponents);
    benchmark::DoNotOptimize(exponents);
    return estimate.Steps > 0 ? Seconds(from) / static_cast<double>(estimate.Steps) : 0.0;
}

// Arguments: the ring's size and the number of exponents.
void BM_LatticeExponentsAgainstPlainRun(benchmark::State& state) {
    const auto model = LogisticLattice(static_cast<int>(state.range(0)));
    model->SelectEngine(FastestEngine());
    const int directions = static_cast<int>(state.range(1));
    LyapunovEstimator estimator(*model, directions);
    LyapunovEstimator interpreted(*model, directions);
    interpreted.UseCompiledDerivatives(false);
    std::vector<double> exponents(static_cast<std::size_t>(estimator.Directions()));
    double plain = 0.0;
    double exponent = 0.0;
    double interpretedExponent = 0.0;
    for (auto _ : state) {
        plain += PlainRun(*model, Iterations);
        exponent += Exponents(*model, estimator, exponents.data());
        interpretedExponent += Exponents(*model, interpreted, exponents.data());
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.SetLabel(std::string(EngineKindName(model->ActiveEngine())));
    state.counters["plain_us"] = 1e6 * plain / rounds;
    state.counters["exponents_us"] = 1e6 * exponent / rounds;
    state.counters["ratio"] = exponent / plain;
    state.counters["ratio_interpreted"] = interpretedExponent / plain;
    state.counters["lambda1"] = exponents[0];
}

// The derivatives alone: one Jacobian-vector product of the ring at its initial state along the
// given number of directions, by native code ("native_us", over the widest lanes) and by the
// tangent program ("program_us"), against a plain iteration ("plain_us").
void BM_LatticeDerivativesAlong(benchmark::State& state) {
    const auto model = LogisticLattice(static_cast<int>(state.range(0)));
    model->SelectEngine(FastestEngine());
    const int count = static_cast<int>(state.range(1));
    const auto n = static_cast<std::size_t>(model->VarCount);
    JacobianEvaluator native(*model);
    native.UseNativeCode(count);
    JacobianEvaluator program(*model);
    std::vector<double> point(n), directions(n * static_cast<std::size_t>(count), 0.03125);
    std::vector<double> values(n), products(directions.size());
    for (std::size_t i = 0; i < n; ++i)
        point[i] = model->Values[i + 1];
    constexpr int Calls = 2000;
    const auto time = [&](JacobianEvaluator& evaluator) {
        const auto from = std::chrono::steady_clock::now();
        for (int call = 0; call < Calls; ++call)
            evaluator.EvaluateAlong(point.data(), nullptr, 0.0, directions.data(), count,
                                    values.data(), products.data());
        benchmark::DoNotOptimize(products.data());
        return Seconds(from) / Calls;
    };
    double plain = 0.0;
    double nativeTime = 0.0;
    double programTime = 0.0;
    for (auto _ : state) {
        plain += PlainRun(*model, Iterations);
        nativeTime += time(native);
        programTime += time(program);
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["plain_us"] = 1e6 * plain / rounds;
    state.counters["native_us"] = 1e6 * nativeTime / rounds;
    state.counters["program_us"] = 1e6 * programTime / rounds;
    state.counters["native_over_plain"] = nativeTime / plain;
}

BENCHMARK(BM_LatticeDerivativesAlong)
    ->Args({RingSize, 1})
    ->Args({RingSize, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_LatticeExponentsAgainstPlainRun)
    ->Args({RingSize, 1})
    ->Args({RingSize, 4})
    ->Args({128, 128})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

} // namespace
} // namespace zorv::bench
