/*
 * Runs a formula plan as a small stack machine on one frame, in float or double precision. The two
 * entry points differ only in the input adapter they pass to the shared loop, which picks the
 * frame's arrays, the numerals and the function table's column. Leaves push a value; other
 * operations have their operands checked, then replace them with one result. A failed check sets a
 * flag that stays set, and the caller's value is written only if it is still clear at the end.
 */
#include "model/native/PlanEvaluation.h"

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <bit>
#include <cmath>
#include <limits>

namespace zorv::native {

namespace {

// A NaN compares false with everything, so this one comparison rejects NaN as well as both
// infinities.
template <typename Real> bool IsFinite(Real x) {
    return std::fabs(x) <= std::numeric_limits<Real>::max();
}

// The frame's inputs in the precision Real: its float arrays, or its double ones.
struct FloatInputs {
    using Real = float;
    static const float* Source(const NativeFrame& f) { return f.Source; }
    static const float* Consts(const NativeFrame& f) { return f.Consts; }
    static float Time(const NativeFrame& f) { return f.Time; }
    static float Number(const PlanOp& op) {
        // Arg carries the float's bit pattern, not its numeric value: 0x3f800000 gives 1.0f.
        return std::bit_cast<float>(static_cast<uint32_t>(op.Arg));
    }
    static float Function(const PlanOp& op, float x) {
        return Functions[static_cast<std::size_t>(op.Arg)].Value(x);
    }
};
struct DoubleInputs {
    using Real = double;
    static const double* Source(const NativeFrame& f) { return f.WideSource; }
    static const double* Consts(const NativeFrame& f) { return f.WideConsts; }
    static double Time(const NativeFrame& f) { return f.WideTime; }
    static double Number(const PlanOp& op) { return op.Number; }
    static double Function(const PlanOp& op, double x) {
        return Functions[static_cast<std::size_t>(op.Arg)].DoubleValue(x);
    }
};

template <typename In>
typename In::Real Leaf(const PlanOp& op, const NativeFrame& frame, bool& failed) {
    switch (op.Kind) {
    case OpKind::Real:
        return In::Number(op);
    case OpKind::Var:
        failed = failed || frame.PrevUndefined[op.Arg] != 0;
        return In::Source(frame)[op.Arg];
    case OpKind::Const:
        return In::Consts(frame)[op.Arg];
    default:
        return In::Time(frame);
    }
}

// Computed in double and rounded to Real, as the evaluator computes.
template <typename In>
typename In::Real Operation(const PlanOp& op, typename In::Real left, typename In::Real right) {
    using Real = typename In::Real;
    const double l = left;
    const double r = right;
    switch (op.Kind) {
    case OpKind::Add:
        return static_cast<Real>(l + r);
    case OpKind::Sub:
        return static_cast<Real>(l - r);
    case OpKind::Mul:
        return static_cast<Real>(l * r);
    case OpKind::Div:
        return static_cast<Real>(l / r);
    case OpKind::Neg:
        return static_cast<Real>(-r);
    case OpKind::Pos:
        return right;
    case OpKind::Pow:
        return PowerValue(left, right);
    case OpKind::PowInt:
        // The base is the only stack operand, so it arrives as right; the exponent comes from the
        // plan.
        return PowerValue(right, static_cast<Real>(op.Arg));
    default: // Func
        return In::Function(op, right);
    }
}

template <typename In>
bool Evaluate(const FormulaPlan& plan, const NativeFrame& frame, typename In::Real& value) {
    using Real = typename In::Real;
    // Tested before any constant is read. An index equal to the count passes: with ConstCount 3,
    // index 3 is read and 4 fails the formula.
    if (plan.AlwaysFails || plan.MaxConstIndex > frame.ConstCount)
        return false;
    Real stack[StackLimit];
    int depth = 0;
    bool failed = false;
    for (const PlanOp& op : plan.Ops) {
        const int operands = OperandCount(op.Kind);
        if (operands == 0) {
            stack[depth++] = Leaf<In>(op, frame, failed);
            continue;
        }
        const Real right = stack[depth - 1];
        const Real left = operands == 2 ? stack[depth - 2] : Real(0);
        // The operands are tested before the result overwrites their slots. Comparing with 0 also
        // catches -0.0, but not NaN.
        failed = failed || (op.CheckLeft && !IsFinite(left)) ||
                 (op.CheckRight && !IsFinite(right)) ||
                 (op.Kind == OpKind::Div && (op.CheckRight || op.ZeroCheckRight) && right == 0);
        depth -= operands;
        // The result lands in the lowest operand's slot: at depth 3 a binary operation reads
        // entries 1 and 2, writes entry 1 and leaves depth 2.
        stack[depth++] = Operation<In>(op, left, right);
    }
    for (int entry : plan.FinalChecks)
        failed = failed || !IsFinite(stack[entry]);
    if (failed)
        return false;
    value = stack[plan.FinalDepth - 1];
    return true;
}

} // namespace

bool EvaluatePlan(const FormulaPlan& plan, const NativeFrame& frame, float& value) {
    return Evaluate<FloatInputs>(plan, frame, value);
}

bool EvaluatePlan(const FormulaPlan& plan, const NativeFrame& frame, double& value) {
    return Evaluate<DoubleInputs>(plan, frame, value);
}

} // namespace zorv::native
