/*
 * Pins the text that numbers take in CSV output and the rows built from it. The two tables compare
 * RealText and DoubleRealText with literal strings, then parse each text back, so an entry must be
 * both the expected spelling and lossless. A randomised test checks the double form against
 * printf. The writer tests fill a FormulaSystem by hand and compare the whole stream, which they
 * read only after the CsvWriter has gone out of scope, since it buffers its rows.
 */
#include "batch/CsvWriter.h"
#include "model/RealText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace zorv {
namespace {

// Digits are the fewest that identify the float, not those of the literal: floats near 123456789
// lie 8 apart, so that literal is stored, and written, as 123456792.
TEST(RealText, ShortestFormThatReadsBack) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float Value;
        const char* Text;
    } cases[] = {
        {1.5f, "1.5"},
        {-0.015f, "-0.015"},
        {1e20f, "1e+20"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nanf(""), "nan"},
        {-std::nanf(""), "nan"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {123456789.0f, "123456792"},
        {-1.17549435e-38f, "-1.1754944e-38"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RealText(c.Value), c.Text);
        // NaN compares unequal even to itself, so only its text can be checked.
        if (std::isnan(c.Value))
            continue;
        float back = 0.0f;
        const std::string text = RealText(c.Value);
        std::from_chars(text.data(), text.data() + text.size(), back);
        // 0 and -0 compare equal, so the value check alone would miss a lost minus sign.
        EXPECT_EQ(std::signbit(back), std::signbit(c.Value)) << c.Text;
        EXPECT_EQ(back, c.Value) << c.Text;
    }
}

// A double's text: the shortest "%.{p}g" that reads back to the same double, p = 1..17.
TEST(RealText, DoublesInTheShortestGeneralFormThatReadsBack) {
    // Shortest means fewest characters, not lowest p: 100 reads back at p = 1 as "1e+02", but p =
    // 3 gives the shorter "100". For 1e5 the exponent form wins, five characters against six.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-0.3999999999999999, "-0.3999999999999999"},
        {1.5, "1.5"},
        {100.0, "100"},
        {1e20, "1e+20"},
        {123456789.0, "123456789"},
        {1e300, "1e+300"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {1e5, "1e+05"},
        {1234000.0, "1234000"},
        {1e16, "1e+16"},
        {12345678901234568.0, "12345678901234568"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.0, "0"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) {
        const std::string text = DoubleRealText(c.Value);
        EXPECT_EQ(text, c.Text);
        EXPECT_LE(text.size(), static_cast<std::size_t>(MaxDoubleTextLength));
        if (std::isnan(c.Value))
            continue;
        double back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(std::signbit(back), std::signbit(c.Value)) << c.Text;
        EXPECT_EQ(back, c.Value) << c.Text;
    }
}

// The rule itself, by trying every p with printf, for doubles of every size.
TEST(RealText, DoublesFollowTheRuleForEveryPrecision) {
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        double value = std::bit_cast<double>(random());
        if (i % 2 == 0) // few digits at exponents around the switch to the exponent form
            value = static_cast<double>(random() % 100000) *
                    std::pow(10.0, static_cast<int>(random() % 30) - 12);
        // A NaN would fail the equality below at every p and leave expected empty.
        if (std::isnan(value))
            continue;
        std::string expected;
        for (int p = 1; p <= 17; ++p) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*g", p, value);
            // The strict comparison keeps the lower p on a tie: 10000 gives "1e+04" before the
            // equally long "10000".
            if (std::strtod(text, nullptr) == value &&
                (expected.empty() || std::strlen(text) < expected.size()))
                expected = text;
        }
        ASSERT_EQ(DoubleRealText(value), expected) << i;
    }
}

// A double-precision model's rows hold its doubles; an undefined field is empty, as in single.
TEST(CsvWriter, DoubleRowsHoldTheDoubleValues) {
    FormulaSystem model;
    model.Real = Precision::Double;
    // VarCount leaves out element 0, so each array holds one element more. The row's first field
    // is StepCounter, 7, not the value at index 0.
    model.VarCount = 2;
    model.VarNames = {"T", "X", "Y"};
    model.Values = {0.0f, 0.1f, 0.2f};
    model.DoubleValues = {0.0, 0.1, 0.1 + 0.2};
    // The flag outweighs the stored number: Y holds 0.1 + 0.2, yet its field stays empty after the
    // comma.
    model.Undefined = {0, 0, 1};
    model.StepCounter = 7;
    std::ostringstream out;
    {
        CsvWriter csv(out);
        csv.WriteHeader(model);
        csv.WriteCurrentState(model);
    }
    EXPECT_EQ(out.str(), "t,X,Y\n7,0.1,\n");
}

// Rows longer than the writer's buffer still come out whole.
TEST(CsvWriter, WideRowsPassThroughTheBuffer) {
    FormulaSystem model;
    // At 20000 variables a row passes 300,000 characters, each field being a comma and 14
    // characters.
    model.VarCount = 20000 > MaxModelElements ? MaxModelElements : 20000;
    model.VarNames.assign(static_cast<std::size_t>(model.VarCount) + 1, "Abcdefghijk");
    model.Values.assign(static_cast<std::size_t>(model.VarCount) + 1, -1.17549435e-38f);
    model.Undefined.assign(static_cast<std::size_t>(model.VarCount) + 1, 0);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int.
    model.StepCounter = -2147483647 - 1;
    std::ostringstream out;
    {
        CsvWriter csv(out);
        csv.WriteHeader(model);
        csv.WriteCurrentState(model);
    }
    std::string header = "t";
    std::string row = "-2147483648";
    for (int i = 0; i < model.VarCount; ++i) {
        header += ",Abcdefghijk";
        row += ",-1.1754944e-38";
    }
    EXPECT_EQ(out.str(), header + "\n" + row + "\n");
}

} // namespace
} // namespace zorv
