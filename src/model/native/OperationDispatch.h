#pragma once
// The part of an operation that both emitters emit alike: which of their pieces computes it.

#include "model/Functions.h"
#include "model/PowerRule.h"
#include "model/native/FormulaPlan.h"

#include <cstddef>

namespace zorv::native {

// The function an operation calls: the model's function, or '^' by an exponent that is
// known only when it runs (one multiplied out needs no call).
inline const void* CalledFunction(const PlanOp& op) {
    if (op.Kind == OpKind::Pow)
        return reinterpret_cast<const void*>(&PowerValue);
    return reinterpret_cast<const void*>(FunctionValues[static_cast<std::size_t>(op.Arg)]);
}

// The operation op on the stack entries left and right (left = right - 1), once its
// operands' checks are emitted. An emitter gives the pieces EmitArithmetic, EmitNegation,
// EmitMultipliedPower and EmitCall (function, first entry, operand count).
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
        emitter.EmitCall(CalledFunction(op), left, 2);
        break;
    case OpKind::PowInt:
        emitter.EmitMultipliedPower(right, op.Arg);
        break;
    default: // Func
        emitter.EmitCall(CalledFunction(op), right, 1);
        break;
    }
}

} // namespace zorv::native
