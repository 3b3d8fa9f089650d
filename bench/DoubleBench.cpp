// Double precision: native code on the benchmark models in double against the same models in
// single (BM_*_Jit of NativeBench.cpp) and against hand-written double loops.

#include "BenchModels.h"

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace zorv::bench {
namespace {

// Two templates of measurement share one unit, so that their rates compare: the engine runner here
// counts the iterations each Step reports, the hand runner below a fixed StepBufferCount per pass,
// and both divide by the measured time into the counter "steps". A model reaches the engine runner
// already widened by InDouble. The checks after the loop stay outside the timing and reject a run
// that no longer fills its buffers.
void RunDouble(benchmark::State& state, std::unique_ptr<FormulaSystem> model, EngineKind kind) {
    model->SelectEngine(kind);
    if (model->ActiveEngine() != kind)
        state.SkipWithError("engine not available");
    int64_t steps = 0;
    for (auto _ : state) {
        model->Step();
        steps += model->BufferCount;
        benchmark::DoNotOptimize(model->DoubleValues.data());
    }
    if (model->AllVariablesUndefined() || model->BufferCount != StepBufferCount)
        state.SkipWithError("a variable became undefined");
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// Ten iterations a call into ten buffers of doubles, as the engine makes them.
template <typename Iteration>
void RunHandDouble(benchmark::State& state, std::vector<double> start, Iteration iteration) {
    // One more than the iterations of a pass: buffer 0 holds the state the pass starts from,
    // buffers 1 to StepBufferCount its results.
    std::vector<double> buffers[StepBufferCount + 1];
    for (auto& buffer : buffers)
        buffer.assign(start.size(), 0.0);
    buffers[0] = start;
    int64_t steps = 0;
    for (auto _ : state) {
        for (int k = 1; k <= StepBufferCount; ++k)
            iteration(buffers[k - 1].data(), buffers[k].data());
        // Carries the last state over, so the next pass continues the orbit instead of repeating
        // the same iterations.
        buffers[0] = buffers[StepBufferCount];
        steps += StepBufferCount;
        benchmark::DoNotOptimize(buffers[0].data());
    }
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_Logistic_JitDouble(benchmark::State& s) {
    RunDouble(s, InDouble(LogisticMap()), EngineKind::Jit);
}
void BM_Henon_JitDouble(benchmark::State& s) {
    RunDouble(s, InDouble(HenonMap()), EngineKind::Jit);
}
void BM_PredatorPrey_JitDouble(benchmark::State& s) {
    RunDouble(s, InDouble(PredatorPrey()), EngineKind::Jit);
}
void BM_Lattice1000_JitDouble(benchmark::State& s) {
    RunDouble(s, InDouble(LogisticLattice(1000)), EngineKind::Jit);
}
// The same map on another engine kind, to set beside the Jit figure.
void BM_Henon_CompiledDouble(benchmark::State& s) {
    RunDouble(s, InDouble(HenonMap()), EngineKind::Compiled);
}
BENCHMARK(BM_Logistic_JitDouble);
BENCHMARK(BM_Henon_JitDouble);
BENCHMARK(BM_PredatorPrey_JitDouble);
BENCHMARK(BM_Lattice1000_JitDouble);
BENCHMARK(BM_Henon_CompiledDouble);

void BM_Logistic_HandDouble(benchmark::State& s) {
    // The literal is the double 3.9, while InDouble widens the float 3.9f (about 3.9000001), so on
    // this chaotic map the two orbits part and only their speeds compare.
    RunHandDouble(s, {0.3}, [](const double* x, double* y) { y[0] = 3.9 * x[0] * (1.0 - x[0]); });
}
void BM_Henon_HandDouble(benchmark::State& s) {
    RunHandDouble(s, {0.1, 0.1}, [](const double* x, double* y) {
        y[0] = 1.0 - 1.4 * (x[0] * x[0]) + x[1];
        // Reads the old X from x, not the new one in y[0]: both variables advance together.
        y[1] = 0.3 * x[0];
    });
}
void BM_PredatorPrey_HandDouble(benchmark::State& s) {
    RunHandDouble(s, {10.0, 5.0}, [](const double* x, double* y) {
        y[0] = x[0] + 0.001 * (1.1 * x[0] - 0.4 * x[0] * x[1]);
        y[1] = x[1] + 0.001 * (0.1 * x[0] * x[1] - 0.4 * x[1]);
    });
}
void BM_Lattice1000_HandDouble(benchmark::State& s) {
    const auto model = LogisticLattice(1000);
    // Variables start at index 1, so element 0 is left out; the float start values widen to
    // double.
    RunHandDouble(s, std::vector<double>(model->Values.begin() + 1, model->Values.end()),
                  [](const double* x, double* y) {
                      // Must equal the size of the lattice built above, which sets the length of
                      // the buffers.
                      const int n = 1000;
                      auto f = [&](int i) { return 3.9 * x[i] * (1.0 - x[i]); };
                      for (int i = 0; i < n; ++i) {
                          // The ring closes here: cell 0 takes cell 999 as its left neighbour, and
                          // cell 999 takes cell 0 as its right.
                          const int left = i == 0 ? n - 1 : i - 1;
                          const int right = i == n - 1 ? 0 : i + 1;
                          y[i] = (1.0 - 0.3) * f(i) + 0.3 / 2.0 * (f(left) + f(right));
                      }
                  });
}
BENCHMARK(BM_Logistic_HandDouble);
BENCHMARK(BM_Henon_HandDouble);
BENCHMARK(BM_PredatorPrey_HandDouble);
BENCHMARK(BM_Lattice1000_HandDouble);

} // namespace
} // namespace zorv::bench
