#pragma once
// Applies code items to the evaluation stack, and evaluates a whole formula with them.
// Evaluation failures are not errors: they make the formula being evaluated undefined, and
// are reported as a plain false (or no value).
//
// Every operation converts its operands to double, computes, and rounds the result to float
// when it is stored. A formula fails:
// - on a division by an exact zero (either sign) and on a function argument outside its
//   domain (see Functions.h);
// - when an operation or a function gives a result that is not finite as a float (overflow
//   to an infinity, or NaN), and when an operand of an operation or function is NaN. An
//   infinite numeral that only passes through a formula without an operation keeps its value;
//   one that reaches an operation fails as soon as the result is not finite (1 / inf is 0);
// - on '^' with an exponent that is NaN, infinite or rounds outside -32767..32767, when an
//   intermediate product is not finite, and on a negative power of a product that is 0;
// - on an operator item whose arity is neither 1 nor 2, or a function item whose arity is not
//   1: nothing is popped then;
// - on a stack too short for the item, an operand that is not a real, an operator character,
//   kind or function number outside the tables.
// After a failure the stack may still hold entries; the caller discards them.

#include "model/CodeItem.h"
#include "model/CodeList.h"

#include <cstdint>
#include <optional>

namespace zorv {

// Applies `item` (the caller's own copy) to `stack`. On success the item has become the
// result ('r', arity 0) and a copy of it is on top of the stack.
bool Reduce(CodeItem& item, CodeList& stack);

// What the items of a formula stand for in one iteration of the engine.
struct FormulaInputs {
    const float* Values = nullptr;         // the state variables, [1..VarCount]
    const uint8_t* WasUndefined = nullptr; // a variable flagged here makes the formula fail
    int16_t VarCount = 0;
    const float* ConstValues = nullptr; // [1..ConstCount]
    int16_t ConstCount = 0;
    float Time = 0.0f; // the step number
};

// Copies every item of `formula` in turn, replaces a constant, variable or time item by the
// real it stands for, and reduces the copy; the value is the topmost entry at the end. None
// when an item fails, when a variable item refers to a variable flagged in WasUndefined, when
// an index lies outside the model, or when the stack ends empty or with a non-real on top.
// The stack is left empty.
std::optional<float> EvaluateFormula(const CodeList& formula, const FormulaInputs& inputs,
                                     CodeList& stack);

} // namespace zorv
