/*
 * Measures a run of the model through a callback that Iterate calls per iteration and that returns
 * false to end the run early. For the period, states are written round a ring and, once the run
 * has reached its full length, the newest is compared with those before it, nearest first. For the
 * escape, the run ends at the first iteration that leaves a variable undefined.
 */
#include "analysis/Measures.h"

#include "analysis/Iterations.h"
#include "analysis/OrbitCycles.h"

#include <algorithm>
#include <cmath>

namespace zorv {

// Comparing the newest state with the one maxPeriod back takes maxPeriod + 1 slots.
PeriodFinder::PeriodFinder(FormulaSystem& model, int maxPeriod)
    : Model(model), N(model.VarCount), Capacity(std::max(maxPeriod, 1) + 1) {
    Ring.assign(static_cast<std::size_t>(Capacity) * static_cast<std::size_t>(std::max(N, 1)), 0.0);
}

int PeriodFinder::Run(const PeriodSettings& settings, const std::atomic<bool>* stop,
                      CycleWatch* cycles) {
    if (N < 1)
        return 0;
    const auto n = static_cast<std::size_t>(N);
    bool undefined = false;
    const uint64_t total = settings.Transient + settings.Steps;
    const uint64_t made = Iterate(
        Model, total,
        [&](const Iteration& it) {
            if (cycles)
                cycles->Observe(it);
            if (std::any_of(it.Undefined + 1, it.Undefined + N + 1, [](uint8_t f) { return f; })) {
                undefined = true;
                return false;
            }
            // With 65 slots, iteration 65 goes to slot 0 and iteration 66 overwrites iteration 1
            // in slot 1; PeriodOfStates relies on this numbering.
            double* slot = Ring.data() + (it.Number % static_cast<uint64_t>(Capacity)) * n;
            if (it.DoubleValues != nullptr)
                std::copy(it.DoubleValues + 1, it.DoubleValues + N + 1, slot);
            else
                std::copy(it.Values + 1, it.Values + N + 1, slot);
            return true;
        },
        stop);
    // A run the stop ended made fewer iterations.
    if (undefined || made < total)
        return 0;
    return PeriodOfStates(Ring.data(), N, Capacity, made, settings);
}

int PeriodOfStates(const double* ring, int n, int capacity, uint64_t made,
                   const PeriodSettings& settings) {
    const auto stateBack = [&](uint64_t back) {
        const uint64_t slot = (made - back) % static_cast<uint64_t>(capacity);
        return ring + slot * static_cast<uint64_t>(n);
    };
    // A distance is tried only if its state was made (the oldest is state 1, hence made - 1) and
    // is not yet overwritten (hence capacity - 1).
    const int longest =
        static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(std::max(settings.MaxPeriod, 0)),
                                             made - 1, static_cast<uint64_t>(capacity - 1)}));
    const double* last = stateBack(0);
    for (int p = 1; p <= longest; ++p) {
        const double* earlier = stateBack(static_cast<uint64_t>(p));
        bool same = true;
        for (int i = 0; i < n && same; ++i)
            same = WithinTolerance(last[i], earlier[i], settings.Tolerance);
        if (same)
            return p;
    }
    return 0;
}

uint64_t EscapeIteration(FormulaSystem& model, uint64_t count, const std::atomic<bool>* stop) {
    uint64_t escaped = 0;
    const int n = model.VarCount;
    Iterate(
        model, count,
        [&](const Iteration& it) {
            if (std::any_of(it.Undefined + 1, it.Undefined + n + 1, [](uint8_t f) { return f; })) {
                escaped = it.Number;
                return false;
            }
            return true;
        },
        stop);
    return escaped;
}

// With tolerance 1e-5, 100000 and 100000.5 agree (0.5 against about 1), two zeros agree, and a NaN
// agrees with nothing because the comparison is false.
bool WithinTolerance(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}

} // namespace zorv
