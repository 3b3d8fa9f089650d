#pragma once
// A formula read once into the operations native code performs: every operand resolved, every
// item that can only fail found before any code is made, and the finite checks placed where a
// value that is not finite could otherwise be lost.
//
// The reference fails a formula at its first failing item. Nothing else of the formula is
// observable, so a formula fails exactly when any one of its checks fails, in whatever order
// they are made. The sums, differences, products, negations and quotients (by their dividend)
// of a value that is not finite are not finite either, so such a value needs no check until
// it reaches an operand that could hide it: a divisor (x / inf is 0), a power, a function
// argument, or the end of the formula.

#include "model/CodeList.h"

#include <cstdint>
#include <vector>

namespace zorv::native {

// The evaluation stack of the reference holds this many entries; a deeper formula fails.
inline constexpr int StackLimit = CodeList::DefaultCapacity;
// A power is multiplied out for exponents up to this size, of bases in the lowest entries.
inline constexpr int LargestMultipliedExponent = 16;
inline constexpr int LowestEntriesForPowers = 6;

// PowInt: a power whose exponent is a number item, rounded when the plan is made (Arg), of a
// base low enough on the stack to be in a register; the emitters multiply it out.
enum class OpKind : uint8_t {
    Real,
    Var,
    Const,
    Time,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Neg,
    Pos,
    Func,
    PowInt
};

struct PlanOp {
    OpKind Kind = OpKind::Real;
    // Leaves are pushed, operators pop their operands and push the result.
    // Before the operation: the operands (as results of earlier operations) must be finite.
    bool CheckLeft = false;
    bool CheckRight = false;
    // For a division, CheckRight also fails a zero divisor. A divisor that is an operand item
    // (a leaf) gets ZeroCheckRight instead: only its zero is a failure there, since a NaN
    // divisor gives a NaN quotient that the later checks find and x / inf is a plain 0.
    bool ZeroCheckRight = false;
    // For PowInt with exponent 0 of a leaf: a NaN base fails, which 1 would not show.
    bool NanCheckRight = false;
    // Real: the bits of the number; Var, Const: the index; Func: the function number; PowInt:
    // the exponent.
    int32_t Arg = 0;
    // Real in a plan of double precision: the number.
    double Number = 0.0;
};

struct FormulaPlan {
    // An item fails whatever the values are: the formula is compiled as a failure.
    bool AlwaysFails = false;
    std::vector<PlanOp> Ops;
    // The stack entries (0 = bottom) left at the end that still need a finite check; the
    // value is the top entry, FinalDepth - 1.
    std::vector<int> FinalChecks;
    int FinalDepth = 0;
    int MaxDepth = 0;
    // The largest constant index read (0 when none): a larger one than the model's constants
    // makes the formula fail.
    int MaxConstIndex = 0;
    bool ReadsVariables = false;
};

// varCount: the model's variables; an index outside 1..varCount always fails. Constant
// indices below 1 always fail; the upper end is tested against the constants of each call.
// numerals: a double-precision model's numerals of the formula (see FormulaSystem), which
// make a plan in double precision; none for single precision.
FormulaPlan PlanFormula(const CodeList& formula, int varCount,
                        const std::vector<double>* numerals = nullptr);

inline bool IsLeaf(OpKind kind) {
    return kind == OpKind::Real || kind == OpKind::Var || kind == OpKind::Const ||
           kind == OpKind::Time;
}
inline int OperandCount(OpKind kind) {
    if (IsLeaf(kind))
        return 0;
    return kind == OpKind::Neg || kind == OpKind::Pos || kind == OpKind::Func ||
                   kind == OpKind::PowInt
               ? 1
               : 2;
}

} // namespace zorv::native
