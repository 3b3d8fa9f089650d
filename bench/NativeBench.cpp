// Native code against the reference, the compiled program and a hand-written loop of the same
// float arithmetic, on the engine's benchmark models; and what making native code costs.

#include "BenchModels.h"

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zorv::bench {
namespace {

// X = X + H*(A*X - B*X*Y), Y = Y + H*(-C*Y + D*X*Y): predator and prey with a small step.
std::unique_ptr<FormulaSystem> PredatorPrey() {
    // Formulas are in postfix, with names, formulas, start values, constant names and constant
    // values in that order. From X = 10 and Y = 5 the first formula gives 10.5 - 0.5 = 10, times H
    // is 0.01, so X becomes 10.01; the second gives -4.5 + 0.4 = -4.1, so Y becomes 4.9959.
    return BuildModel({{"X", "Y"},
                       {"X H A X * B X * Y * - * +", "Y H C neg Y * D X * Y * + * +"},
                       {10.0f, 5.0f},
                       {"H", "A", "B", "C", "D"},
                       {0.001f, 1.05f, 0.01f, 0.9f, 0.008f}});
}

// X = 0.9*Sin(X) + 0.5*Cos(Y), Y = Arctan(X - Y) + 0.1*Sin(0.01*t): bound by the functions.
std::unique_ptr<FormulaSystem> Trigonometric() {
    // The coefficients stand in the formulas as literals, so both constant lists stay empty. The
    // last term reads the time t, which is why the hand-written counterpart needs a step counter
    // too.
    return BuildModel({{"X", "Y"},
                       {"0.9 X Sin * 0.5 Y Cos * +", "X Y - Arctan 0.1 0.01 t * Sin * +"},
                       {0.3f, 0.2f},
                       {},
                       {}});
}

// X_i = 0.5*(Sin(X_i-1) + Cos(X_i+1)) on a ring: a lattice bound by its functions.
std::unique_ptr<FormulaSystem> SineLattice(int size) {
    ModelText text;
    for (int i = 1; i <= size; ++i) {
        // Names count from 1 while the vectors count from 0, so X1 is VarNames[0].
        text.VarNames.push_back("X" + std::to_string(i));
        // 7919 is prime and shares no factor with 16000, so the start values there are distinct
        // and scattered over [0, 1): cell 1 gets 7919/16000, about 0.495. The product is an int
        // and would overflow for sizes above about 271000.
        text.InitialValues.push_back(static_cast<float>((i * 7919) % size) /
                                     static_cast<float>(size));
    }
    for (int i = 0; i < size; ++i) {
        // Adding size before the remainder keeps the index from going negative: for i = 0 the left
        // neighbour is size - 1, the last cell, and for the last cell the right one wraps to 0.
        const std::string& left = text.VarNames[static_cast<std::size_t>((i - 1 + size) % size)];
        const std::string& right = text.VarNames[static_cast<std::size_t>((i + 1) % size)];
        text.Formulas.push_back("0.5 " + left + " Sin " + right + " Cos + *");
    }
    return BuildModel(text);
}

void Report(benchmark::State& state, int64_t steps, int vars) {
    // A rate counter is divided by the measured time when the benchmark ends, so the total passed
    // here is reported as iterations per second. The second counter multiplies by the number of
    // variables, which lets models of different sizes be compared per formula.
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["formulas"] =
        benchmark::Counter(static_cast<double>(steps) * vars, benchmark::Counter::kIsRate);
}

void RunEngine(benchmark::State& state, std::unique_ptr<FormulaSystem> model, EngineKind kind) {
    model->SelectEngine(kind);
    // Without this test a model that ended up on another engine would be timed under the wrong
    // benchmark name.
    if (model->ActiveEngine() != kind)
        state.SkipWithError("engine not available");
    int64_t steps = 0;
    for (auto _ : state) {
        model->Step();
        // One call of Step makes BufferCount iterations, so the time the library prints belongs to
        // a call; the "steps" counter gives the speed per iteration.
        steps += model->BufferCount;
        benchmark::DoNotOptimize(model->Values.data());
    }
    // Looked at once, after the timed loop, to keep the test out of the measurement. A last call
    // that filled fewer than StepBufferCount buffers did less work than was meant to be timed, so
    // it is reported like a model gone undefined.
    if (model->AllVariablesUndefined() || model->BufferCount != StepBufferCount)
        state.SkipWithError("a variable became undefined");
    Report(state, steps, model->VarCount);
}

// The program called directly with chosen lanes and threads.
void RunNative(benchmark::State& state, std::unique_ptr<FormulaSystem> model, int lanes,
               int threads) {
    // Threads asked for are used whatever the model's size; 0 lets the program choose.
    const auto program = MakeNativeProgram(*model, {lanes, threads, threads > 1 ? 0 : -1});
    state.counters["threads"] = ChoiceOf(*program).Threads;
    if (!program) {
        state.SkipWithError("no native code here");
        return;
    }
    int64_t steps = 0;
    for (auto _ : state) {
        // The program writes its results into the model passed to it, so BufferCount and Values
        // are read from the model afterwards. The engine selected in the model plays no part.
        program->Step(*model);
        steps += model->BufferCount;
        benchmark::DoNotOptimize(model->Values.data());
    }
    if (model->AllVariablesUndefined() || model->BufferCount != StepBufferCount)
        state.SkipWithError("a variable became undefined");
    Report(state, steps, model->VarCount);
}

// Hand-written loops: ten iterations a call into ten buffers, the same float operations.
struct HandState {
    // Buffer 0 holds the values a call starts from, buffers 1 to StepBufferCount the results of
    // its iterations.
    std::vector<float> Buffers[StepBufferCount + 1];
    explicit HandState(std::size_t n) {
        // Sized before timing starts, so the timed loop allocates nothing.
        for (auto& buffer : Buffers)
            buffer.assign(n, 0.0f);
    }
};

// The loop body is a template parameter, so the compiler can inline it. It gets the previous
// values, the buffer to fill and the time, and must write all the variables, since buffers are
// reused from call to call.
template <typename Iteration>
void RunHand(benchmark::State& state, std::vector<float> start, Iteration iteration) {
    HandState hand(start.size());
    hand.Buffers[0] = start;
    int64_t steps = 0;
    int32_t t = 0;
    for (auto _ : state) {
        // Iteration k reads buffer k - 1 and writes buffer k. The time is raised before use, so
        // the first iteration sees t = 1, and it runs on across calls.
        for (int k = 1; k <= StepBufferCount; ++k)
            iteration(hand.Buffers[k - 1].data(), hand.Buffers[k].data(), static_cast<float>(++t));
        // The last result becomes the next call's start. Both vectors have the same size, so this
        // copies values without allocating; the copy is part of the measured time.
        hand.Buffers[0] = hand.Buffers[StepBufferCount];
        steps += StepBufferCount;
        benchmark::DoNotOptimize(hand.Buffers[0].data());
    }
    Report(state, steps, static_cast<int>(start.size()));
}

// x and y must not overlap: a cell reads its neighbours' previous values, and the left neighbour's
// new value is already written. The weights 0.7, 0.15 and 0.15 add up to 1, so with 0.5 in all
// cells f is 0.975 and so is the result.
void LatticeIteration(const float* x, float* y, int n) {
    const float r = 3.9f;
    const float e = 0.3f;
    auto f = [&](int i) { return r * x[i] * (1.0f - x[i]); };
    for (int i = 0; i < n; ++i) {
        const int left = i == 0 ? n - 1 : i - 1;
        const int right = i == n - 1 ? 0 : i + 1;
        y[i] = (1.0f - e) * f(i) + e / 2.0f * (f(left) + f(right));
    }
}

std::vector<float> LatticeStart(int n) {
    // Variables start at Values[1], so element 0 is skipped and X1 lands at index 0 of the
    // hand-written loop's buffers.
    const auto model = LogisticLattice(n);
    return std::vector<float>(model->Values.begin() + 1, model->Values.end());
}

// Make is pasted as an expression into the three functions, so a run builds a fresh model from its
// initial state, before timing starts. The library may call a function several times while it
// settles the iteration count.
#define ENGINE_BENCHMARKS(Name, Make)                                                              \
    void BM_##Name##_Reference(benchmark::State& s) {                                              \
        RunEngine(s, Make, EngineKind::Reference);                                                 \
    }                                                                                              \
    void BM_##Name##_Compiled(benchmark::State& s) {                                               \
        RunEngine(s, Make, EngineKind::Compiled);                                                  \
    }                                                                                              \
    void BM_##Name##_Jit(benchmark::State& s) {                                                    \
        RunEngine(s, Make, EngineKind::Jit);                                                       \
    }                                                                                              \
    BENCHMARK(BM_##Name##_Reference);                                                              \
    BENCHMARK(BM_##Name##_Compiled);                                                               \
    BENCHMARK(BM_##Name##_Jit);

ENGINE_BENCHMARKS(Logistic, LogisticMap())
ENGINE_BENCHMARKS(Henon, HenonMap())
ENGINE_BENCHMARKS(PredatorPrey, PredatorPrey())
ENGINE_BENCHMARKS(Trigonometric, Trigonometric())
ENGINE_BENCHMARKS(Lattice1000, LogisticLattice(1000))
ENGINE_BENCHMARKS(Lattice10000, LogisticLattice(10000))

void BM_Lattice1000_JitScalar(benchmark::State& s) {
    RunNative(s, LogisticLattice(1000), 1, 1);
}
void BM_Lattice1000_JitSse2(benchmark::State& s) {
    // Four floats fill one 128-bit SSE register. This and its scalar and widest siblings use one
    // thread, so they differ in lane width only.
    RunNative(s, LogisticLattice(1000), 4, 1);
}
void BM_Lattice1000_JitWidest(benchmark::State& s) {
    RunNative(s, LogisticLattice(1000), 0, 1);
}
void BM_Lattice10000_JitScalar(benchmark::State& s) {
    RunNative(s, LogisticLattice(10000), 1, 1);
}
void BM_Lattice10000_JitWidest(benchmark::State& s) {
    RunNative(s, LogisticLattice(10000), 0, 1);
}
void BM_Lattice10000_JitWidestThreads(benchmark::State& s) {
    RunNative(s, LogisticLattice(10000), 0, static_cast<int>(s.range(0)));
}
BENCHMARK(BM_Lattice1000_JitScalar);
BENCHMARK(BM_Lattice1000_JitSse2);
BENCHMARK(BM_Lattice1000_JitWidest);
BENCHMARK(BM_Lattice10000_JitScalar);
BENCHMARK(BM_Lattice10000_JitWidest);
// Real time is needed because the default CPU time covers only the calling thread and would leave
// out work done by the others.
BENCHMARK(BM_Lattice10000_JitWidestThreads)->Arg(2)->Arg(4)->UseRealTime();

// 1000 cells, each the lattice's convex mix of the logistic maps of three random cells: one
// shape without common distances, over lanes by gathers.
std::unique_ptr<FormulaSystem> Network(int size) {
    ModelText text;
    text.ConstNames = {"R", "E"};
    text.ConstValues = {3.9f, 0.3f};
    // A fixed seed gives the same network in each run, so timings of different engines refer to
    // the same formulas.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator have short periods, so they are shifted out before the
        // remainder. This indexes VarNames up to size - 1, so the names must all be there before
        // the first call.
        return text.VarNames[(state >> 8) % static_cast<uint32_t>(size)];
    };
    for (int i = 1; i <= size; ++i) {
        text.VarNames.push_back("X" + std::to_string(i));
        text.InitialValues.push_back(0.1f + 0.8f * static_cast<float>((i * 7919) % size) /
                                                static_cast<float>(size));
    }
    for (int i = 0; i < size; ++i) {
        // The three picks may coincide or name the cell itself.
        const std::string a = next(), b = next(), c = next();
        auto f = [](const std::string& x) { return "R " + x + " * 1 " + x + " - * "; };
        // In infix this is (1 - E)*f(a) + E/2*(f(b) + f(c)) with f(x) = R*x*(1 - x), the
        // hand-written lattice's arithmetic with the neighbours replaced by random cells.
        text.Formulas.push_back("1 E - " + f(a) + "* E 2 / " + f(b) + f(c) + "+ * +");
    }
    return BuildModel(text);
}

void BM_Network1000_JitScalar(benchmark::State& s) {
    RunNative(s, Network(1000), 1, 1);
}
void BM_Network1000_JitSse2(benchmark::State& s) {
    RunNative(s, Network(1000), 4, 1);
}
void BM_Network1000_JitWidest(benchmark::State& s) {
    RunNative(s, Network(1000), 0, 1);
}
void BM_Network1000_Reference(benchmark::State& s) {
    RunEngine(s, Network(1000), EngineKind::Reference);
}
BENCHMARK(BM_Network1000_JitScalar);
BENCHMARK(BM_Network1000_JitSse2);
BENCHMARK(BM_Network1000_JitWidest);
BENCHMARK(BM_Network1000_Reference);

// Threads 0: as many as the program chooses.
void BM_SineLattice16000_Jit(benchmark::State& s) {
    RunNative(s, SineLattice(16000), 0, static_cast<int>(s.range(0)));
}
// Arguments 2 and 4 pass 0 as the third option in RunNative, while 1 and 0 pass -1.
BENCHMARK(BM_SineLattice16000_Jit)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime();
void BM_SineLattice16000_Reference(benchmark::State& s) {
    RunEngine(s, SineLattice(16000), EngineKind::Reference);
}
BENCHMARK(BM_SineLattice16000_Reference);

void BM_Logistic_Hand(benchmark::State& s) {
    RunHand(s, {0.3f}, [](const float* x, float* y, float) { y[0] = 3.9f * x[0] * (1.0f - x[0]); });
}
void BM_Henon_Hand(benchmark::State& s) {
    RunHand(s, {0.1f, 0.1f}, [](const float* x, float* y, float) {
        // Both results are computed from x alone, so the second line still sees the old x[0] and
        // no temporary is needed. From 0.1 and 0.1 the results are 1.086 and 0.03.
        y[0] = 1.0f - 1.4f * (x[0] * x[0]) + x[1];
        y[1] = 0.3f * x[0];
    });
}
void BM_PredatorPrey_Hand(benchmark::State& s) {
    RunHand(s, {10.0f, 5.0f}, [](const float* x, float* y, float) {
        y[0] = x[0] + 0.001f * (1.05f * x[0] - 0.01f * x[0] * x[1]);
        y[1] = x[1] + 0.001f * (-0.9f * x[1] + 0.008f * x[0] * x[1]);
    });
}
void BM_Trigonometric_Hand(benchmark::State& s) {
    RunHand(s, {0.3f, 0.2f}, [](const float* x, float* y, float t) {
        // The casts to double select the double library functions, and each result is rounded to
        // float before it is multiplied. A float argument would select the float overloads, which
        // can give other bits and another speed.
        y[0] = 0.9f * static_cast<float>(std::sin(static_cast<double>(x[0]))) +
               0.5f * static_cast<float>(std::cos(static_cast<double>(x[1])));
        // The difference and the product 0.01f * t are formed in float and widened only
        // afterwards, so they carry float rounding.
        y[1] = static_cast<float>(std::atan(static_cast<double>(x[0] - x[1]))) +
               0.1f * static_cast<float>(std::sin(static_cast<double>(0.01f * t)));
    });
}
void BM_Lattice1000_Hand(benchmark::State& s) {
    // The size in the lambda must match the one given to LatticeStart, which sets the buffers'
    // length. As a literal it is known to the compiler.
    RunHand(s, LatticeStart(1000),
            [](const float* x, float* y, float) { LatticeIteration(x, y, 1000); });
}
void BM_Lattice10000_Hand(benchmark::State& s) {
    RunHand(s, LatticeStart(10000),
            [](const float* x, float* y, float) { LatticeIteration(x, y, 10000); });
}
BENCHMARK(BM_Logistic_Hand);
BENCHMARK(BM_Henon_Hand);
BENCHMARK(BM_PredatorPrey_Hand);
BENCHMARK(BM_Trigonometric_Hand);
BENCHMARK(BM_Lattice1000_Hand);
BENCHMARK(BM_Lattice10000_Hand);

// Making native code for n formulas: a lattice (one shape, over lanes) and the same formulas
// each on its own (no lanes).
void BM_MakeNative(benchmark::State& state) {
    const auto model = LogisticLattice(static_cast<int>(state.range(0)));
    const int lanes = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // The model is built once outside the loop, so the time covers making the program and also
        // destroying it at the end of the pass.
        auto program = MakeNativeProgram(*model, {lanes, 1, -1});
        benchmark::DoNotOptimize(program.get());
    }
    // This kind of counter is multiplied by the iterations and divided by the time: 1000 formulas
    // made twice in 0.01 s show as 200000 per second.
    state.counters["formulas"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
// The pairs are the number of formulas and the lane width. Comparing 1000 with 16000 at the same
// width shows how the cost grows with the model.
BENCHMARK(BM_MakeNative)
    ->Args({1000, 0})
    ->Args({16000, 0})
    ->Args({1000, 1})
    ->Args({16000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorv::bench
