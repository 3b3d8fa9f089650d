#pragma once
// The part of an operation that both emitters emit alike: which of their pieces checks and
// computes it.

#include "model/Functions.h"
#include "model/PowerRule.h"
#include "model/native/FormulaPlan.h"

#include <cstddef>

namespace zorv::native {

// The function an operation calls: the model's function, or '^' by an exponent that is
// known only when it runs (one multiplied out needs no call).
// In double precision (wide) the double forms.
inline const void* CalledFunction(const PlanOp& op, bool wide = false) {
    if (op.Kind == OpKind::Pow)
        return wide ? reinterpret_cast<const void*>(
                          static_cast<double (*)(double, double)>(&PowerValue))
                    : reinterpret_cast<const void*>(
                          static_cast<float (*)(float, float)>(&PowerValue));
    const FunctionEntry& function = Functions[static_cast<std::size_t>(op.Arg)];
    return wide ? reinterpret_cast<const void*>(function.DoubleValue)
                : reinterpret_cast<const void*>(function.Value);
}

// The operation op on the stack entries left and right (left = right - 1), once its
// operands' checks are emitted. An emitter gives the pieces EmitLeaf, EmitOperandChecks,
// EmitArithmetic, EmitNegation, EmitMultipliedPower, EmitCall (function, first entry, operand
// count), EmitFiniteCheck and IsWide (double precision).
template <typename Emitter>
void EmitComputation(Emitter& emitter, const PlanOp& op, int left, int right) {
    switch (op.Kind) {
    case OpKind::Add:
    case OpKind::Sub:
    case OpKind::Mul:
    case OpKind::Div:
        emitter.EmitArithmetic(op.Kind, left, right);
        break;
    case OpKind::Neg:
        emitter.EmitNegation(right);
        break;
    case OpKind::Pos:
        // The value passes unchanged; its finite check comes later.
        break;
    case OpKind::Pow:
        emitter.EmitCall(CalledFunction(op, emitter.IsWide()), left, 2);
        break;
    case OpKind::PowInt:
        emitter.EmitMultipliedPower(right, op.Arg);
        break;
    default: // Func
        emitter.EmitCall(CalledFunction(op, emitter.IsWide()), right, 1);
        break;
    }
}

// The operation op with `depth` entries on the stack before it: a leaf pushes, any other
// has its operands checked and then computes.
template <typename Emitter> void EmitOperation(Emitter& emitter, const PlanOp& op, int depth) {
    if (OperandCount(op.Kind) == 0) {
        emitter.EmitLeaf(op, depth);
        return;
    }
    const int right = depth - 1;
    const int left = depth - 2;
    emitter.EmitOperandChecks(op, left, right);
    EmitComputation(emitter, op, left, right);
}

// A plan's operations one after another, then the finite checks of the entries it leaves.
template <typename Emitter> void EmitPlanBody(Emitter& emitter, const FormulaPlan& plan) {
    int depth = 0;
    for (const PlanOp& op : plan.Ops) {
        EmitOperation(emitter, op, depth);
        depth += 1 - OperandCount(op.Kind);
    }
    for (int entry : plan.FinalChecks)
        emitter.EmitFiniteCheck(entry);
}

} // namespace zorv::native
