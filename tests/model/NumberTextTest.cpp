/*
 * Fixes the exact text of numbers, with padding, sign and rounding all part of the comparison.
 * FormatFixed writes a set number of decimals and fills up with spaces on the left, TrimmedFixed
 * gives the same digits without the spaces, and FormatWhole writes integers.
 */
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorv {
namespace {

TEST(NumberText, FixedPointRightAligned) {
    // Width is a minimum and nothing is cut to meet it: -500.500000 takes 11 characters in a width
    // of 10. A negative value that rounds to zero keeps its minus sign.
    const struct {
        float Value;
        int Decimals;
        int Width;
        const char* Expected;
    } cases[] = {
        {1.5f, 6, 10, "  1.500000"},
        {0.0f, 6, 10, "  0.000000"},
        {-0.0f, 6, 10, " -0.000000"},
        {500.5f, 6, 10, "500.500000"},
        {-500.5f, 6, 10, "-500.500000"},
        {0.1f, 6, 10, "  0.100000"},
        {1.0f / 3.0f, 6, 10, "  0.333333"},
        {0.0078125f, 6, 10, "  0.007812"}, // an exact tie goes to the even digit
        {0.0000004f, 6, 10, "  0.000000"},
        {0.0000006f, 6, 10, "  0.000001"},
        {-0.0000004f, 6, 10, " -0.000000"},
        {16777217.0f, 6, 10, "16777216.000000"}, // the single's own value
        {1e10f, 6, 10, "10000000000.000000"},
        {3.4028235e38f, 0, 10, "340282346638528859811704183484516925440"},
        {100.0f, 4, 10, "  100.0000"},
        {-0.25f, 4, 10, "   -0.2500"},
        {2.5f, 0, 3, "  2"},
        {std::numeric_limits<float>::infinity(), 6, 10, "       inf"},
        {-std::numeric_limits<float>::infinity(), 6, 10, "      -inf"},
        {1.5f, 6, 0, "1.500000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.Value, c.Decimals, c.Width), c.Expected) << c.Value;
}

TEST(NumberText, TrimmedLabels) {
    EXPECT_EQ(TrimmedFixed(100.0f, LabelDecimals, LabelWidth), "100.0000");
    EXPECT_EQ(TrimmedFixed(-0.25f, LabelDecimals, LabelWidth), "-0.2500");
    EXPECT_EQ(TrimmedFixed(123456.0f, LabelDecimals, LabelWidth), "123456.0000");
}

TEST(NumberText, WholeNumbers) {
    EXPECT_EQ(FormatWhole(0), "0");
    EXPECT_EQ(FormatWhole(100), "100");
    // The suffix keeps the literal in 64 bits before the minus is applied; the result is the
    // smallest 32-bit integer.
    EXPECT_EQ(FormatWhole(-2147483648LL), "-2147483648");
}

} // namespace
} // namespace zorv
