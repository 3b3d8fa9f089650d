// Steps per second of the engine on three models: one variable, two variables, and a ring
// of a thousand coupled variables.

#include "BenchModels.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zorv::bench {
namespace {

// Iterations are not independent: each goes on from the state the last one left, so the loop times
// one long trajectory. A model passed as a temporary lives until this call returns.
void RunSteps(benchmark::State& state, const std::unique_ptr<FormulaSystem>& model) {
    int64_t steps = 0;
    for (auto _ : state) {
        model->Step();
        steps += model->BufferCount;
        benchmark::DoNotOptimize(model->Values.data());
    }
    // Tested once after the loop, so the checks add nothing to the measured time.
    if (model->AllVariablesUndefined() || model->VariableBecameUndefined() ||
        model->BufferCount != StepBufferCount)
        state.SkipWithError("a variable became undefined");
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    // Each step counts once per variable, so ten steps of the 1000-variable lattice add 10000 here
    // and ten of the logistic map add 10.
    state.counters["formulas"] = benchmark::Counter(static_cast<double>(steps) * model->VarCount,
                                                    benchmark::Counter::kIsRate);
}

void BM_StepLogisticMap(benchmark::State& state) {
    RunSteps(state, LogisticMap());
}
void BM_StepHenonMap(benchmark::State& state) {
    RunSteps(state, HenonMap());
}
void BM_StepLogisticLattice1000(benchmark::State& state) {
    const auto model = LogisticLattice(1000);
    RunSteps(state, model);
    for (int i = 1; i <= model->VarCount; ++i) {
        // Variables are read from index 1; the negated test also catches NaN, for which both
        // comparisons are false.
        if (!(model->Values[i] > 0.0f && model->Values[i] < 1.0f))
            state.SkipWithError("the lattice left (0, 1)");
    }
}

BENCHMARK(BM_StepLogisticMap);
BENCHMARK(BM_StepHenonMap);
BENCHMARK(BM_StepLogisticLattice1000);

} // namespace
} // namespace zorv::bench
