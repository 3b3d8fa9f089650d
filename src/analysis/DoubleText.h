#pragma once
// The text of a double in the tables of the tools over families of runs (zorv-explore's CSV
// and the simulator's windows that save the same tables).

#include <string>

namespace zorv {

// The value of a real in the shortest form that reads back to the same double; "nan",
// "inf", "-inf".
std::string DoubleText(double value);

} // namespace zorv
