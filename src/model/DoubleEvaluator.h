#pragma once
// The defining evaluation of a formula in double precision: the rules of Evaluator.h with
// every value a double and every result rounded to double instead of float. A formula fails
// where it fails in single precision: a division by an exact zero, a function argument outside
// its domain, a result that is not finite as a double, a NaN operand, '^' by an exponent that
// has no rounded value or a product that is not finite, and every fault of shape.

#include "model/CodeList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorv {

// What the items of a formula stand for in one iteration of the engine.
struct DoubleFormulaInputs {
    const double* Values = nullptr;        // the state variables, [1..VarCount]
    const uint8_t* WasUndefined = nullptr; // a variable flagged here makes the formula fail
    int16_t VarCount = 0;
    const double* ConstValues = nullptr; // [1..ConstCount]
    int16_t ConstCount = 0;
    double Time = 0.0; // the step number, converted exactly
};

// The numerals of a formula in double: entry k is the value of its k-th real item (counted
// from 0 in the order of the items), as the reader read it. A real item beyond the table
// stands for its own float value.
struct FormulaNumerals {
    const double* Values = nullptr;
    std::size_t Count = 0;
};

// The evaluation of `formula` (see EvaluateFormula in Evaluator.h) on a stack of doubles,
// which holds at most CodeList::DefaultCapacity entries and is left empty.
std::optional<double> EvaluateFormula(const CodeList& formula, FormulaNumerals numerals,
                                      const DoubleFormulaInputs& inputs,
                                      std::vector<double>& stack);

} // namespace zorv
