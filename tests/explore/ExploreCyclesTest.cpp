// Orbits that become cycles of exact repeats (rounding cycles in single precision), as
// zorv-explore and zorv-batch tell them, and the Lyapunov exponents of an ensemble of starts.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
        // In double precision the chaotic orbits of 10^7 steps come back to no state; the fixed
        // point at r = 2.8 is reached exactly (checked by brute force below).
        {{"--precision", "double", "--steps", "10000000", "--values", "henon.val", "henon.frm"},
         ""},
        {{"--precision", "double", "--steps", "10000000", "--values", "logistic.val", "--set",
          "r=4", "logistic.frm"},
         ""},
        {{"--precision", "double", "--steps", "1000", "--values", "logistic.val", "--set", "r=2.8",
          "logistic.frm"},
         "warning: the double-precision orbit repeats itself exactly from step 155 with period 1; "
         "figures after step 155 describe that cycle\n"},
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
    const ToolResult plain = dir.Batch({"--values", "henon.val", "--steps", "100000", "henon.frm"});
    EXPECT_EQ(plain.Err, "Pause in calculations\n");
}

// The first row of a CSV orbit "step,value" whose value came back, and the period, by brute
// force over the texts (the shortest that read back as the same double: one text a double).
std::pair<std::string, std::size_t> FirstRepeatOfCsv(const std::string& csv) {
    std::map<std::string, std::size_t> seen;
    const std::vector<std::string> rows = SplitLines(csv);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::string value = rows[k].substr(rows[k].find(',') + 1);
        const auto [at, fresh] = seen.emplace(value, k);
        if (!fresh) {
            const std::string& first = rows[at->second];
            return {first.substr(0, first.find(',')), k - at->second};
        }
    }
    return {"", 0};
}

