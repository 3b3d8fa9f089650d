#pragma once
// The operations of the forward-mode derivatives on entries (a value and its derivatives),
// shared by the item-by-item evaluation (JacobianEvaluator.cpp) and the compiled program
// (TangentProgram.cpp): both make these very operations, so they give the same bits.
//
// An operand is an entry (EntryOperand) or a value whose derivatives are zero (ValueOperand:
// a numeral, a constant, the step); its zeros enter the sums and products as the zeros of a
// pushed entry would, as the project's floating-point options fold none of them away.

#include "model/Functions.h"
#include "model/PowerRule.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace zorv::tangent {

enum Opcode : uint16_t {
    OpAdd,
    OpSub,
    OpMul,
    OpDiv,
    OpPow,
    OpNeg,
    OpPos,
    OpFunction, // the function's number comes with it
    OpCount
};

// A value is a result only where the model's evaluator would store one: finite as a float,
// or in double precision as a double.
inline bool StorableValue(double value, bool wide) {
    return wide ? std::isfinite(value) : std::isfinite(static_cast<float>(value));
}

template <std::size_t N> struct FixedWidth {
    static constexpr std::size_t Size() { return N; }
};
struct RuntimeWidth {
    std::size_t N;
    std::size_t Size() const { return N; }
};

// An entry of the frame: its value at [0], its derivatives after it.
struct EntryOperand {
    const double* P;
    double At(std::size_t j) const { return P[j]; }
};
// A value of the table: its derivatives are the zeros the interpreter pushes with it.
struct ValueOperand {
    double V;
    double At(std::size_t j) const { return j == 0 ? V : 0.0; }
};

template <typename Width>
[[gnu::always_inline]] inline bool FiniteEntry(const double* a, Width width, bool wide) {
    if (!StorableValue(a[0], wide))
        return false;
    bool finite = true;
    for (std::size_t j = 1; j < width.Size(); ++j)
        finite = finite && std::isfinite(a[j]);
    return finite;
}

// base^count by repeated multiplication.
inline double RepeatedProduct(double base, int count) {
    double product = 1.0;
    for (int i = 0; i < count; ++i)
        product *= base;
    return product;
}

// t's derivatives become scale * a's.
template <typename Width, typename A> void Scale(double* t, A a, double scale, Width width) {
    for (std::size_t j = 1; j < width.Size(); ++j)
        t[j] = a.At(j) * scale;
}

// The interpreter's Power: l ^ k for the exponent rv rounded to k.
template <typename Width, typename A>
bool Power(double* t, A a, double rv, Width width, bool wide) {
    const std::optional<int> rounded = RoundedExponent(rv);
    if (!rounded)
        return false;
    const double power = *rounded;
    const double lv = a.At(0);
    const int count = std::abs(*rounded);
    if (count == 0) {
        Scale(t, a, 0.0, width);
        t[0] = 1.0;
        return true;
    }
    const double below = RepeatedProduct(lv, count - 1);
    const double product = below * lv;
    if (!StorableValue(product, wide))
        return false;
    if (power > 0.0) {
        Scale(t, a, power * below, width);
        t[0] = product;
        return true;
    }
    if (product == 0.0)
        return false;
    Scale(t, a, power * below / (product * product), width);
    t[0] = 1.0 / product;
    return true;
}

// One instruction of opcode Op: t may be a's own entry, never b's. Inlined into each case of
// the program's one switch, so that an instruction costs its arithmetic and one jump.
template <uint16_t Op, typename Width, typename A, typename B>
[[gnu::always_inline]] inline bool Apply(uint32_t number, double* t, A a, B b, Width width,
                                         bool wide) {
    const std::size_t w = width.Size();
    if constexpr (Op == OpNeg || Op == OpPos) {
        if (std::isnan(a.At(0)))
            return false;
        for (std::size_t j = 0; j < w; ++j)
            t[j] = Op == OpNeg ? -a.At(j) : a.At(j);
        return FiniteEntry(t, width, wide);
    } else if constexpr (Op == OpFunction) {
        const double x = a.At(0);
        if (std::isnan(x))
            return false;
        FunctionPoint point{};
        if (!Functions[number].Derivative(x, point))
            return false;
        Scale(t, a, point.Slope, width);
        t[0] = point.Value;
        return FiniteEntry(t, width, wide);
    } else {
        const double lv = a.At(0);
        const double rv = b.At(0);
        if (std::isnan(rv) || std::isnan(lv))
            return false;
        if constexpr (Op == OpAdd) {
            for (std::size_t j = 0; j < w; ++j)
                t[j] = a.At(j) + b.At(j);
        } else if constexpr (Op == OpSub) {
            for (std::size_t j = 0; j < w; ++j)
                t[j] = a.At(j) - b.At(j);
        } else if constexpr (Op == OpMul) {
            for (std::size_t j = 1; j < w; ++j)
                t[j] = a.At(j) * rv + lv * b.At(j);
            t[0] = lv * rv;
        } else if constexpr (Op == OpDiv) {
            if (rv == 0.0)
                return false;
            for (std::size_t j = 1; j < w; ++j)
                t[j] = (a.At(j) * rv - lv * b.At(j)) / (rv * rv);
            t[0] = lv / rv;
        } else {
            static_assert(Op == OpPow);
            if (!Power(t, a, rv, width, wide))
                return false;
        }
        return FiniteEntry(t, width, wide);
    }
}

// Apply for an opcode known only when the program runs.
template <typename Width, typename A, typename B>
bool ApplyOpcode(uint16_t op, uint32_t number, double* t, A a, B b, Width width, bool wide) {
    switch (op) {
    case OpAdd:
        return Apply<OpAdd>(number, t, a, b, width, wide);
    case OpSub:
        return Apply<OpSub>(number, t, a, b, width, wide);
    case OpMul:
        return Apply<OpMul>(number, t, a, b, width, wide);
    case OpDiv:
        return Apply<OpDiv>(number, t, a, b, width, wide);
    case OpPow:
        return Apply<OpPow>(number, t, a, b, width, wide);
    case OpNeg:
        return Apply<OpNeg>(number, t, a, b, width, wide);
    case OpPos:
        return Apply<OpPos>(number, t, a, b, width, wide);
    case OpFunction:
        return Apply<OpFunction>(number, t, a, b, width, wide);
    default:
        return false;
    }
}

// The opcode of a binary operator, OpCount for none.
inline uint16_t BinaryOpcode(char op) {
    switch (op) {
    case '+':
        return OpAdd;
    case '-':
        return OpSub;
    case '*':
        return OpMul;
    case '/':
        return OpDiv;
    case '^':
        return OpPow;
    default:
        return OpCount;
    }
}

} // namespace zorv::tangent
