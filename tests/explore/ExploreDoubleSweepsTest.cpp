// The sweeps of a double-precision model in double: the varied values and the recorded
// figures read back to the exact doubles of a hand-written double loop, while a single-precision
// model keeps its float figures.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

constexpr double From = 3.1;
constexpr double To = 3.3;
constexpr std::size_t Count = 11;
constexpr uint64_t Transient = 3;
constexpr std::size_t Record = 2;

// The varied r of point k, as the sweep gives it to a model of either precision.
double R(std::size_t k, bool isDouble) {
    const double r = From + static_cast<double>(k) * (To - From) / static_cast<double>(Count - 1);
    return isDouble ? r : static_cast<double>(static_cast<float>(r));
}

// X after n iterations of X = r X (1 - X) from x, in the precision.
double Logistic(double r, double x, uint64_t n, bool isDouble) {
    if (!isDouble) {
        const float rf = static_cast<float>(r);
        float xf = static_cast<float>(x);
        for (uint64_t i = 0; i < n; ++i)
            xf = rf * xf * (1.0f - xf);
        return xf;
    }
    for (uint64_t i = 0; i < n; ++i)
        x = r * x * (1.0 - x);
    return x;
}

// The field read back in the precision: a double, or a float.
double ReadBack(const std::string& field, bool isDouble) {
    return isDouble ? std::strtod(field.c_str(), nullptr)
                    : static_cast<double>(std::strtof(field.c_str(), nullptr));
}

std::vector<std::string> Words(const std::vector<std::string>& command, bool isDouble) {
    std::vector<std::string> words = command;
    for (const char* word : {"--csv", "-", "--values", "logistic.val", "--precision"})
        words.emplace_back(word);
    words.emplace_back(isDouble ? "double" : "single");
    words.emplace_back("logistic.frm");
    return words;
}

const std::string Vary = "r=3.1:3.3:11";

// The orbit from its own start (twice: by the one-variable rows and by the rows of starts) and
// carried up the sweep from the last state of the point before.
TEST(ExploreDoubleSweeps, OrbitRowsReadBackToTheLoopsValues) {
    ToolDir dir;
    struct Case {
        std::vector<std::string> Extra;
        bool Carried;
    };
    const Case cases[] = {{{}, false}, {{"--starts", "1"}, false}, {{"--carry", "up"}, true}};
    for (const bool isDouble : {true, false}) {
        for (const Case& c : cases) {
            std::vector<std::string> command = {"orbit",       "--vary", Vary,       "--plot", "X",
                                                "--transient", "3",      "--record", "2"};
            command.insert(command.end(), c.Extra.begin(), c.Extra.end());
            const ToolResult result = dir.Explore(Words(command, isDouble));
            ASSERT_EQ(result.Status, 0) << result.Err;
            const std::vector<std::string> lines = SplitLines(result.Out);
            ASSERT_EQ(lines.size(), 1 + Count * Record) << result.Out;
            const std::size_t at = c.Extra.empty() || c.Carried ? 0 : 1;
            double x = 0.2;
            for (std::size_t k = 0; k < Count; ++k) {
                const double r = R(k, isDouble);
                if (!c.Carried)
                    x = 0.2;
                x = Logistic(r, x, Transient, isDouble);
                for (std::size_t j = 0; j < Record; ++j) {
                    x = Logistic(r, x, 1, isDouble);
                    const std::string& line = lines[1 + k * Record + j];
                    const std::vector<std::string> fields = SplitFields(line);
                    ASSERT_EQ(fields.size(), 3 + at) << line;
                    EXPECT_EQ(ReadBack(fields[0], isDouble), r) << line;
                    EXPECT_EQ(fields[1 + at], std::to_string(Transient + j + 1)) << line;
                    EXPECT_EQ(ReadBack(fields[2 + at], isDouble), x) << line;
                }
            }
        }
    }
}

