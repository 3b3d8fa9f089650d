#pragma once
// A model's values by name, for every tool that sets them: the command line's --set and
// --vary, the families of runs, the Python module. Names follow the initial values reader's
// rules, and a setting given as text goes through that reader.

#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/FormulaSystem.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

// A value of the model that can be set by name: a constant, or a state variable's start
// value.
struct ValueTarget {
    enum class Kind : uint8_t { Constant, StartValue };
    Kind Is = Kind::Constant;
    int16_t Index = 0; // 1..ConstCount or 1..VarCount
};

// The constant or state variable of that name (any case; a variable first, as the initial
// values reader looks names up); none for another name or one that is no identifier.
std::optional<ValueTarget> FindValueTarget(const FormulaSystem& model, std::string_view name);

// Sets the value; the model's run state must be prepared. A start value takes effect at the
// next ResetToInitialState.
// In a single-precision model the value is a float (a double is rounded to one).
void SetValue(FormulaSystem& model, ValueTarget target, double value);
float ValueOf(const FormulaSystem& model, ValueTarget target);
// The value in the model's precision.
double ValueInPrecision(const FormulaSystem& model, ValueTarget target);

// "NAME=VALUE" as if one more initial values file held just that line: the same reader,
// so the same names, numbers and refusals, and a line longer than MaxLineLength cut as a
// file's line is. Prepares the run state first, as a load of a values file does, and resets
// the model to its initial state when every value is then defined. False when the reader
// refuses the line.
bool ApplySetting(InitialState& state, std::string_view line);
// The same, telling why a line was refused.
ValuesLine ApplySettingFor(InitialState& state, std::string_view line);

// The value given as a values line gives it: set, and marked given in the record; the model is
// reset to its initial state once every value is known. And the value given so far, or none.
void GiveValue(InitialState& state, ValueTarget target, double value);
std::optional<float> GivenValue(const InitialState& state, ValueTarget target);

// A target as one signed number, as the Python module names values: variable i is i,
// constant i is -i; and back, none for 0 or an index beyond the model.
int SignedIndex(ValueTarget target);
std::optional<ValueTarget> TargetOfSignedIndex(const FormulaSystem& model, int index);

} // namespace zorv
