#pragma once
// What one run of a parameter plane measures besides its Lyapunov exponent: the period the
// trajectory settles on, and the iteration at which it escapes (becomes undefined).

#include "model/FormulaSystem.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zorv {

class CycleWatch;

struct PeriodSettings {
    uint64_t Transient = 1000;
    uint64_t Steps = 1000;
    int MaxPeriod = 64;
    // Relative: |a - b| <= Tolerance * max(|a|, |b|). In single precision a fixed point
    // often shows as a 2-cycle of neighbouring floats, which this sees through. A double
    // model's states are compared as doubles.
    double Tolerance = 1e-5;
};

// Per worker: the last MaxPeriod + 1 states of a run, kept in a ring allocated once; a
// double model's states as they are, a single model's floats exactly.
class PeriodFinder {
public:
    PeriodFinder(FormulaSystem& model, int maxPeriod);

    // From the model's current state, Transient + Steps iterations; then the least p <=
    // MaxPeriod such that every variable lies within the tolerance of its value p iterations
    // earlier. 0 when there is none, or when a variable became undefined. stop, when given,
    // is looked at as Iterate does; a run it ends gives 0.
    // cycles, when given, is shown every iteration.
    int Run(const PeriodSettings& settings, const std::atomic<bool>* stop = nullptr,
            CycleWatch* cycles = nullptr);

private:
    const double* StateBack(uint64_t newest, uint64_t back) const;

    FormulaSystem& Model;
    int N;
    int Capacity;
    std::vector<double> Ring;
};

// From the model's current state, the number of the first of at most count iterations after
// which some variable is undefined; 0 when none is. stop, when given, is looked at as Iterate
// does; a run it ends gives 0.
uint64_t EscapeIteration(FormulaSystem& model, uint64_t count,
                         const std::atomic<bool>* stop = nullptr);

// |a - b| <= tolerance * max(|a|, |b|), in double.
bool WithinTolerance(double a, double b, double tolerance);

} // namespace zorv
