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
    FormulaSystem& Model;
    int N;
    int Capacity;
    std::vector<double> Ring;
};

// The least p <= settings.MaxPeriod such that every variable of the newest of `made` states lies
// within the tolerance of its value p states earlier; 0 for none. The states are kept in a ring
// of `capacity` slots of n values each, state i (1 for the first) in slot i % capacity.
int PeriodOfStates(const double* ring, int n, int capacity, uint64_t made,
                   const PeriodSettings& settings);

// From the model's current state, the number of the first of at most count iterations after
// which some variable is undefined; 0 when none is. stop, when given, is looked at as Iterate
// does; a run it ends gives 0.
uint64_t EscapeIteration(FormulaSystem& model, uint64_t count,
                         const std::atomic<bool>* stop = nullptr);

// |a - b| <= tolerance * max(|a|, |b|), in double.
bool WithinTolerance(double a, double b, double tolerance);

} // namespace zorv
