#pragma once
// The compiled engine: a model's formulas turned once into a three-address program
// (ProgramCompiler.cpp; the instructions in ProgramCode.h), run by the interpreter of
// CompiledProgram.cpp.
//
// Design. Every formula is walked once, as the evaluator would walk it, against a stack of
// operand descriptions instead of values. Operand items (a numeral, a constant, a variable,
// the step) make no instruction: they become the direct operands of the instruction that
// consumes them. Every operator or function item becomes one three-address instruction whose
// result goes to the place of its stack position, so no place is overwritten while it is still
// needed; a result that the very next instruction consumes is handed over in a register (the
// accumulator) instead, which the opcode's variant says. A formula ends where its value is
// made: the last operation (or an End instruction, where the value is an operand item) writes
// the buffer entry, or marks the variable undefined, by one sticky failure flag.
//
// Operands are places in one frame of floats, the program's working memory in the model
// (ProgramScratch): [0] the step, set once per iteration; [1..1000] the stack positions; the
// numerals and the constants, copied in once per call; and two areas of the variables. An
// iteration reads one area and its End instructions write the other as well as the buffer, so
// the program exists twice, once for each area; the first iteration of a call reads area 0,
// where the call copies PrevValues.
//
// Failures are tested where that cannot change a result, and gathered in the flag:
// - What the shape of a formula decides (an operator of another arity, a stack too short, an
//   unknown kind, operator or function number, a variable index outside the model, a constant
//   index below 1, a stack deeper than the evaluation stack, a formula without items, '^' by a
//   numeral exponent outside -32767..32767) fails the formula on every call: it compiles to a
//   single Fail instruction.
// - A value that is not finite is tested where an operation would no longer carry it on:
//   + - * and a sign turn a value that is not finite (or NaN) into one that is not finite, so
//   their results are tested only where they are consumed by an operation that could make a
//   finite value of them (as a divisor, a function argument, the base of a zeroth or computed
//   power), at the formula's end, and when they are left below the top. Operand items pass as
//   they are (X = Y copies an infinite or NaN value untouched, 1 / inf is 0); only '^' with a
//   zeroth or computed power and the functions test them for NaN themselves.
// - A division tests its divisor for 0; a function's result that is not finite is its "none".
// - '^' by a numeral exponent multiplies that many times, every product rounded to float: the
//   products of a positive power need no test (an infinite product stays infinite), a negative
//   power tests the product before dividing; a computed exponent goes the evaluator's way.
// - A variable operand whose flag was set when the call began fails the formula. While no
//   flag is set, which is the usual case, nothing is tested for it; once one is set every call
//   makes a single iteration, and it runs a third version of the program with a Check
//   instruction before each formula that tests the variables the formula names.
// Every operation converts its operands to double and rounds the result to float, exactly as
// the evaluator does, and the functions are called through the table of Functions, as every
// engine calls them.
//
// The program is read by a loop dispatched by computed goto; it reads the constants, the
// values and the step from the model at every call. A model whose ConstValues is too short for
// an index the program uses, whose counts differ from those the program was made for, or whose
// scratch is too small, is run by the reference evaluation for that call.

#include "model/StepProgram.h"

#include <memory>

namespace zorv {

class FormulaSystem;

std::unique_ptr<StepProgram> MakeCompiledProgram(const FormulaSystem& model);

} // namespace zorv
