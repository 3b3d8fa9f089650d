#pragma once
// The initial values file: one "name = value" line per variable or constant, and
// "T = step" (or N) for the step a run from the initial state starts with.

#include "files/InitialState.h"

#include <istream>
#include <string_view>

namespace zorv {

// True when the line was accepted and its value stored. The model's InitialValues (and
// ConstValues) must exist: PrepareRunState makes them.
bool ReadInitialValuesLine(InitialState& state, std::string_view line);

// Handles every non-empty line to the end of the file; true when each of them was accepted.
// A rejected line does not stop the reading, and accepted lines take effect regardless.
// A read that fails gives false and leaves the stream bad(), and the model and the record as
// they were before the call: a file read in part is not loaded at all.
bool ReadInitialValues(InitialState& state, std::istream& file);

} // namespace zorv
