#pragma once
// The CSV text of a parameter plane, as zorv-explore plane writes it and the simulator's
// parameter plane window saves it: a header "NAME1,NAME2,MEASURE", then a row "X,Y,VALUE" per
// point, NAME2 outer and NAME1 inner; X and Y in the text of the model's precision, an exponent in
// the shortest double text, a period or an escape step as a whole number, nothing where there is no
// value.

#include "analysis/PlaneMeasure.h"
#include "analysis/Sweeps.h"

#include <string>

namespace zorv {

// The name of a plane's measure, as plane's CSV header and --measure write it.
const char* MeasureName(PlaneMeasure measure);

// With cycles, the columns cycle_from and cycle_period close every row (the point's cycle).
std::string PlaneCsvHeader(const std::string& xName, const std::string& yName, PlaneMeasure measure,
                           bool cycles = false);
std::string PlaneCsvRows(const PlaneSweep& sweep, PlaneMeasure measure, const SweepChunk& chunk,
                         bool cycles = false);

} // namespace zorv
