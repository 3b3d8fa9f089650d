#pragma once
// The variables and constants that no initial values file has given a value yet, so that a
// user told "Not all initial values are defined" learns which.

#include "files/InitialState.h"

#include <string>
#include <vector>

namespace zorv {

struct MissingValue {
    bool IsVariable = false;
    std::string Name; // normal form
};

// Variables first, then constants, each by index.
std::vector<MissingValue> MissingValues(const InitialState& state);

// "no value for the constant D: add a line D = ... to an initial values file"
std::string MissingValueText(const MissingValue& missing);

} // namespace zorv
