/*
 * Turns a postfix formula into a plan by running its items over a simulated stack that holds no
 * values, only one flag per entry. For each item OpOfItem picks the operation or rejects it,
 * PlanFormula may merge a known exponent into its power, and PlaceChecks reads and updates the
 * flags to decide which operands need a check. Flags still set at the end become the final checks.
 */
#include "model/native/FormulaPlan.h"

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

namespace zorv::native {

namespace {

std::optional<OpKind> OperatorKind(char op, int16_t arity) {
    if (arity == 1) {
        if (op == '+')
            return OpKind::Pos;
        if (op == '-')
            return OpKind::Neg;
        return std::nullopt;
    }
    switch (op) {
    case '+':
        return OpKind::Add;
    case '-':
        return OpKind::Sub;
    case '*':
        return OpKind::Mul;
    case '/':
        return OpKind::Div;
    case '^':
        return OpKind::Pow;
    default:
        return std::nullopt;
    }
}

// The operation an item stands for; none when it fails whatever the values are. depth is the
// stack's length before the item.
std::optional<PlanOp> OpOfItem(const CodeItem& item, int varCount, int depth) {
    PlanOp op;
    switch (item.Kind) {
    case 'r':
        op.Kind = OpKind::Real;
        // The float is kept as its bit pattern; PlanFormula turns it back into a number when it
        // serves as an exponent.
        op.Arg = static_cast<int32_t>(std::bit_cast<uint32_t>(item.Real()));
        return op;
    case 'c':
        if (item.Index() < 1)
            return std::nullopt;
        op.Kind = OpKind::Const;
        op.Arg = item.Index();
        return op;
    case 'v':
        if (item.Index() < 1 || item.Index() > varCount)
            return std::nullopt;
        op.Kind = OpKind::Var;
        op.Arg = item.Index();
        return op;
    case 't':
        op.Kind = OpKind::Time;
        return op;
    case 'o': {
        // PlaceChecks relies on this test: with too few entries, its reads from the top of the
        // stack would leave the vector.
        if ((item.Arity != 1 && item.Arity != 2) || item.Arity > depth)
            return std::nullopt;
        const std::optional<OpKind> kind = OperatorKind(item.Operator(), item.Arity);
        if (!kind)
            return std::nullopt;
        op.Kind = *kind;
        return op;
    }
    case 'f':
        if (item.Arity != 1 || depth < 1 || item.Index() < 1 || item.Index() > FunctionCount)
            return std::nullopt;
        op.Kind = OpKind::Func;
        op.Arg = item.Index();
        return op;
    default:
        return std::nullopt;
    }
}

// Whether each stack entry is the unchecked result of an operation.
void PlaceChecks(PlanOp& op, std::vector<bool>& pending) {
    // A single operand counts as the right one, so for a function or PowInt the right-hand flags
    // concern the argument or the base.
    const int operands = OperandCount(op.Kind);
    const bool right = operands >= 1 && pending.back();
    const bool left = operands == 2 && pending[pending.size() - 2];
    switch (op.Kind) {
    case OpKind::Div:
        // Exactly one of the two is set: v1 / v2 gets ZeroCheckRight, v1 / (v2 + v3) gets
        // CheckRight.
        op.CheckRight = right;
        op.ZeroCheckRight = !right;
        break;
    case OpKind::Pow:
        op.CheckLeft = left;
        op.CheckRight = right;
        break;
    case OpKind::Func:
        op.CheckRight = right;
        break;
    case OpKind::PowInt:
        op.CheckRight = right;
        op.NanCheckRight = !right && op.Arg == 0;
        break;
    default:
        break;
    }
    pending.resize(pending.size() - static_cast<std::size_t>(operands));
    // A result starts unchecked even when its operands were just checked, since the operation
    // itself can overflow.
    pending.push_back(!IsLeaf(op.Kind));
}

} // namespace

FormulaPlan PlanFormula(const CodeList& formula, int varCount,
                        const std::vector<double>* numerals) {
    FormulaPlan plan;
    std::size_t numeral = 0;
    std::vector<bool> pending;
    plan.Ops.reserve(static_cast<std::size_t>(formula.Count()));
    for (const CodeItem& item : formula) {
        const int depth = static_cast<int>(pending.size());
        std::optional<PlanOp> op = OpOfItem(item, varCount, depth);
        // Every item pushes its result; the reference's stack refuses a push when full.
        if (op && op->Kind == OpKind::Real) {
            // As the double evaluator reads a real item.
            op->Number = numerals != nullptr && numeral < numerals->size()
                             ? (*numerals)[numeral]
                             : static_cast<double>(item.Real());
            // Counts every real item, also one merged into a power below, to stay in step with
            // numerals.
            ++numeral;
        }
        // The depth after the operation counts: on a full stack a binary operator still passes,
        // while another leaf fails.
        if (!op || depth - OperandCount(op->Kind) + 1 > StackLimit) {
            plan = FormulaPlan{};
            plan.AlwaysFails = true;
            return plan;
        }
        // A numeral planned last is the top entry, hence the exponent, and the base is entry depth
        // - 2, which must be one of 0 to 5. Higher up, the operation stays a Pow.
        if (op->Kind == OpKind::Pow && !plan.Ops.empty() && plan.Ops.back().Kind == OpKind::Real &&
            depth - 2 < LowestEntriesForPowers) {
            // The exponent is known: a failure now, or a power to multiply out.
            const double exponent =
                numerals != nullptr
                    ? plan.Ops.back().Number
                    : std::bit_cast<float>(static_cast<uint32_t>(plan.Ops.back().Arg));
            const std::optional<int> power = RoundedExponent(exponent);
            if (!power) {
                plan = FormulaPlan{};
                plan.AlwaysFails = true;
                return plan;
            }
            if (std::abs(*power) <= LargestMultipliedExponent) {
                // The exponent's entry goes and the base is on top: v1 ^ 3 changes from Var, Real,
                // Pow to Var, PowInt with Arg 3. MaxDepth remains 2, recorded when the numeral was
                // pushed.
                plan.Ops.pop_back();
                pending.pop_back();
                op->Kind = OpKind::PowInt;
                op->Arg = *power;
            }
        }
        // Must follow the merge, because the flags and the number of entries popped depend on the
        // final kind.
        PlaceChecks(*op, pending);
        if (op->Kind == OpKind::Const)
            plan.MaxConstIndex = std::max(plan.MaxConstIndex, static_cast<int>(op->Arg));
        if (op->Kind == OpKind::Var)
            plan.ReadsVariables = true;
        plan.Ops.push_back(*op);
        plan.MaxDepth = std::max(plan.MaxDepth, static_cast<int>(pending.size()));
    }
    if (pending.empty()) {
        plan = FormulaPlan{};
        plan.AlwaysFails = true;
        return plan;
    }
    plan.FinalDepth = static_cast<int>(pending.size());
    // Entries left below the result count too: v1 v2 + v3 ends with the flags set, clear, so
    // FinalDepth is 2 and FinalChecks holds only 0.
    for (int i = 0; i < plan.FinalDepth; ++i) {
        if (pending[static_cast<std::size_t>(i)])
            plan.FinalChecks.push_back(i);
    }
    return plan;
}

} // namespace zorv::native
