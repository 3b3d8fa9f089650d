// The orbit diagram of the logistic map (4000 values of r from 2.5 to 4, 10^5 steps not
// recorded, then 200 recorded) on one thread, its points over the lanes of native code,
// against a plain C++ loop of the same float arithmetic in the same run. "loop_over_lanes" is
// the loop's time over the sweep's (the median of the rounds' ratios: above 1 the sweep is
// faster), "loop_over_scalar" the same for the sweep with native code that takes no lanes.
// Pin the process to one core (taskset -c N) on a shared machine: the ratios are taken in one
// run, the loop and the sweeps alternating, so that the load of other work cancels out.

#include "analysis/Sweeps.h"
#include "files/FormulaFileParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace zorv::bench {
namespace {

constexpr std::size_t Values = 4000;
constexpr uint64_t Transient = 100000;
constexpr std::size_t Record = 200;

std::unique_ptr<FormulaSystem> Logistic(int lanes) {
    std::istringstream formulas("dX/dt= r*X*(1 - X);\n");
    std::ostringstream log;
    EngineOptions engine;
    engine.Kind = EngineKind::Jit;
    engine.Native.LaneWidth = lanes;
    auto model = ReadFormulaFile(formulas, log, nullptr, engine);
    model->PrepareRunState();
    model->SetStartValue(1, 0.2);
    model->ResetToInitialState();
    return model;
}

void Sweep(const FormulaSystem& model, std::vector<float>& out) {
    const VaryRange r = VaryRange::Whole(*FindValueTarget(model, "r"), 2.5, 4.0, Values);
    OrbitSweep sweep(model, r, 1, OrbitSettings{Transient, Record});
    SweepControl control;
    control.Threads = 1;
    sweep.Run(control, [](const SweepChunk&) { return true; });
    std::copy(sweep.Values.begin(), sweep.Values.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
}

// The same orbits by hand: the formula's float operations in its order, and the run's end
// where a value stops being finite.
void PlainLoop(std::vector<float>& out) {
    for (std::size_t k = 0; k < Values; ++k) {
        const auto r = static_cast<float>(2.5 + static_cast<double>(k) * 1.5 /
                                                    static_cast<double>(Values - 1));
        float x = 0.2f;
        float* values = out.data() + k * Record;
        for (uint64_t n = 1; n <= Transient + Record; ++n) {
            x = r * x * (1.0f - x);
            if (!std::isfinite(x))
                break;
            if (n > Transient)
                values[n - Transient - 1] = x;
        }
    }
    benchmark::DoNotOptimize(out.data());
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_LogisticOrbitAgainstPlainLoop(benchmark::State& state) {
    const auto lanes = Logistic(0);
    const auto scalar = Logistic(1);
    std::vector<float> loopValues(Values * Record);
    std::vector<float> sweepValues(Values * Record);
    std::vector<double> overLanes;
    std::vector<double> overScalar;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        PlainLoop(loopValues);
        const double loop = Seconds(from);
        from = std::chrono::steady_clock::now();
        Sweep(*lanes, sweepValues);
        overLanes.push_back(loop / Seconds(from));
        from = std::chrono::steady_clock::now();
        Sweep(*scalar, sweepValues);
        overScalar.push_back(loop / Seconds(from));
    }
    const auto median = [](std::vector<double> ratios) {
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 2];
    };
    state.counters["loop_over_lanes"] = median(overLanes);
    state.counters["loop_over_scalar"] = median(overScalar);
    // The loop and the sweep record the same values.
    state.counters["same_values"] = loopValues == sweepValues ? 1 : 0;
}

BENCHMARK(BM_LogisticOrbitAgainstPlainLoop)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace
} // namespace zorv::bench
