#include "model/Evaluator.h"

#include "model/Functions.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace zorv {

namespace {

constexpr double LargestExponent = 32767.0;

struct Operands {
    float Right = 0.0f;
    float Left = 0.0f; // only for arity 2
};

// Pops the operands of an operator or function item: the right one first, then the left.
std::optional<Operands> PopOperands(int16_t arity, CodeList& stack) {
    if (arity > stack.Count())
        return std::nullopt;
    Operands operands;
    const std::optional<CodeItem> right = stack.Pop();
    if (!right || right->Kind != 'r')
        return std::nullopt;
    operands.Right = right->Real();
    if (arity >= 2) {
        const std::optional<CodeItem> left = stack.Pop();
        if (!left || left->Kind != 'r')
            return std::nullopt;
        operands.Left = left->Real();
    }
    return operands;
}

std::optional<float> Stored(double value) {
    const float result = static_cast<float>(value);
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// The nearest integer, halves to the even neighbour; exact for every finite float.
double RoundHalfEven(double x) {
    double whole = std::floor(x);
    const double fraction = x - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

// base ^ exponent by repeated multiplication, every product rounded to float.
std::optional<float> Power(float base, float exponent) {
    if (!std::isfinite(exponent))
        return std::nullopt;
    const double power = RoundHalfEven(exponent);
    if (power < -LargestExponent || power > LargestExponent)
        return std::nullopt;
    const int count = std::abs(static_cast<int>(power));
    float product = 1.0f;
    for (int i = 0; i < count; ++i) {
        const std::optional<float> next = Stored(static_cast<double>(product) * base);
        if (!next)
            return std::nullopt;
        product = *next;
    }
    if (power >= 0.0)
        return product;
    if (product == 0.0f)
        return std::nullopt;
    return Stored(1.0 / product);
}

std::optional<float> ApplyUnary(char op, double right) {
    switch (op) {
    case '+':
        return Stored(right);
    case '-':
        return Stored(-right);
    default:
        return std::nullopt;
    }
}

std::optional<float> ApplyBinary(char op, float left, float right) {
    const double l = left;
    const double r = right;
    switch (op) {
    case '+':
        return Stored(l + r);
    case '-':
        return Stored(l - r);
    case '*':
        return Stored(l * r);
    case '/':
        return r == 0.0 ? std::nullopt : Stored(l / r);
    case '^':
        return Power(left, right);
    default:
        return std::nullopt;
    }
}

std::optional<float> ApplyOperator(const CodeItem& item, CodeList& stack) {
    if (item.Arity != 1 && item.Arity != 2)
        return std::nullopt;
    const std::optional<Operands> operands = PopOperands(item.Arity, stack);
    if (!operands || std::isnan(operands->Right))
        return std::nullopt;
    if (item.Arity == 1)
        return ApplyUnary(item.Operator(), operands->Right);
    if (std::isnan(operands->Left))
        return std::nullopt;
    return ApplyBinary(item.Operator(), operands->Left, operands->Right);
}

std::optional<float> ApplyFunctionItem(const CodeItem& item, CodeList& stack) {
    if (item.Arity != 1)
        return std::nullopt;
    const std::optional<Operands> operands = PopOperands(item.Arity, stack);
    if (!operands)
        return std::nullopt;
    return ApplyFunction(item.Index(), operands->Right);
}

} // namespace

bool Reduce(CodeItem& item, CodeList& stack) {
    std::optional<float> result;
    switch (item.Kind) {
    case 'r':
        // A real is its own result, passed on bit for bit.
        item.Arity = 0;
        return stack.Push(item);
    case 'o':
        result = ApplyOperator(item, stack);
        break;
    case 'f':
        result = ApplyFunctionItem(item, stack);
        break;
    default:
        return false;
    }
    if (!result)
        return false;
    item.Arity = 0;
    item.Kind = 'r';
    item.SetReal(*result);
    // The stack is as long as the longest formula, so the push cannot be refused in a model.
    return stack.Push(item);
}

} // namespace zorv
