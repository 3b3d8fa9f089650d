// The sweeps of a double-precision model in double: the varied values and the recorded
// figures read back to the exact doubles of a hand-written double loop, while a single-precision
// model keeps its float figures.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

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

// X after n iterations of X = r X (1 - X) from 0.2, in the precision.
double Logistic(double r, uint64_t n, bool isDouble) {
    if (!isDouble) {
        const float rf = static_cast<float>(r);
        float x = 0.2f;
        for (uint64_t i = 0; i < n; ++i)
            x = rf * x * (1.0f - x);
        return x;
    }
    double x = 0.2;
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

TEST(ExploreDoubleSweeps, OrbitRowsReadBackToTheLoopsValues) {
    ToolDir dir;
    for (const bool isDouble : {true, false}) {
        for (const bool starts : {false, true}) {
            std::vector<std::string> command = {"orbit",       "--vary", Vary,       "--plot", "X",
                                                "--transient", "3",      "--record", "2"};
            if (starts)
                command.insert(command.end(), {"--starts", "1"});
            const ToolResult result = dir.Explore(Words(command, isDouble));
            ASSERT_EQ(result.Status, 0) << result.Err;
            const std::vector<std::string> lines = SplitLines(result.Out);
            ASSERT_EQ(lines.size(), 1 + Count * Record) << result.Out;
            for (std::size_t k = 0; k < Count; ++k) {
                for (std::size_t j = 0; j < Record; ++j) {
                    const std::vector<std::string> fields = SplitFields(lines[1 + k * Record + j]);
                    const std::size_t at = starts ? 1 : 0;
                    ASSERT_EQ(fields.size(), 3 + at) << lines[1 + k * Record + j];
                    const double r = R(k, isDouble);
                    EXPECT_EQ(ReadBack(fields[0], isDouble), r) << fields[0];
                    EXPECT_EQ(fields[1 + at], std::to_string(Transient + j + 1));
                    EXPECT_EQ(static_cast<float>(ReadBack(fields[2 + at], isDouble)),
                              static_cast<float>(Logistic(r, Transient + j + 1, isDouble)))
                        << fields[2 + at];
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

} // namespace
} // namespace zorv::test
