/*
 * Compares a model's variables and constants with the state's defined flags, collects the names
 * still without a value, and words each as advice to the user.
 */
#include "files/MissingValues.h"

namespace zorv {

std::vector<MissingValue> MissingValues(const InitialState& state) {
    std::vector<MissingValue> missing;
    if (state.Model == nullptr)
        return missing;
    const FormulaSystem& model = *state.Model;
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Names and flags are indexed from 1. A flag array too short for the index, or not made
        // yet, counts as undefined instead of being read past its end.
        if (at >= state.VarDefined.size() || state.VarDefined[at] == 0)
            missing.push_back({true, model.VarNames[at]});
    }
    for (int16_t i = 1; i <= model.ConstCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at >= state.ConstDefined.size() || state.ConstDefined[at] == 0)
            missing.push_back({false, model.ConstNames[at]});
    }
    return missing;
}

std::string MissingValueText(const MissingValue& missing) {
    // Advice to add a line "T = ..." would not help here, as such a line sets the step.
    if (missing.Name == "T" || missing.Name == "N")
        return "the variable " + missing.Name + " can never be given a value: a line " +
               missing.Name + " = ... sets the step; give the variable another name";
    return std::string("no value for the ") + (missing.IsVariable ? "variable " : "constant ") +
           missing.Name + ": add a line " + missing.Name + " = ... to an initial values file";
}

} // namespace zorv
