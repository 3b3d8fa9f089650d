/*
 * Checks the table of functions that formulas may call: the number a name stands for, the
 * agreement of the forms each row carries, and the results at chosen points. Results are compared
 * through Bits, so the sign of a zero and the last binary place count, and an empty optional
 * stands for no result. ApplyFunction answers a number outside the table with no result, whereas a
 * call through a row needs a valid number.
 */
#include "model/Functions.h"

#include "ExactFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace zorv {
namespace {

using test::Bits;

constexpr float HalfPi = 0x1.921fb6p+0f; // 1.5707963267948966 as a float
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::optional<float> Undefined = std::nullopt;

// Names match whole and by case: sqrt, SQRT and Absx all get 0, the number that stands for no
// function.
TEST(Functions, NumbersFollowTheNameTable) {
    const struct {
        const char* Name;
        int16_t Number;
    } cases[] = {
        {"Abs", 1},    {"Sign", 2},   {"Sin", 3}, {"Cos", 4},  {"Tan", 5},   {"Arcsin", 6},
        {"Arccos", 7}, {"Arctan", 8}, {"Ln", 9},  {"Exp", 10}, {"Sqrt", 11}, {"sqrt", 0},
        {"SQRT", 0},   {"Log", 0},    {"", 0},    {"Absx", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FunctionNumber(c.Name), c.Number) << c.Name;
}

// Each row names one function and gives its kernel, its defining evaluation and its
// derivative: the three agree where the function is defined and where it is not.
TEST(Functions, EveryRowOfTheTableIsOneFunction) {
    // Row 0 is the nameless entry behind number 0, so the rows that hold functions start at 1.
    EXPECT_TRUE(Functions[0].Name.empty());
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        const FunctionEntry& entry = Functions[number];
        ASSERT_FALSE(entry.Name.empty()) << number;
        // Assertions rather than expectations, since the pointers checked here are called through
        // further down.
        ASSERT_NE(entry.Value, nullptr) << entry.Name;
        ASSERT_NE(entry.Definition, nullptr) << entry.Name;
        ASSERT_NE(entry.Derivative, nullptr) << entry.Name;
        EXPECT_EQ(FunctionNumber(entry.Name), number) << entry.Name;
        // At 2 Arcsin and Arccos have no value, and at -0.25 Ln and Sqrt have none, so both
        // outcomes of the checks below occur.
        for (const float x : {0.5f, -0.25f, 2.0f}) {
            const float defined = entry.Definition(x);
            EXPECT_EQ(Bits(entry.Value(x)), Bits(defined)) << entry.Name << "(" << x << ")";
            FunctionPoint point{};
            const bool differentiable = entry.Derivative(x, point);
            // Holds at the points chosen; Sqrt at 0, with a value but no finite slope, would break
            // it.
            EXPECT_EQ(differentiable, std::isfinite(defined)) << entry.Name << "(" << x << ")";
            if (differentiable) {
                EXPECT_EQ(Bits(static_cast<float>(point.Value)), Bits(defined))
                    << entry.Name << "(" << x << ")";
            }
        }
    }
}

// Zeros carry their sign here: Abs of -0 gives 0, while Arccos of -1 gives -0, being the arctan of
// 0 / -1.
TEST(Functions, ValuesAndDomains) {
    const struct {
        int16_t Number;
        float X;
        std::optional<float> Expected;
    } cases[] = {
        {1, -2.5f, 2.5f},
        {1, -0.0f, 0.0f},
        {1, -Infinity, Undefined},
        {2, 0.0f, 0.0f},
        {2, -0.0f, 0.0f},
        {2, -3.0f, -1.0f},
        {2, 1e-30f, 1.0f},
        {3, 0.0f, 0.0f},
        {3, 1.0f, 0x1.aed548p-1f},
        {3, Infinity, Undefined},
        {4, 0.0f, 1.0f},
        {5, 0.0f, 0.0f},
        {5, 1.0f, 0x1.8eb246p+0f},
        {6, 1.0f, HalfPi},
        {6, -1.0f, -HalfPi},
        {6, 0.5f, 0x1.0c1524p-1f},
        {6, 1.0000001f, Undefined},
        {6, -1.0000001f, Undefined},
        {7, 0.0f, HalfPi},
        {7, -0.5f, -0x1.0c1524p+0f}, // the arctan formula, not 2pi/3
        {7, -1.0f, -0.0f},
        {7, 1.0f, 0.0f},
        {7, 2.0f, Undefined},
        {8, 1.0f, 0x1.921fb6p-1f},
        {8, Infinity, HalfPi},
        {9, 0.0f, Undefined},
        {9, -1.0f, Undefined},
        {9, 1.0f, 0.0f},
        {9, 2.0f, 0x1.62e430p-1f},
        {10, 0.0f, 1.0f},
        {10, 1.0f, 0x1.5bf0a8p+1f},
        {10, 100.0f, Undefined}, // beyond the single range
        {10, -200.0f, 0.0f},
        {11, 0.0f, 0.0f},
        {11, -0.0001f, Undefined},
        {11, 2.0f, 0x1.6a09e6p+0f},
        {1, NaN, Undefined},
        {2, NaN, Undefined},
        {0, 1.0f, Undefined},
        {12, 1.0f, Undefined},
        {-1, 1.0f, Undefined},
    };
    for (const auto& c : cases) {
        // For 0, 12 and -1 the message uses row 0, which keeps the index inside the table.
        EXPECT_EQ(Bits(ApplyFunction(c.Number, c.X)), Bits(c.Expected))
            << Functions[c.Number >= 1 && c.Number <= 11 ? c.Number : 0].Name << "(" << c.X << ")";
        // The plain form used by compiled code agrees: a non-finite result stands for none.
        if (c.Number >= 1 && c.Number <= FunctionCount) {
            const float plain = Functions[c.Number].Value(c.X);
            EXPECT_EQ(Bits(std::isfinite(plain) ? std::optional<float>(plain) : std::nullopt),
                      Bits(c.Expected))
                << Functions[c.Number].Name << "(" << c.X << ") as a plain call";
        }
    }
}

} // namespace
} // namespace zorv
