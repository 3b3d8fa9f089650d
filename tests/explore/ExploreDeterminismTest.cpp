// The results of zorv-explore never depend on the number of threads, and its orbits are the
// trajectories zorv-batch writes, bit for bit.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <thread>

namespace zorv::test {
namespace {

TEST(ExploreDeterminism, EveryCommandsCsvIsTheSameOnOneThreadAndOnEveryCore) {
    ToolDir dir;
    const std::string cores = std::to_string(std::max(std::thread::hardware_concurrency(), 3u));
    const std::vector<std::vector<std::string>> commands = {
        {"orbit", "--vary", "r=2.5:4:301", "--plot", "X", "--record", "50", "--values",
         "logistic.val", "logistic.frm"},
        {"lyapunov", "--vary", "r=2.5:4:301", "--steps", "2000", "--values", "logistic.val",
         "logistic.frm"},
        {"lyapunov", "--spectrum", "--vary", "a=1:1.4:57", "--steps", "2000", "--values",
         "henon.val", "henon.frm"},
        {"plane", "--vary", "a=1:1.4:40", "--vary", "b=0:0.3:30", "--measure", "lyapunov",
         "--steps", "300", "--values", "henon.val", "henon.frm"},
        {"plane", "--vary", "r=2.5:4:60", "--vary", "X=0.1:0.9:7", "--measure", "period",
         "--values", "logistic.val", "logistic.frm"},
        {"plane", "--vary", "a=1:2:50", "--vary", "b=0:0.5:20", "--measure", "escape", "--values",
         "henon.val", "henon.frm"},
        {"fixed", "--max-period", "4", "--starts", "300", "--values", "henon.val", "henon.frm"},
        {"fixed", "--orbits", "--max-period", "8", "--box", "-2:2", "--values", "henon.val",
         "henon.frm"},
        {"lyapunov", "--exponents", "1", "--vary", "a=1:1.4:57", "--steps", "2000", "--values",
         "henon.val", "henon.frm"},
    };
    for (const std::vector<std::string>& command : commands) {
        std::string reference;
        for (const std::string& threads : {std::string("1"), cores, std::string("2")}) {
            std::vector<std::string> words = command;
            words.insert(words.end(), {"--threads", threads, "--csv", "out.csv"});
            const ToolResult result = dir.Explore(words);
            ASSERT_EQ(result.Status, 0) << command[0] << ": " << result.Err;
            const std::string csv = dir.Read("out.csv");
            if (reference.empty())
                reference = csv;
            EXPECT_EQ(csv, reference) << command[0] << " " << command[1] << " on " << threads;
        }
        EXPECT_GT(SplitLines(reference).size(), 2u) << command[0];
    }
}

// The orbit's rows are the CSV rows of zorv-batch runs with the same setting: same steps,
// same texts, so the same floats.
TEST(ExploreDeterminism, OrbitValuesAreZorvBatchRows) {
    ToolDir dir;
    const ToolResult orbit =
        dir.Explore({"orbit", "--vary", "r=3.4:3.9:6", "--plot", "X", "--transient", "37",
                     "--record", "113", "--csv", "-", "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(orbit.Status, 0) << orbit.Err;
    const std::vector<std::string> rows = SplitLines(orbit.Out);
    ASSERT_EQ(rows.size(), 1 + 6 * 113u);
    EXPECT_EQ(rows[0], "r,step,X");
    for (int k = 0; k < 6; ++k) {
        const std::string r = SplitFields(rows[1 + k * 113])[0];
        const ToolResult batch = dir.Batch({"--values", "logistic.val", "--set", "r=" + r,
                                            "--steps", "150", "--csv", "-", "logistic.frm"});
        ASSERT_EQ(batch.Status, 0) << batch.Err;
        const std::vector<std::string> trajectory = SplitLines(batch.Out);
        // Row 0 is the header, row 1 the start at step 0, so step s is row s + 1; the first
        // recorded step is 38.
        for (int j = 0; j < 113; ++j) {
            const std::vector<std::string> mine = SplitFields(rows[1 + k * 113 + j]);
            EXPECT_EQ(mine[0], r);
            EXPECT_EQ(mine[1] + "," + mine[2], trajectory.at(static_cast<std::size_t>(39 + j)));
        }
    }
}

// Every engine makes the same trajectories, so every engine gives the same results.
TEST(ExploreDeterminism, EveryEngineGivesTheSameResults) {
    ToolDir dir;
    std::string reference;
    for (const char* engine : {"reference", "compiled", "jit"}) {
        const ToolResult result =
            dir.Explore({"lyapunov", "--vary", "a=1:1.4:41", "--spectrum", "--steps", "3000",
                         "--engine", engine, "--csv", "-", "--values", "henon.val", "henon.frm"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        if (reference.empty())
            reference = result.Out;
        EXPECT_EQ(result.Out, reference) << engine;
    }
}

} // namespace
} // namespace zorv::test
