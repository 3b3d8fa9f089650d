#pragma once
// The three-address program of the compiled engine: what ProgramCompiler makes of a model's
// formulas and CompiledProgram runs (the design is told in CompiledProgram.h).

#include "model/CodeList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv::compiled {

// The evaluation stack holds this many entries; a deeper formula fails at the push that
// does not fit.
inline constexpr int StackCapacity = CodeList::DefaultCapacity;

// "Checked" marks an operand that is an operation's result: one that is not finite fails the
// formula there, where the operation would no longer carry it to the end (a divisor, a base
// raised to the zeroth power, a function argument, the formula's value). An operand item is
// passed as it is: only NaN fails at a function or a zeroth power.
enum Opcode : uint32_t {
    OpAdd, // Target = A + B
    OpSub,
    OpMul,
    OpDiv, // also fails when B is 0
    OpDivChecked,
    OpPow,            // Target = A ^ B, the exponent a computed value
    OpPowChecked,     //
    OpNeg,            // Target = -A
    OpPos,            // Target = +A
    OpSquare,         // Target = A ^ 2
    OpPowBy,          // Target = A ^ B, B >= 1 a whole number
    OpPowNegative,    // Target = A ^ -B, B >= 1 a whole number
    OpPowZero,        // Target = A ^ 0
    OpPowZeroChecked, //
    OpFunction,       // Target = function number B of A
    OpFunctionChecked,
    OpFinite,     // an operation's result left below the top: fails when not finite
    OpEnd,        // variable Target's value is A, or it becomes undefined
    OpEndChecked, //
    OpCheck,      // fails when a variable UsedVariables[A .. A + B) was undefined at the start
    OpFail,       // variable Target becomes undefined: its formula cannot succeed
    OpHalt,       // the iteration is complete
    OpcodeCount
};

// An operation's result that the very next instruction consumes is handed over in a register
// (the accumulator) instead of its place, and the operation that makes a formula's value ends
// the formula itself: the opcode's variant says which operand comes from the accumulator and
// where the result goes.
inline constexpr uint32_t FromAccumulatorA = 1;
inline constexpr uint32_t FromAccumulatorB = 2;
inline constexpr uint32_t ToAccumulator = 4;
inline constexpr uint32_t ToEnd = 8; // Target is then the variable, as an End's
inline constexpr uint32_t VariantCount = 16;

// Operands and results are places in the frame, the program's working memory in the model:
// the step, the stack positions, the numerals, the constants, the variables the iteration
// reads.
struct Instruction {
    uint32_t Op = 0; // Opcode * VariantCount + variant
    uint32_t Target = 0;
    uint32_t A = 0;
    uint32_t B = 0;
};

// A model's program and the layout of its frame.
struct ProgramCode {
    int16_t VarCount = 0;
    std::size_t FormulaCount = 0;
    std::size_t LargestConstIndex = 0;
    // In the model's precision: in single precision every one is a float.
    std::vector<double> NumeralValues;
    // The variables each formula names, in the order of the Check instructions.
    std::vector<int16_t> UsedVariables;
    // The frame: [0] the step, [1..StackCapacity] the stack positions, then the numerals, the
    // constants [0..LargestConstIndex] and two areas of the variables [0..VarCount]: an
    // iteration reads one and writes the other, the next one the other way round.
    std::size_t NumeralBase = StackCapacity + 1;
    std::size_t ConstBase = 0;
    std::size_t VarBase[2] = {0, 0};
    std::size_t FrameSize = 0;
    // The program for an iteration that reads area 0 and for one that reads area 1, and the one
    // that also tests undefined variables (a call that makes one iteration, from area 0).
    std::vector<Instruction> Plain[2];
    std::vector<Instruction> Checked;
};

} // namespace zorv::compiled
