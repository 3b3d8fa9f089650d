/*
 * Turns a position in a sweep into a varied value, runs the model with it and gives back orbit
 * records or one measured number. The two recorders pass Iterate a callback that stores values and
 * returns false to end the run early; they start from whatever state the model is in. The point
 * routines set the varied value, reset the model and only then record or measure. PlaneMeasurer
 * does so for two varied values, with work space built once. The model is changed in place, so two
 * runs at the same time must not share one.
 */
#include "analysis/FamilyPoints.h"

#include "analysis/Iterations.h"

#include <algorithm>
#include <limits>

namespace zorv {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

float SweepValueAt(double from, double to, std::size_t count, std::size_t k) {
    return static_cast<float>(SweepDoubleValueAt(from, to, count, k));
}

double SweepDoubleValueAt(double from, double to, std::size_t count, std::size_t k) {
    // A count of 1 would divide by zero below, and a count of 0 would wrap around in count - 1.
    // For 5 values from 0 to 1, k = 3 gives 0 + 3 * 1 / 4 = 0.75.
    if (count <= 1)
        return from;
    return from + static_cast<double>(k) * (to - from) / static_cast<double>(count - 1);
}

double SweepValueInPrecision(double from, double to, std::size_t count, std::size_t k,
                             bool isDouble) {
    return isDouble ? SweepDoubleValueAt(from, to, count, k) : SweepValueAt(from, to, count, k);
}

uint32_t RecordOrbit(FormulaSystem& model, int16_t var, uint64_t transient, std::size_t record,
                     float* values, const std::atomic<bool>* stop, CycleWatch* cycles,
                     double* doubles) {
    uint32_t count = 0;
    // The watch by value: the run's loop reads it without a way through the captures.
    Iterate(
        model, transient + record,
        [&, cycles](const Iteration& it) {
            // Shown before the test below, so the watch also sees the iteration that ends the run.
            if (cycles)
                cycles->Observe(it);
            if (it.SourceUndefined[var] || it.Undefined[var])
                return false;
            // With transient 1000 and record 3, iterations 1001 to 1003 go to places 0 to 2.
            if (it.Number > transient) {
                // Written before count moves on, so both arrays hold an iteration at the same
                // index.
                if (doubles != nullptr && it.DoubleValues != nullptr)
                    doubles[count] = it.DoubleValues[var];
                values[count++] = it.Values[var];
            }
            return true;
        },
        stop);
    return count;
}

RecordedOrbit RecordOrbits(FormulaSystem& model, std::span<const int16_t> vars, uint64_t transient,
                           std::size_t record, float* values, float* last,
                           const std::atomic<bool>* stop, double* doubles, double* doubleLast) {
    RecordedOrbit recorded;
    const int n = model.VarCount;
    const uint64_t total = transient + record;
    Iterate(
        model, total,
        [&](const Iteration& it) {
            // All of vars are tested before one is stored, so a row is whole or absent. For vars
            // {2, 5} the rows lie as v2, v5, v2, v5.
            for (const int16_t var : vars) {
                if (it.SourceUndefined[var] || it.Undefined[var])
                    return false;
            }
            if (it.Number > transient) {
                for (const int16_t var : vars) {
                    if (doubles != nullptr && it.DoubleValues != nullptr)
                        *doubles++ = it.DoubleValues[var];
                    *values++ = it.Values[var];
                }
                ++recorded.Count;
            }
            // A run that ends early does not get here: last stays untouched and LastDefined false.
            // The copy is made even when a variable is undefined, so LastDefined must be looked at
            // before last is used. Variables count from 1, so last[0] is variable 1.
            if (it.Number == total && last != nullptr) {
                recorded.LastDefined = std::none_of(it.Undefined + 1, it.Undefined + n + 1,
                                                    [](uint8_t f) { return f; });
                std::copy(it.Values + 1, it.Values + n + 1, last);
                if (doubleLast != nullptr && it.DoubleValues != nullptr)
                    std::copy(it.DoubleValues + 1, it.DoubleValues + n + 1, doubleLast);
            }
            return true;
        },
        stop);
    return recorded;
}

uint32_t OrbitOfPoint(FormulaSystem& model, ValueTarget target, double value, int16_t var,
                      uint64_t transient, std::size_t record, float* values,
                      const std::atomic<bool>* stop, CycleWatch* cycles, double* doubles) {
    // Set before the reset, so that a target the initial state depends on takes effect in this
    // run.
    SetValue(model, target, value);
    model.ResetToInitialState();
    return RecordOrbit(model, var, transient, record, values, stop, cycles, doubles);
}

void LyapunovOfPoint(LyapunovEstimator& estimator, FormulaSystem& model,
                     const LyapunovSettings& settings, ValueTarget target, double value,
                     double* exponents, const std::atomic<bool>* stop, CycleWatch* cycles) {
    SetValue(model, target, value);
    model.ResetToInitialState();
    if (estimator.Run(settings, exponents, stop, {}, cycles).Steps == 0)
        std::fill(exponents, exponents + estimator.Directions(), NoValue);
}

PlaneMeasurer::PlaneMeasurer(FormulaSystem& model, const PlaneSettings& settings)
    : Model(model), Settings(settings) {
    // One direction is enough for the largest exponent, and it lets AtPoint pass Run the address
    // of a single double. An escape run needs neither work space, so both stay empty.
    if (settings.Measure == PlaneMeasure::Lyapunov)
        Exponent.emplace(model, 1);
    else if (settings.Measure == PlaneMeasure::Period)
        Period.emplace(model, settings.MaxPeriod);
}

double PlaneMeasurer::AtPoint(ValueTarget x, double xValue, ValueTarget y, double yValue,
                              const std::atomic<bool>* stop, CycleWatch* cycles) {
    SetValue(Model, x, xValue);
    SetValue(Model, y, yValue);
    Model.ResetToInitialState();
    switch (Settings.Measure) {
    case PlaneMeasure::Lyapunov: {
        double exponent = 0.0;
        const LyapunovSettings lyapunov{Settings.Transient, Settings.Steps, 1};
        return Exponent->Run(lyapunov, &exponent, stop, {}, cycles).Steps > 0 ? exponent : NoValue;
    }
    case PlaneMeasure::Period:
        return Period->Run(
            {Settings.Transient, Settings.Steps, Settings.MaxPeriod, Settings.Tolerance}, stop,
            cycles);
    case PlaneMeasure::Escape:
        return static_cast<double>(
            EscapeIteration(Model, Settings.Transient + Settings.Steps, stop));
    }
    return NoValue;
}

} // namespace zorv
