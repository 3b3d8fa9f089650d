#include "batch/CsvWriter.h"
#include "model/RealText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace zorv {
namespace {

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
        if (std::isnan(c.Value))
            continue;
        float back = 0.0f;
        const std::string text = RealText(c.Value);
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(std::signbit(back), std::signbit(c.Value)) << c.Text;
        EXPECT_EQ(back, c.Value) << c.Text;
    }
}

// Rows longer than the writer's buffer still come out whole.
TEST(CsvWriter, WideRowsPassThroughTheBuffer) {
    FormulaSystem model;
    model.VarCount = 20000 > MaxModelElements ? MaxModelElements : 20000;
    model.VarNames.assign(static_cast<std::size_t>(model.VarCount) + 1, "Abcdefghijk");
    model.Values.assign(static_cast<std::size_t>(model.VarCount) + 1, -1.17549435e-38f);
    model.Undefined.assign(static_cast<std::size_t>(model.VarCount) + 1, 0);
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
