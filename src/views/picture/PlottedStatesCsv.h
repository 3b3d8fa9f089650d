#pragma once
// The states a plot keeps, as CSV: a header "t," and the names of the horizontal and the
// vertical coordinate, then one row per kept state, oldest first: its step, then its two
// values as the run had them, in the shortest text that reads back to the same single ("1.5",
// "1e+20", "inf", "nan"), as zorv-batch writes them; a coordinate whose undefined flag is set
// is an empty field in the last state of its engine call only, as in zorv-batch's CSV. A
// start state, when given, is the first row. Names are written as the model
// has them (Windows-1251); the step's own coordinate is named "t".

#include "views/picture/PlottedStates.h"

#include <ostream>
#include <string>

namespace zorv {

// True when everything was written.
bool WritePlottedStatesCsv(std::ostream& out, const PlottedState* start,
                           const PlottedStates& states, const std::string& xName,
                           const std::string& yName);

} // namespace zorv
