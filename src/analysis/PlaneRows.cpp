/*
 * Formats one chunk of a parameter plane as CSV text, a row per point, with the measure choosing
 * both the name in the header and the way a value is written. Header and rows must be given the
 * same measure and cycles flag to match.
 */
#include "analysis/PlaneRows.h"

#include "analysis/DoubleText.h"
#include "analysis/OrbitCycles.h"
#include "model/RealText.h"

#include <cmath>

namespace zorv {

namespace {

std::string MeasureText(PlaneMeasure measure, double value) {
    // NaN stands for no value and leaves the field empty. It must be caught before the cast below,
    // as converting NaN to an integer is undefined.
    if (std::isnan(value))
        return {};
    if (measure == PlaneMeasure::Lyapunov)
        return DoubleText(value);
    // Whole numbers are held as doubles; the cast makes 12.0 print as 12, not 12.000000.
    return std::to_string(static_cast<uint64_t>(value));
}

} // namespace

const char* MeasureName(PlaneMeasure measure) {
    switch (measure) {
    case PlaneMeasure::Lyapunov:
        return "lyapunov";
    case PlaneMeasure::Period:
        return "period";
    case PlaneMeasure::Escape:
        return "escape";
    }
    return "";
}

std::string PlaneCsvHeader(const std::string& xName, const std::string& yName, PlaneMeasure measure,
                           bool cycles) {
    return xName + "," + yName + "," + MeasureName(measure) + CycleHeader(cycles) + "\n";
}

std::string PlaneCsvRows(const PlaneSweep& sweep, PlaneMeasure measure, const SweepChunk& chunk,
                         bool cycles) {
    std::string text;
    for (std::size_t k = chunk.First; k < chunk.End; ++k) {
        // The coordinates go by the point's number k, the results by slot: with First 40 and
        // Offset 0, point 43 reads Values[3].
        const std::size_t slot = chunk.Offset + (k - chunk.First);
        text += RealTextInPrecision(sweep.XInPrecision(k), sweep.IsDouble()) + "," +
                RealTextInPrecision(sweep.YInPrecision(k), sweep.IsDouble()) + "," +
                MeasureText(measure, sweep.Values[slot]) +
                (cycles ? CycleFields(true, sweep.Cycles[slot]) : std::string()) + "\n";
    }
    return text;
}

} // namespace zorv
