#pragma once
// The runs of a family one point at a time, as every tool over the families makes them: the
// point's varied values are set on a worker's copy of the model, the copy is reset to its
// initial state, and its run is recorded or measured. Nothing here prints or allocates per
// point. A routine given a stop flag looks at it in every iteration and within every engine
// call (see Iterate), so that a run can be broken off within a moment however long it is;
// a run broken off gives a value of no meaning, which the caller must not hand out.

#include "analysis/Lyapunov.h"
#include "analysis/Measures.h"
#include "analysis/OrbitCycles.h"
#include "analysis/PlaneMeasure.h"
#include "analysis/RunFamily.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zorv {

// Value k of count values from `from` to `to` inclusive: from + k (to - from) / (count - 1)
// in double, rounded to single (`from` alone when count is 1).
float SweepValueAt(double from, double to, std::size_t count, std::size_t k);
// The same value unrounded, as a double-precision model is given it.
double SweepDoubleValueAt(double from, double to, std::size_t count, std::size_t k);
// The same value in the precision of the model it is given to (isDouble: the model's
// IsDouble()).
double SweepValueInPrecision(double from, double to, std::size_t count, std::size_t k,
                             bool isDouble);

// One run of an orbit diagram from the model's current state: transient unrecorded
// iterations, then the value of var (1..VarCount) after each of the next record ones into
// values. The records end where var, or every variable, becomes undefined. Gives the number
// of values recorded.
// cycles, when given, is shown every iteration. doubles, when given, gets the same values in
// double from a double-precision model (values keeps them rounded to float).
uint32_t RecordOrbit(FormulaSystem& model, int16_t var, uint64_t transient, std::size_t record,
                     float* values, const std::atomic<bool>* stop = nullptr,
                     CycleWatch* cycles = nullptr, double* doubles = nullptr);

// RecordOrbit of several variables: after each iteration the values of vars into values,
// vars.size() of them; the records end where one of them, or every variable, becomes
// undefined. last, when given, gets the state after the last iteration made (VarCount values)
// when every variable is defined there, and the result says whether it was. doubles and
// doubleLast, when given, get the same in double from a double-precision model.
struct RecordedOrbit {
    uint32_t Count = 0;
    bool LastDefined = false;
};
RecordedOrbit RecordOrbits(FormulaSystem& model, std::span<const int16_t> vars, uint64_t transient,
                           std::size_t record, float* values, float* last,
                           const std::atomic<bool>* stop = nullptr, double* doubles = nullptr,
                           double* doubleLast = nullptr);

// RecordOrbit for the point whose varied value is value (set in the model's precision).
uint32_t OrbitOfPoint(FormulaSystem& model, ValueTarget target, double value, int16_t var,
                      uint64_t transient, std::size_t record, float* values,
                      const std::atomic<bool>* stop = nullptr, CycleWatch* cycles = nullptr,
                      double* doubles = nullptr);

// The exponents of the point whose varied value is value, by the worker's estimator (made for
// model) into exponents: estimator.Directions() of them, each NaN when no iteration was
// averaged.
void LyapunovOfPoint(LyapunovEstimator& estimator, FormulaSystem& model,
                     const LyapunovSettings& settings, ValueTarget target, double value,
                     double* exponents, const std::atomic<bool>* stop = nullptr,
                     CycleWatch* cycles = nullptr);

// The member initialisers are the defaults of every plane.
struct PlaneSettings {
    PlaneMeasure Measure = PlaneMeasure::Lyapunov;
    uint64_t Transient = 1000; // iterations before anything is measured
    // Iterations measured (escape: looked for over both). Every point is a run of its own, so
    // the default is shorter than a single estimate's.
    uint64_t Steps = 1000;
    int MaxPeriod = 64;
    double Tolerance = 1e-5; // relative, as PeriodSettings'
};

// Per worker: the work space of one measure for one model, made once.
class PlaneMeasurer {
public:
    PlaneMeasurer(FormulaSystem& model, const PlaneSettings& settings);

    // The measure of the point (x, y): the largest Lyapunov exponent (NaN when no iteration
    // was averaged), the period (0 for none) or the escape iteration (0 when it never
    // escaped). The values are set in the model's precision.
    // cycles, when given, is shown the iterations of a lyapunov or period run.
    double AtPoint(ValueTarget x, double xValue, ValueTarget y, double yValue,
                   const std::atomic<bool>* stop = nullptr, CycleWatch* cycles = nullptr);

private:
    FormulaSystem& Model;
    PlaneSettings Settings;
    std::optional<LyapunovEstimator> Exponent;
    std::optional<PeriodFinder> Period;
};

} // namespace zorv
