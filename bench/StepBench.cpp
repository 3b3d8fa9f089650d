// Steps per second of each engine on the benchmark models: one variable, two, two that are
// mostly functions, and rings of a thousand and ten thousand coupled variables.

#include "BenchModels.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zorv::bench {
namespace {

// Each benchmark builds its model, lets Select set the engine from the first argument, and hands
// both to RunSteps, which times the engine calls. One timed iteration is one Step call, which
// makes several steps at once, so rates are counted from BufferCount and not from iterations. The
// model is never reset between iterations: the run simply goes on.
void RunSteps(benchmark::State& state, const std::unique_ptr<FormulaSystem>& model) {
    int64_t steps = 0;
    for (auto _ : state) {
        model->Step();
        steps += model->BufferCount;
        benchmark::DoNotOptimize(model->Values.data());
    }
    // Tested once after the timed loop, so the tests add nothing to the measured time.
    if (model->AllVariablesUndefined() || model->VariableBecameUndefined() ||
        model->BufferCount != StepBufferCount)
        state.SkipWithError("a variable became undefined");
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    // One step evaluates one formula per variable: 10 steps of 1000 cells count as 10000 formulas.
    state.counters["formulas"] = benchmark::Counter(static_cast<double>(steps) * model->VarCount,
                                                    benchmark::Counter::kIsRate);
}

// The engine by its number: 0 reference, 1 compiled, 2 jit (compiled where none can be made).
void Select(benchmark::State& state, FormulaSystem& model) {
    // The cast relies on EngineKind numbering its engines in this order.
    const EngineKind engine = static_cast<EngineKind>(state.range(0));
    model.SelectEngine(engine);
    // Labelled from ActiveEngine, so a fallback shows under the engine that ran.
    state.SetLabel(std::string(EngineKindName(model.ActiveEngine())));
}

void BM_StepLogisticMap(benchmark::State& state) {
    const auto model = LogisticMap();
    Select(state, *model);
    RunSteps(state, model);
}
void BM_StepHenonMap(benchmark::State& state) {
    const auto model = HenonMap();
    Select(state, *model);
    RunSteps(state, model);
}
void BM_StepPredatorPrey(benchmark::State& state) {
    const auto model = PredatorPrey();
    Select(state, *model);
    RunSteps(state, model);
}
void BM_StepTrigonometric(benchmark::State& state) {
    const auto model = Trigonometric();
    Select(state, *model);
    RunSteps(state, model);
}
void BM_StepLogisticLattice(benchmark::State& state) {
    const auto model = LogisticLattice(static_cast<int>(state.range(1)));
    Select(state, *model);
    RunSteps(state, model);
    for (int i = 1; i <= model->VarCount; ++i) {
        // Negated so that NaN, which fails both comparisons, is reported too.
        if (!(model->Values[i] > 0.0f && model->Values[i] < 1.0f))
            state.SkipWithError("the lattice left (0, 1)");
    }
}

BENCHMARK(BM_StepLogisticMap)->DenseRange(0, 2);
BENCHMARK(BM_StepHenonMap)->DenseRange(0, 2);
BENCHMARK(BM_StepPredatorPrey)->DenseRange(0, 2);
BENCHMARK(BM_StepTrigonometric)->DenseRange(0, 2);
// Six runs; the engine must stay the first argument, where Select reads it.
BENCHMARK(BM_StepLogisticLattice)->ArgsProduct({{0, 1, 2}, {1000, 10000}});

} // namespace
} // namespace zorv::bench
