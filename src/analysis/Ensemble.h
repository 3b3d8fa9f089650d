#pragma once
// Lyapunov exponents over an ensemble of starts: K start states spread deterministically (a
// Halton sequence, one prime base per variable) over a box about the model's initial state,
// each run on a worker of a family, and each exponent's mean and standard error over the starts
// whose estimate has a value. A single-precision orbit soon ends on a rounding cycle whose
// exponents are not quite the map's; the cycles of many starts differ, and their mean is the
// better estimate.

#include "analysis/Lyapunov.h"
#include "analysis/Sweeps.h"
#include "model/FormulaSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

struct EnsembleSettings {
    std::size_t Starts = 100;
    double Spread = 0.01; // the box's half-width about each initial value
};

struct EnsembleEstimate {
    std::vector<double> Means;          // per exponent, over the starts that gave one
    std::vector<double> StandardErrors; // sample standard deviation / sqrt(count); NaN below 2
    std::size_t Counted = 0;            // starts whose exponents have values
    std::size_t Cycles = 0;             // starts whose orbit ended on a rounding cycle
    bool Stopped = false;
    bool OutOfMemory = false;
};

// Element k (from 1) of the Halton sequence of base: in [0, 1).
double HaltonValue(uint64_t k, unsigned base);

// Start k (0..) of the ensemble: variable i gets initial + spread (2 h - 1), h the (k + 1)-th
// Halton value of the i-th prime, in double, rounded to single.
float EnsembleStartValue(float initial, double spread, std::size_t k, int variable);

// The ensemble's estimate from the model (which must have its run state; only read). control's
// KeepGoing is asked as in a sweep; done, when given, is told the starts finished.
EnsembleEstimate EnsembleExponents(const FormulaSystem& model, const LyapunovSettings& lyapunov,
                                   const EnsembleSettings& ensemble, const SweepControl& control,
                                   std::size_t* done = nullptr);

} // namespace zorv
