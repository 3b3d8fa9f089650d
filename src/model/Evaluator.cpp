#include "model/Evaluator.h"

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <cmath>

namespace zorv {

namespace {

// The path of an ordinary item (operand, arithmetic operator) is inlined into the formula
// loop (gnu::always_inline), which makes the engine about a fifth faster; '^' and the
// functions stay out of line.

// A value computed in double becomes a stored result only when it is finite as a float.
bool Store(double value, float& result) {
    result = static_cast<float>(value);
    return std::isfinite(result);
}

// Pops the operand of an operator or function item, a real; false when there is none.
[[gnu::always_inline]] inline bool PopOperand(CodeList& stack, float& value) {
    char kind;
    return stack.PopReal(kind, value) && kind == 'r' && !std::isnan(value);
}

bool ApplyUnary(char op, double right, float& result) {
    switch (op) {
    case '+':
        return Store(right, result);
    case '-':
        return Store(-right, result);
    default:
        return false;
    }
}

[[gnu::always_inline]] inline bool ApplyBinary(char op, float left, float right, float& result) {
    const double l = left;
    const double r = right;
    switch (op) {
    case '+':
        return Store(l + r, result);
    case '-':
        return Store(l - r, result);
    case '*':
        return Store(l * r, result);
    case '/':
        return r != 0.0 && Store(l / r, result);
    case '^':
        return RaisePower(left, right, result);
    default:
        return false;
    }
}

// The right operand is popped first, then the left one.
[[gnu::always_inline]] inline bool ApplyOperator(int16_t arity, char op, CodeList& stack,
                                                 float& result) {
    if (arity != 1 && arity != 2)
        return false;
    if (arity > stack.Count())
        return false;
    float right;
    if (!PopOperand(stack, right))
        return false;
    if (arity == 1)
        return ApplyUnary(op, right, result);
    float left;
    return PopOperand(stack, left) && ApplyBinary(op, left, right, result);
}

bool ApplyFunctionItem(int16_t arity, int16_t number, CodeList& stack, float& result) {
    if (arity != 1 || arity > stack.Count())
        return false;
    float argument;
    if (!PopOperand(stack, argument))
        return false;
    const std::optional<float> value = ApplyFunction(number, argument);
    if (!value)
        return false;
    result = *value;
    return true;
}

// Reduce itself. The item is read and written field by field, never as a whole: a whole
// read right after a write of its parts would stall on the way through memory.
[[gnu::always_inline]] inline bool ReduceItem(CodeItem& item, CodeList& stack) {
    float result;
    switch (item.Kind) {
    case 'r':
        // A real is its own result.
        result = item.Real();
        break;
    case 'o':
        if (!ApplyOperator(item.Arity, item.Operator(), stack, result))
            return false;
        break;
    case 'f':
        if (!ApplyFunctionItem(item.Arity, item.Index(), stack, result))
            return false;
        break;
    default:
        return false;
    }
    item.Arity = 0;
    item.Kind = 'r';
    item.SetReal(result);
    // The stack is as long as the longest formula, so the push cannot be refused in a model.
    return stack.PushReal(result);
}

// Replaces a constant, variable or time item by the real it stands for; false when the
// formula fails at this item.
inline bool Substitute(CodeItem& item, const FormulaInputs& inputs) {
    switch (item.Kind) {
    case 'c': {
        const int16_t index = item.Index();
        if (index < 1 || index > inputs.ConstCount)
            return false;
        item.Kind = 'r';
        item.SetReal(inputs.ConstValues[index]);
        return true;
    }
    case 'v': {
        const int16_t index = item.Index();
        if (index < 1 || index > inputs.VarCount || inputs.WasUndefined[index])
            return false;
        item.Kind = 'r';
        item.SetReal(inputs.Values[index]);
        return true;
    }
    case 't':
        item.Kind = 'r';
        item.SetReal(inputs.Time);
        return true;
    default:
        return true;
    }
}

} // namespace

bool Reduce(CodeItem& item, CodeList& stack) {
    return ReduceItem(item, stack);
}

std::optional<float> EvaluateFormula(const CodeList& formula, const FormulaInputs& inputs,
                                     CodeList& stack) {
    stack.Clear();
    for (CodeItem item : formula) {
        if (!Substitute(item, inputs) || !ReduceItem(item, stack)) {
            stack.Clear();
            return std::nullopt;
        }
    }
    // The topmost entry is the value; entries below it are discarded.
    char kind;
    float value;
    const bool hasTop = stack.PopReal(kind, value);
    stack.Clear();
    if (!hasTop || kind != 'r')
        return std::nullopt;
    return value;
}

} // namespace zorv
