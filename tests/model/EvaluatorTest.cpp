/*
 * Runs hand-made postfix items through Reduce, which pushes a real as it is, or pops the operands
 * of an operator or function and pushes the result. Evaluate does this for a whole list on a fresh
 * CodeList and returns the top, so a refused item and a missing result both appear as Undefined.
 * The value tables compare bit patterns, which tells -0 from 0 and lets NaN match itself. The last
 * tests call Reduce directly, to see what it does to the stack and to the item passed in.
 */
#include "model/Evaluator.h"

#include "ExactFloat.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zorv {
namespace {

using test::Bits;

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::optional<float> Undefined = std::nullopt;

CodeItem R(float value) {
    return CodeItem::MakeReal(value);
}
CodeItem Op(char op, int16_t arity = 2) {
    return CodeItem::MakeOperator(op, arity);
}
CodeItem Fn(int16_t number, int16_t arity = 1) {
    return CodeItem::MakeIndexed('f', number, arity);
}

// Reduces every item in turn, as the engine does, and yields the top of the stack.
std::optional<float> Evaluate(const std::vector<CodeItem>& items) {
    CodeList stack;
    // The copy is needed because Reduce overwrites the item it is given with the result, and the
    // caller's list is const.
    for (CodeItem item : items) {
        if (!Reduce(item, stack))
            return std::nullopt;
    }
    // Only the top is looked at. Items left below it are no error, which is why 1 followed by 2
    // yields 2.
    const std::optional<CodeItem> top = stack.Pop();
    // An empty list of items ends here, with nothing to pop.
    if (!top || top->Kind != 'r')
        return std::nullopt;
    return top->Real();
}

TEST(Reduce, ArithmeticTable) {
    // A divisor of 0 or -0 is refused, but a tiny one is used as it stands. Arity 1 exists for
    // plus and minus alone; the other operators refuse it even with two reals waiting. Half of the
    // smallest subnormal lies midway between 0 and that subnormal, and the tie goes to the even
    // neighbour, 0.
    const struct {
        const char* Name;
        std::vector<CodeItem> Items;
        std::optional<float> Expected;
    } cases[] = {
        {"1+2", {R(1), R(2), Op('+')}, 3.0f},
        {"1-2", {R(1), R(2), Op('-')}, -1.0f},
        {"0.1+0.2", {R(0.1f), R(0.2f), Op('+')}, 0x1.333334p-2f},
        {"3*4", {R(3), R(4), Op('*')}, 12.0f},
        {"1/4", {R(1), R(4), Op('/')}, 0.25f},
        {"1/0", {R(1), R(0), Op('/')}, Undefined},
        {"1/-0", {R(1), R(-0.0f), Op('/')}, Undefined},
        {"1/0.0000001", {R(1), R(0.0000001f), Op('/')}, 0x1.312d00p+23f},
        {"-3", {R(3), Op('-', 1)}, -3.0f},
        {"+3", {R(3), Op('+', 1)}, 3.0f},
        {"2*(arity 1)", {R(2), R(3), Op('*', 1)}, Undefined},
        {"2/(arity 1)", {R(2), R(3), Op('/', 1)}, Undefined},
        {"2^(arity 1)", {R(2), R(3), Op('^', 1)}, Undefined},
        {"2%3", {R(2), R(3), Op('%')}, Undefined},
        {"1 2 leaves 2 on top", {R(1), R(2)}, 2.0f},
        {"subnormal*1", {R(0x1p-149f), R(1), Op('*')}, 0x1p-149f},
        {"subnormal/2 rounds to 0", {R(0x1p-149f), R(2), Op('/')}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(Evaluate(c.Items)), Bits(c.Expected)) << c.Name;
}

TEST(Reduce, PowerByRepeatedMultiplication) {
    // A negative exponent builds the power of its magnitude first and then takes the reciprocal:
    // -1.5 rounds to -2, 2*2 is 4, and the result is 0.25. The rounded exponent must lie from
    // -32767 to 32767, so -32768 is refused although an int16_t could hold it. This holds even for
    // base 1, where the power itself would cause no trouble. An exponent that rounds to 0 gives 1,
    // also for base 0.
    const struct {
        float Base;
        float Exponent;
        std::optional<float> Expected;
    } cases[] = {
        {0, 0, 1.0f},
        {0, -1, Undefined},
        {2, -2, 0.25f},
        {-2, 3, -8.0f},
        {2, 0.5f, 1.0f}, // the exponent is rounded, never a real power
        {4, 0.5f, 1.0f},
        {2, 2.5f, 4.0f},  // 2.5 rounds to 2
        {2, 3.5f, 16.0f}, // 3.5 rounds to 4
        {2, -0.5f, 1.0f}, // -0.5 rounds to 0
        {2, 1.5f, 4.0f},
        {2, -1.5f, 0.25f},
        {3, 0.4999999f, 1.0f},
        {3, 0.5000001f, 3.0f},
        {NaN, 0, Undefined},
        {10, 1e-45f, 1.0f},
        {1.1f, 3, 0x1.54bc6cp+0f}, // every product rounded: (1.1f*1.1f)*1.1f
        {2, 127, 0x1p+127f},
        {2, 128, Undefined},     // overflow
        {10, -50, Undefined},    // 10^50 overflows on the way
        {0.5f, -200, Undefined}, // the product underflows to 0
        {0.5f, 149, 0x1p-149f},  // subnormals are kept
        {1, 32767, 1.0f},
        {-1, 32767, -1.0f},
        {1, -32767, 1.0f},
        {1, 32766.5f, 1.0f},      // rounds to 32766
        {1, 32767.5f, Undefined}, // rounds to 32768
        {1, 32768, Undefined},
        {1, -32768, Undefined},
        {1, 1e10f, Undefined},
        {1, Infinity, Undefined},
        {1, -Infinity, Undefined},
        {1, NaN, Undefined},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(Evaluate({R(c.Base), R(c.Exponent), Op('^')})), Bits(c.Expected))
            << c.Base << "^" << c.Exponent;
    }
}

TEST(Reduce, ResultsBeyondTheSingleRangeFail) {
    // The finite check applies to computed results and not to reals that are merely pushed.
    // Infinity alone therefore passes, while unary plus on it is refused although the value would
    // not change; 1/inf gives 0 and is accepted. Each step is checked by itself: in the product
    // chain 1e20*1e20 already exceeds the range, so the later factor 1e-20 cannot bring it back.
    const struct {
        const char* Name;
        std::vector<CodeItem> Items;
        std::optional<float> Expected;
    } cases[] = {
        {"Exp(100)", {R(100), Fn(10)}, Undefined},
        {"1e30*1e30", {R(1e30f), R(1e30f), Op('*')}, Undefined},
        {"product chain", {R(1e20f), R(1e20f), Op('*'), R(1e-20f), Op('*')}, Undefined},
        {"3e38+3e38", {R(3e38f), R(3e38f), Op('+')}, Undefined},
        {"1/1e-45", {R(1), R(1e-45f), Op('/')}, Undefined},
        {"inf passed on", {R(Infinity)}, Infinity},
        {"-inf passed on", {R(-Infinity)}, -Infinity},
        {"inf+1", {R(Infinity), R(1), Op('+')}, Undefined},
        {"-inf", {R(Infinity), Op('-', 1)}, Undefined},
        {"+inf", {R(Infinity), Op('+', 1)}, Undefined},
        {"1/inf", {R(1), R(Infinity), Op('/')}, 0.0f},
        {"NaN passed on", {R(NaN)}, NaN},
        {"NaN*0", {R(NaN), R(0), Op('*')}, Undefined},
        {"0*NaN", {R(0), R(NaN), Op('*')}, Undefined},
        {"-NaN", {R(NaN), Op('-', 1)}, Undefined},
        {"Sign(NaN)", {R(NaN), Fn(2)}, Undefined},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(Evaluate(c.Items)), Bits(c.Expected)) << c.Name;
}

TEST(Reduce, FunctionItems) {
    // Function numbers run from 1 to 11, and 0 and 12 mark the two edges. In the nested case Sign
    // turns -5 into -1 and pushes it, and Abs then takes that as its operand and leaves 1.
    const struct {
        const char* Name;
        std::vector<CodeItem> Items;
        std::optional<float> Expected;
    } cases[] = {
        {"Sqrt(4)", {R(4), Fn(11)}, 2.0f},
        {"Sqrt(-0.0001)", {R(-0.0001f), Fn(11)}, Undefined},
        {"Ln(0)", {R(0), Fn(9)}, Undefined},
        {"Sign(0)", {R(0), Fn(2)}, 0.0f},
        {"function 12", {R(1), Fn(12)}, Undefined},
        {"function 0", {R(1), Fn(0)}, Undefined},
        {"Abs(Sign(-5))", {R(-5), Fn(2), Fn(1)}, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(Evaluate(c.Items)), Bits(c.Expected)) << c.Name;
}

// What stays on the stack after an item was refused or applied.
TEST(Reduce, StackEffects) {
    // A refused item may still have used up operands. Arity and stack depth are checked before
    // anything is popped, so those failures leave the count alone. Operand kinds are checked while
    // popping, right operand first: of two items, a bad right one leaves 1 and a bad left one
    // leaves 0. After a failure the stack therefore can't be assumed to be as it was. A binary
    // operator that succeeds on three items leaves 3 - 2 + 1 = 2.
    const struct {
        const char* Name;
        std::vector<CodeItem> Before;
        CodeItem Item;
        bool Applied;
        int16_t CountAfter;
    } cases[] = {
        {"operator of arity 0 pops nothing", {R(1), R(2)}, Op('+', 0), false, 2},
        {"operator of arity 3 pops nothing", {R(1), R(2), R(3)}, Op('+', 3), false, 3},
        {"function of arity 0 pops nothing", {R(4)}, Fn(11, 0), false, 1},
        {"function of arity 2 pops nothing", {R(4), R(9)}, Fn(11, 2), false, 2},
        {"stack shorter than the arity", {R(1)}, Op('+'), false, 1},
        {"function on an empty stack", {}, Fn(1), false, 0},
        {"right operand not a real", {R(1), CodeItem::MakeIndexed('v', 1)}, Op('+'), false, 1},
        {"left operand not a real", {CodeItem::MakeIndexed('c', 1), R(1)}, Op('+'), false, 0},
        {"constant item", {R(1)}, CodeItem::MakeIndexed('c', 1), false, 1},
        {"variable item", {R(1)}, CodeItem::MakeIndexed('v', 1), false, 1},
        {"time item", {R(1)}, CodeItem::MakeTime(), false, 1},
        {"unknown kind", {R(1)}, CodeItem{0, 'x'}, false, 1},
        {"binary operator", {R(7), R(1), R(2)}, Op('+'), true, 2},
        {"real", {R(7)}, R(5), true, 2},
    };
    for (const auto& c : cases) {
        CodeList stack;
        for (const CodeItem& item : c.Before)
            stack.Push(item);
        CodeItem item = c.Item;
        EXPECT_EQ(Reduce(item, stack), c.Applied) << c.Name;
        EXPECT_EQ(stack.Count(), c.CountAfter) << c.Name;
    }
}

TEST(Reduce, TurnsTheItemIntoItsPushedResult) {
    CodeList stack;
    // The operand pushed first is the left one, so this is 6/3 = 2 and not 3/6.
    stack.Push(R(6));
    stack.Push(R(3));
    CodeItem item = Op('/');
    ASSERT_TRUE(Reduce(item, stack));
    EXPECT_EQ(item, R(2));
    EXPECT_EQ(stack.ItemAt(1), R(2));

    // A real built with 5 in its first field must end up equal to a plain real of the same value,
    // both in the item and on the stack.
    CodeItem real{5, 'r'};
    real.SetReal(1.5f);
    ASSERT_TRUE(Reduce(real, stack));
    EXPECT_EQ(real, R(1.5f));
    EXPECT_EQ(stack.ItemAt(2), R(1.5f));
}

TEST(Reduce, FailsWhenTheResultDoesNotFit) {
    // The single slot is already taken. Reals go through the same push as results, so a full stack
    // must make Reduce return false and not lose the value silently.
    CodeList stack(1);
    stack.Push(R(1));
    CodeItem item = R(2);
    EXPECT_FALSE(Reduce(item, stack));
    EXPECT_EQ(stack.Count(), 1);
}

} // namespace
} // namespace zorv
