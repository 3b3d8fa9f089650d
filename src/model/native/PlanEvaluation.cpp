#include "model/native/PlanEvaluation.h"

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <bit>
#include <cmath>
#include <limits>

namespace zorv::native {

namespace {

bool IsFinite(float x) {
    return std::fabs(x) <= std::numeric_limits<float>::max();
}

float Leaf(const PlanOp& op, const NativeFrame& frame, bool& failed) {
    switch (op.Kind) {
    case OpKind::Real:
        return std::bit_cast<float>(static_cast<uint32_t>(op.Arg));
    case OpKind::Var:
        failed = failed || frame.PrevUndefined[op.Arg] != 0;
        return frame.Source[op.Arg];
    case OpKind::Const:
        return frame.Consts[op.Arg];
    default:
        return frame.Time;
    }
}

float Operation(const PlanOp& op, float left, float right) {
    const double l = left;
    const double r = right;
    switch (op.Kind) {
    case OpKind::Add:
        return static_cast<float>(l + r);
    case OpKind::Sub:
        return static_cast<float>(l - r);
    case OpKind::Mul:
        return static_cast<float>(l * r);
    case OpKind::Div:
        return static_cast<float>(l / r);
    case OpKind::Neg:
        return static_cast<float>(-r);
    case OpKind::Pos:
        return right;
    case OpKind::Pow:
        return PowerValue(left, right);
    case OpKind::PowInt:
        return PowerValue(right, static_cast<float>(op.Arg));
    default: // Func
        return Functions[static_cast<std::size_t>(op.Arg)].Value(right);
    }
}

} // namespace

bool EvaluatePlan(const FormulaPlan& plan, const NativeFrame& frame, float& value) {
    if (plan.AlwaysFails || plan.MaxConstIndex > frame.ConstCount)
        return false;
    float stack[StackLimit];
    int depth = 0;
    bool failed = false;
    for (const PlanOp& op : plan.Ops) {
        const int operands = OperandCount(op.Kind);
        if (operands == 0) {
            stack[depth++] = Leaf(op, frame, failed);
            continue;
        }
        const float right = stack[depth - 1];
        const float left = operands == 2 ? stack[depth - 2] : 0.0f;
        failed = failed || (op.CheckLeft && !IsFinite(left)) ||
                 (op.CheckRight && !IsFinite(right)) ||
                 (op.Kind == OpKind::Div && (op.CheckRight || op.ZeroCheckRight) && right == 0.0f);
        depth -= operands;
        stack[depth++] = Operation(op, left, right);
    }
    for (int entry : plan.FinalChecks)
        failed = failed || !IsFinite(stack[entry]);
    if (failed)
        return false;
    value = stack[plan.FinalDepth - 1];
    return true;
}

} // namespace zorv::native
