#pragma once
// The compiled engine: a model's formulas turned once into a three-address program.
//
// Design. Every formula is walked once, as the evaluator would walk it, against a stack of
// operand descriptions instead of values. Operand items (a numeral, a constant, a variable,
// the step) make no instruction: they become the direct operands of the instruction that
// consumes them. Every operator or function item becomes one instruction whose result goes to
// the temporary slot numbered by its stack position, so no slot is overwritten while it is
// still needed. An operand names a base and an index: base 0 the temporaries (slot 0 holds
// the step as a float, set once per iteration), 1 the source vector of the iteration
// (PrevValues or the previous buffer), 2 ConstValues, 3 and on the program's own numerals
// (in pages of 65536). The
// formula ends with an End instruction that writes the buffer entry, or marks the variable
// undefined, by one flag.
//
// Failures are checked where they cannot change a result, and gathered in that sticky flag:
// - What the shape of a formula decides (an operator of another arity, a stack too short, an
//   unknown kind, operator or function number, a variable index outside the model, a constant
//   index below 1, a stack deeper than the evaluation stack, a formula without items, '^' by a
//   numeral exponent outside -32767..32767) fails the formula on every call: it compiles to a
//   single Fail instruction.
// - A result that is not finite as a float sets the flag. An operation on a NaN sets it as
//   well, since the result is NaN; only '^' (x^0 is 1) and the functions test their operand
//   for NaN themselves. An operand item that only passes through (X = Y, X = 5) is copied
//   untouched, infinite or NaN.
// - A variable operand whose flag was set when the call began fails the formula. While no
//   flag is set, which is the usual case, nothing is tested for it; once one is set every call
//   makes a single iteration, and it runs a second stream of the same program with a Check
//   instruction before each formula that tests the variables the formula names.
// - '^' by a numeral exponent multiplies that many times, every product rounded to float; the
//   products of a positive power need only the last one tested (an infinite product stays
//   infinite), a negative power tests the product before dividing.
// Every operation converts its operands to double and rounds the result to float, exactly as
// the evaluator does, and the functions are called through FunctionValues, as every engine
// calls them.
//
// The program is read by a loop dispatched by computed goto (a switch where the compiler has
// no labels as values); it reads the constants, the values and the step from the model at
// every call. Constants are resolved by index; a model whose ConstValues is too short for an
// index the program uses is run by the reference evaluation for that call, as is a model
// whose counts differ from those the program was made for.

#include "model/StepProgram.h"

#include <memory>

namespace zorv {

class FormulaSystem;

// None for a model with more distinct numerals than operands can name (millions).
std::unique_ptr<StepProgram> MakeCompiledProgram(const FormulaSystem& model);

} // namespace zorv