// A double-precision orbit that ends exactly on a cycle (the logistic map's fixed point and
// stable cycles) is told with the step and period a brute-force search over the orbit zorv-batch
// writes finds, by zorv-batch, lyapunov, and an orbit diagram's --cycles columns and count.
TEST(ExploreCycles, ADoublePrecisionOrbitOnAStableCycleIsToldWhereItRepeats) {
    ToolDir dir;
    for (const char* r : {"2.8", "3.2", "3.5"}) {
        const std::vector<std::string> model{"--precision",  "double", "--values",
                                             "logistic.val", "--set",  std::string("r=") + r,
                                             "logistic.frm"};
        std::vector<std::string> batch{"--steps", "1000", "--csv", "-"};
        batch.insert(batch.end(), model.begin(), model.end());
        const ToolResult orbit = dir.Batch(batch);
        ASSERT_EQ(orbit.Status, 0) << orbit.Err;
        const auto [from, period] = FirstRepeatOfCsv(orbit.Out);
        ASSERT_GT(period, 0u) << r;
        const std::string warning = "warning: the double-precision orbit repeats itself exactly "
                                    "from step " +
                                    from + " with period " + std::to_string(period) +
                                    "; figures after step " + from + " describe that cycle\n";
        EXPECT_EQ(orbit.Err, "Pause in calculations\n" + warning) << r;

        std::vector<std::string> lyapunov{"lyapunov", "--quiet", "--steps", "1000"};
        lyapunov.insert(lyapunov.end(), model.begin(), model.end());
        const ToolResult exponents = dir.Explore(lyapunov);
        ASSERT_EQ(exponents.Status, 0) << exponents.Err;
        EXPECT_EQ(exponents.Err, warning) << r;

        std::vector<std::string> diagram{"orbit",
                                         "--quiet",
                                         "--cycles",
                                         "--csv",
                                         "-",
                                         "--plot",
                                         "X",
                                         "--record",
                                         "1",
                                         "--vary",
                                         std::string("r=") + r + ":" + r + ":1"};
        diagram.insert(diagram.end(),
                       {"--precision", "double", "--values", "logistic.val", "logistic.frm"});
        const ToolResult rows = dir.Explore(diagram);
        ASSERT_EQ(rows.Status, 0) << rows.Err;
        const std::vector<std::string> lines = SplitLines(rows.Out);
        ASSERT_EQ(lines.size(), 2u) << rows.Out;
        EXPECT_EQ(lines[0], "r,step,X,cycle_from,cycle_period");
        const std::string fields = "," + from + "," + std::to_string(period);
        EXPECT_EQ(lines[1].substr(lines[1].size() - fields.size()), fields) << r;
        EXPECT_EQ(rows.Err, "cycles: 1 of 1 points ended on a double-precision rounding cycle\n");
    }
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

// With --cycles every sweep's CSV names each point's cycle (empty fields for none) and standard
// error counts them; the same sweep of one point gives the cycle lyapunov of one run tells.
TEST(ExploreCycles, SweepsWithCyclesNameEachPointsCycle) {
    ToolDir dir;
    const struct {
        std::vector<std::string> Words;
        std::string Out;
        std::string Err;
    } cases[] = {
        {{"orbit", "--vary", "r=2.8:4:4", "--plot", "X", "--record", "2", "--values",
          "logistic.val", "logistic.frm"},
         "r,step,X,cycle_from,cycle_period\n2.8,1001,0.6428571,61,2\n2.8,1002,0.6428572,61,2\n"
         "3.2,1001,0.5130445,12,2\n3.2,1002,0.7994555,12,2\n3.6,1001,0.36829516,,\n"
         "3.6,1002,0.83755374,,\n4,1001,0.73670304,,\n4,1002,0.7758867,,\n",
         "cycles: 2 of 4 points ended on a single-precision rounding cycle\n"},
        {{"lyapunov", "--vary", "a=1.3:1.4:3", "--values", "henon.val", "henon.frm"},
         "a,lambda1,cycle_from,cycle_period\n1.3,-0.23740830186465756,128,7\n"
         "1.35,0.36737835768268723,5118,5789\n1.4,0.4172073263169504,45453,27059\n",
         "cycles: 3 of 3 points ended on a single-precision rounding cycle\n"},
        {{"plane", "--vary", "r=3:4:3", "--vary", "X=0.2:0.2:1", "--measure", "period", "--values",
          "logistic.val", "logistic.frm"},
         "r,X,period,cycle_from,cycle_period\n3,0.2,2,,\n3.5,0.2,4,32,4\n4,0.2,0,,\n",
         "cycles: 1 of 3 points ended on a single-precision rounding cycle\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.Words;
        words.insert(words.begin() + 1, {"--quiet", "--cycles", "--csv", "-"});
        const ToolResult result = dir.Explore(words);
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, c.Out) << c.Words[0];
        EXPECT_EQ(result.Err, c.Err) << c.Words[0];
        // Without --cycles the columns and the count are not there.
        words.erase(words.begin() + 2);
        const ToolResult plain = dir.Explore(words);
        EXPECT_EQ(plain.Err, "") << c.Words[0];
        EXPECT_EQ(SplitLines(plain.Out).size(), SplitLines(c.Out).size());
        EXPECT_EQ(plain.Out.find("cycle_"), std::string::npos);
    }
    // The escape of a plane follows no orbit to a cycle; one run always tells its cycle.
    EXPECT_EQ(
        dir.Explore({"plane", "--cycles", "--vary", "r=3:4:3", "--vary", "X=0.2:0.2:1", "--measure",
                     "escape", "--csv", "-", "--values", "logistic.val", "logistic.frm"})
            .Status,
        64);
    EXPECT_EQ(dir.Explore({"lyapunov", "--cycles", "--values", "henon.val", "henon.frm"}).Status,
              64);
    // A cycle is told of one run a value, of one variable.
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--carry"}, {"--starts", "3"}, {"--start-box", "0:1"}}) {
        std::vector<std::string> words{"orbit", "--cycles", "--vary", "r=3:4:3",  "--plot",
                                       "X",     "--csv",    "-",      "--values", "logistic.val"};
        words.insert(words.end(), more.begin(), more.end());
        words.push_back("logistic.frm");
        const ToolResult refused = dir.Explore(words);
        EXPECT_EQ(refused.Status, 64) << more[0];
        EXPECT_EQ(SplitLines(refused.Err).at(0),
                  "zorv-explore: orbit takes --cycles with one --plot variable and neither "
                  "--carry, --starts nor --start-box")
            << more[0];
    }
}

} // namespace
} // namespace zorv::test
