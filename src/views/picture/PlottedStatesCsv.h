#pragma once
// The states a plot keeps, as CSV: a header "t," and the names of the horizontal and the
// vertical coordinate, then one row per kept state, oldest first: its step, then its two
// values as plotted in the shortest text that reads back to the same single ("1.5", "1e+20",
// "inf", "nan"); an undefined coordinate is an empty field. Names are written as the model
// has them (Windows-1251); the step's own coordinate is named "t".

#include "views/picture/PlottedStates.h"

#include <ostream>
#include <string>

namespace zorv {

// True when everything was written.
bool WritePlottedStatesCsv(std::ostream& out, const PlottedStates& states, const std::string& xName,
                           const std::string& yName);

} // namespace zorv
