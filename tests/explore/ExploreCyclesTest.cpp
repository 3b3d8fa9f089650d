// Single-precision orbits that become rounding cycles, as zorv-explore and zorv-batch tell
// them, and the Lyapunov exponents of an ensemble of starts.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace zorv::test {
namespace {

const std::string HenonCycle =
    "warning: the single-precision orbit repeats itself exactly from step 45453 with period "
    "27059; figures after step 45453 describe that cycle (try --precision double)\n";
const std::string LogisticCycle =
    "warning: the single-precision orbit repeats itself exactly from step 1744 with period "
    "4344; figures after step 1744 describe that cycle (try --precision double)\n";

TEST(ExploreCycles, LyapunovOfOneRunTellsTheRoundingCycle) {
    ToolDir dir;
    const struct {
        std::vector<std::string> Words;
        std::string Err;
    } cases[] = {
        {{"--values", "henon.val", "henon.frm"}, HenonCycle},
        {{"--values", "logistic.val", "--set", "r=4", "logistic.frm"}, LogisticCycle},
        // Brent's watch has not yet come round to the Henon cycle after 40000 iterations.
        {{"--steps", "40000", "--values", "henon.val", "henon.frm"}, ""},
        // The fixed point at r = 2.8 is a 2-cycle of neighbouring floats from early on.
        {{"--steps", "1000", "--values", "logistic.val", "--set", "r=2.8", "logistic.frm"},
         "warning: the single-precision orbit repeats itself exactly from step 61 with period 2; "
         "figures after step 61 describe that cycle (try --precision double)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"lyapunov", "--quiet"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        const ToolResult result = dir.Explore(words);
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, c.Err) << words.back();
        EXPECT_EQ(result.Out.rfind("lambda1 ", 0), 0u);
    }
}

TEST(ExploreCycles, BatchTellsTheCycleOfTheOrbitItWritesAsCsv) {
    ToolDir dir;
    const ToolResult written = dir.Batch(
        {"--values", "henon.val", "--steps", "100000", "--csv", "orbit.csv", "henon.frm"});
    ASSERT_EQ(written.Status, 0) << written.Err;
    EXPECT_EQ(written.Err, "Pause in calculations\n" + HenonCycle);
    const ToolResult logistic = dir.Batch({"--values", "logistic.val", "--set", "r=4", "--steps",
                                           "20000", "--csv", "orbit.csv", "logistic.frm"});
    EXPECT_EQ(logistic.Err, "Pause in calculations\n" + LogisticCycle);
    // Without a CSV nothing is watched, and the messages are as they were.
    const ToolResult plain =
        dir.Batch({"--values", "henon.val", "--steps", "100000", "henon.frm"});
    EXPECT_EQ(plain.Err, "Pause in calculations\n");
}

TEST(ExploreCycles, HenonEnsembleMeanIsThePublishedExponent) {
    ToolDir dir;
    const ToolResult result = dir.Explore(
        {"lyapunov", "--quiet", "--ensemble", "400", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_EQ(lines.size(), 3u) << result.Out;
    std::istringstream first(lines[0]);
    std::string name;
    std::string word;
    double mean = 0.0;
    double error = 0.0;
    first >> name >> mean >> word >> error;
    EXPECT_EQ(name, "lambda1");
    EXPECT_EQ(word, "stderr");
    EXPECT_NEAR(mean, 0.41922, 0.001);
    EXPECT_GT(error, 0.0);
    EXPECT_LT(error, 0.001);
    EXPECT_EQ(lines[2], "starts 400 of 400");
    EXPECT_EQ(result.Err.rfind("cycles: ", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find(" of 400 starts ended on a single-precision rounding cycle\n"),
              std::string::npos);
    // The same starts on one thread give the same bytes.
    const ToolResult one = dir.Explore({"lyapunov", "--quiet", "--threads", "1", "--ensemble",
                                        "400", "--values", "henon.val", "henon.frm"});
    EXPECT_EQ(one.Out, result.Out);
}

TEST(ExploreCycles, EnsembleOptionsAreRefusedWhereTheyDoNotApply) {
    ToolDir dir;
    const std::vector<std::string> refused[] = {
        {"lyapunov", "--spread", "0.1", "--values", "henon.val", "henon.frm"},
        {"lyapunov", "--ensemble", "10", "--vary", "a=1:1.4:3", "--csv", "-", "--values",
         "henon.val", "henon.frm"},
        {"lyapunov", "--ensemble", "0", "--values", "henon.val", "henon.frm"},
        {"lyapunov", "--ensemble", "10", "--spread", "-1", "--values", "henon.val", "henon.frm"},
        {"fixed", "--ensemble", "10", "--values", "henon.val", "henon.frm"},
    };
    for (const auto& words : refused)
        EXPECT_EQ(dir.Explore(words).Status, 64) << words[1];
}

} // namespace
} // namespace zorv::test
