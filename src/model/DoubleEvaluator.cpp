/*
 * Evaluates a formula's items from first to last on a stack: operand items push their value,
 * operators and functions pop their operands and push one result, and the topmost entry at the end
 * is the value. ItemValue works out what an item pushes, taking operands from DoubleStack through
 * ApplyOperator or ApplyFunctionItem, and a false from it ends the formula without a value. The
 * caller owns the entries, so their memory can serve one evaluation after another.
 */
#include "model/DoubleEvaluator.h"

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <cmath>

namespace zorv {

namespace {

// The stack is a vector sized once to its capacity, so that no push allocates: `top` counts
// the entries in use.
class DoubleStack {
public:
    explicit DoubleStack(std::vector<double>& entries) : Entries(entries) {
        // Values left by an earlier formula may stay in a vector that is long enough, since only
        // entries below Top are read.
        if (Entries.size() < static_cast<std::size_t>(CodeList::DefaultCapacity))
            Entries.assign(static_cast<std::size_t>(CodeList::DefaultCapacity), 0.0);
    }
    std::size_t Count() const { return Top; }
    bool Push(double value) {
        if (Top >= static_cast<std::size_t>(CodeList::DefaultCapacity))
            return false;
        Entries[Top++] = value;
        return true;
    }
    // An operand of an operator or function: false when there is none or it is NaN.
    bool PopOperand(double& value) {
        if (Top == 0)
            return false;
        value = Entries[--Top];
        return !std::isnan(value);
    }
    // Unlike PopOperand this lets NaN through, so a formula that is a single variable hands on its
    // value untouched.
    bool PopTop(double& value) {
        if (Top == 0)
            return false;
        value = Entries[--Top];
        return true;
    }

private:
    std::vector<double>& Entries;
    std::size_t Top = 0;
};

// The result is written even when it is not finite, so callers must go by the return value.
bool Store(double value, double& result) {
    result = value;
    return std::isfinite(result);
}

bool ApplyBinary(char op, double left, double right, double& result) {
    switch (op) {
    case '+':
        return Store(left + right, result);
    case '-':
        return Store(left - right, result);
    case '*':
        return Store(left * right, result);
    case '/':
        // Negative zero equals 0.0 and fails too; an infinite divisor passes, so 1 / inf gives 0.
        return right != 0.0 && Store(left / right, result);
    case '^':
        return RaisePower(left, right, result);
    default:
        return false;
    }
}

// The right operand is popped first, then the left one.
bool ApplyOperator(int16_t arity, char op, DoubleStack& stack, double& result) {
    if (arity != 1 && arity != 2)
        return false;
    if (static_cast<std::size_t>(arity) > stack.Count())
        return false;
    double right;
    if (!stack.PopOperand(right))
        return false;
    if (arity == 1) {
        if (op == '+')
            return Store(right, result);
        if (op == '-')
            return Store(-right, result);
        return false;
    }
    // For the items 5, 3, '-' the right operand is 3 and the left one 5, which gives 2.
    double left;
    return stack.PopOperand(left) && ApplyBinary(op, left, right, result);
}

bool ApplyFunctionItem(int16_t arity, int16_t number, DoubleStack& stack, double& result) {
    if (arity != 1 || stack.Count() < 1)
        return false;
    double argument;
    if (!stack.PopOperand(argument))
        return false;
    const std::optional<double> value = ApplyFunction(number, argument);
    if (!value)
        return false;
    result = *value;
    return true;
}

// The value an item pushes, or false when the formula fails at it.
bool ItemValue(const CodeItem& item, FormulaNumerals numerals, std::size_t& numeral,
               const DoubleFormulaInputs& inputs, DoubleStack& stack, double& value) {
    switch (item.Kind) {
    case 'r':
        value = numeral < numerals.Count ? numerals.Values[numeral] : item.Real();
        // Counted for real items beyond the table too, so that the count stays the item's position
        // among them.
        ++numeral;
        return true;
    case 'c': {
        const int16_t index = item.Index();
        if (index < 1 || index > inputs.ConstCount)
            return false;
        value = inputs.ConstValues[index];
        return true;
    }
    case 'v': {
        const int16_t index = item.Index();
        if (index < 1 || index > inputs.VarCount || inputs.WasUndefined[index])
            return false;
        value = inputs.Values[index];
        return true;
    }
    case 't':
        value = inputs.Time;
        return true;
    case 'o':
        return ApplyOperator(item.Arity, item.Operator(), stack, value);
    case 'f':
        return ApplyFunctionItem(item.Arity, item.Index(), stack, value);
    default:
        return false;
    }
}

} // namespace

std::optional<double> EvaluateFormula(const CodeList& formula, FormulaNumerals numerals,
                                      const DoubleFormulaInputs& inputs,
                                      std::vector<double>& entries) {
    DoubleStack stack(entries);
    std::size_t numeral = 0;
    for (const CodeItem& item : formula) {
        double value;
        // The operands are already popped when the result is pushed, so a binary operator finds
        // room even on a full stack.
        if (!ItemValue(item, numerals, numeral, inputs, stack, value) || !stack.Push(value))
            return std::nullopt;
    }
    // The topmost entry is the value; entries below it are discarded.
    double value;
    // Fails only for a formula without items, because an item that succeeds leaves at least its
    // own value.
    if (!stack.PopTop(value))
        return std::nullopt;
    return value;
}

} // namespace zorv