// The shortest text that reads back: 3.2199999999999998 in double, 3.22 in single.
TEST(ExploreDoubleSweeps, VariedValueIsTheShortestTextOfItsPrecision) {
    ToolDir dir;
    for (const bool isDouble : {true, false}) {
        const ToolResult result = dir.Explore(
            Words({"orbit", "--vary", Vary, "--plot", "X", "--transient", "0", "--record", "1"},
                  isDouble));
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(SplitFields(SplitLines(result.Out).at(7))[0],
                  isDouble ? "3.2199999999999998" : "3.22");
    }
}

// The exponent of the orbit from x: the mean of ln |r (1 - 2 X)| over the steps after the
// transient, in double whatever the model's precision (the derivatives are double), along the
// orbit of the precision.
double Exponent(double r, double x, bool isDouble) {
    x = Logistic(r, x, 100, isDouble);
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) {
        sum += std::log(std::fabs(r * (1.0 - 2.0 * x)));
        x = Logistic(r, x, 1, isDouble);
    }
    return sum / 1000.0;
}

// The lyapunov sweep's and the plane's varied columns read back to the loop's exact values,
// and their exponents are those of the orbit in the model's precision.
TEST(ExploreDoubleSweeps, LyapunovAndPlaneColumnsReadBackToTheLoopsValues) {
    ToolDir dir;
    const std::vector<std::string> steps = {"--transient", "100", "--steps", "1000"};
    for (const bool isDouble : {true, false}) {
        std::vector<std::string> lyapunov = {"lyapunov", "--vary", Vary};
        lyapunov.insert(lyapunov.end(), steps.begin(), steps.end());
        const ToolResult sweep = dir.Explore(Words(lyapunov, isDouble));
        ASSERT_EQ(sweep.Status, 0) << sweep.Err;
        const std::vector<std::string> rows = SplitLines(sweep.Out);
        ASSERT_EQ(rows.size(), 1 + Count) << sweep.Out;
        EXPECT_EQ(rows[0], "r,lambda1");
        for (std::size_t k = 0; k < Count; ++k) {
            const std::vector<std::string> fields = SplitFields(rows[1 + k]);
            ASSERT_EQ(fields.size(), 2u) << rows[1 + k];
            const double r = R(k, isDouble);
            EXPECT_EQ(ReadBack(fields[0], isDouble), r) << rows[1 + k];
            EXPECT_NEAR(std::stod(fields[1]), Exponent(r, 0.2, isDouble), 1e-12) << rows[1 + k];
        }

        // X from 0.2 to 0.4 in 3: the middle is 0.30000000000000004 in double.
        std::vector<std::string> plane = {"plane",       "--vary",    Vary,      "--vary",
                                          "X=0.2:0.4:3", "--measure", "lyapunov"};
        plane.insert(plane.end(), steps.begin(), steps.end());
        const ToolResult grid = dir.Explore(Words(plane, isDouble));
        ASSERT_EQ(grid.Status, 0) << grid.Err;
        const std::vector<std::string> lines = SplitLines(grid.Out);
        ASSERT_EQ(lines.size(), 1 + 3 * Count) << grid.Out;
        EXPECT_EQ(lines[0], "r,X,lyapunov");
        for (std::size_t row = 0; row < 3; ++row) {
            const double wide = 0.2 + static_cast<double>(row) * (0.4 - 0.2) / 2.0;
            const double x = isDouble ? wide : static_cast<double>(static_cast<float>(wide));
            for (std::size_t k = 0; k < Count; ++k) {
                const std::string& line = lines[1 + row * Count + k];
                const std::vector<std::string> fields = SplitFields(line);
                ASSERT_EQ(fields.size(), 3u) << line;
                const double r = R(k, isDouble);
                EXPECT_EQ(ReadBack(fields[0], isDouble), r) << line;
                EXPECT_EQ(ReadBack(fields[1], isDouble), x) << line;
                EXPECT_NEAR(std::stod(fields[2]), Exponent(r, x, isDouble), 1e-12) << line;
            }
        }
        EXPECT_EQ(SplitFields(lines[1 + Count])[1], isDouble ? "0.30000000000000004" : "0.3");
    }
}

} // namespace
} // namespace zorv::test
