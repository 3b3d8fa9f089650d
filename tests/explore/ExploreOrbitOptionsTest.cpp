// zorv-explore orbit with several variables, several starts and a carried state: the
// hysteresis of a fold, the columns of each option, and the same bytes on any number of
// threads.

#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zorv::test {
namespace {

std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitLines(csv))
        rows.push_back(SplitFields(line));
    return rows;
}

// X' = X + 0.1 (r + X - X^3) has a stable branch below r = 2/(3 sqrt 3) and one above
// -2/(3 sqrt 3): carried up from the lower one the state jumps at the first value past the
// upper fold, carried down at the first past the lower one, and the two sweeps differ exactly
// between the folds.
TEST(ExploreOrbitOptions, CarriedBothWaysTheFoldsHysteresisShows) {
    ToolDir dir;
    dir.Write("fold.frm", "dX/dt= X + 0.1*(r + X - X^3);\n");
    dir.Write("fold.val", "X = -1\nr = -1\n");
    const ToolResult result =
        dir.Explore({"orbit", "--vary", "r=-1:1:201", "--plot", "X", "--record", "1", "--carry",
                     "both", "--csv", "-", "--values", "fold.val", "fold.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const auto rows = Rows(result.Out);
    ASSERT_EQ(rows.size(), 403u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"r", "direction", "step", "X"}));
    std::map<std::string, std::pair<double, double>> at; // r -> (up, down)
    std::vector<std::pair<double, double>> up;
    std::vector<std::pair<double, double>> down;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const double r = std::stod(rows[k][0]);
        const double x = std::stod(rows[k][3]);
        (rows[k][1] == "up" ? up : down).emplace_back(r, x);
        EXPECT_EQ(rows[k][2], "1001");
    }
    ASSERT_EQ(up.size(), 201u);
    ASSERT_EQ(down.size(), 201u);
    EXPECT_EQ(down.front().first, 1.0); // the way down starts where the way up ended
    const double fold = 2.0 / (3.0 * std::sqrt(3.0));
    const double step = 0.01;
    auto jump = [](const std::vector<std::pair<double, double>>& sweep) {
        for (std::size_t k = 1; k < sweep.size(); ++k) {
            if (std::fabs(sweep[k].second - sweep[k - 1].second) > 0.5)
                return sweep[k].first;
        }
        return std::nan("");
    };
    const double upJump = jump(up);
    const double downJump = jump(down);
    EXPECT_GT(upJump, fold);
    EXPECT_LE(upJump, fold + step);
    EXPECT_LT(downJump, -fold);
    EXPECT_GE(downJump, -fold - step);
    for (std::size_t k = 0; k < 201; ++k) {
        const auto& u = up[k];
        const auto& d = down[200 - k];
        ASSERT_EQ(u.first, d.first);
        const bool between = std::fabs(u.first) < fold;
        EXPECT_EQ(std::fabs(u.second - d.second) > 0.5, between) << "r = " << u.first;
    }
}

// --plot X,Y gives the columns of --plot X and of --plot Y; --starts 3 gives start 0 as the
// plain run and the same bytes on 1 and 8 threads; --carry alone carries up.
TEST(ExploreOrbitOptions, SeveralVariablesAndStartsHaveTheirColumns) {
    ToolDir dir;
    const std::vector<std::string> henon = {"--values", "henon.val", "henon.frm"};
    auto orbit = [&](std::vector<std::string> words) {
        words.insert(words.begin(),
                     {"orbit", "--vary", "a=1:1.4:9", "--record", "5", "--csv", "-"});
        words.insert(words.end(), henon.begin(), henon.end());
        const ToolResult result = dir.Explore(words);
        EXPECT_EQ(result.Status, 0) << result.Err;
        return Rows(result.Out);
    };
    const auto x = orbit({"--plot", "X"});
    const auto y = orbit({"--plot", "Y"});
    const auto both = orbit({"--plot", "X,Y"});
    ASSERT_EQ(both.size(), x.size());
    EXPECT_EQ(both[0], (std::vector<std::string>{"a", "step", "X", "Y"}));
    for (std::size_t k = 1; k < x.size(); ++k)
        EXPECT_EQ(both[k], (std::vector<std::string>{x[k][0], x[k][1], x[k][2], y[k][2]}));

    const auto starts = orbit({"--plot", "X", "--starts", "3", "--threads", "1"});
    EXPECT_EQ(starts, orbit({"--plot", "X", "--starts", "3", "--threads", "8"}));
    ASSERT_EQ(starts.size(), 9u * 3u * 5u + 1u);
    EXPECT_EQ(starts[0], (std::vector<std::string>{"a", "start", "step", "X"}));
    for (std::size_t k = 1; k < x.size(); ++k) {
        const std::size_t value = (k - 1) / 5;
        const auto& row = starts[value * 15 + (k - 1) % 5 + 1];
        EXPECT_EQ(row, (std::vector<std::string>{x[k][0], "0", x[k][1], x[k][2]}));
    }
    // Carried chains of runs, each start's on a thread of its own, the same on any number.
    const auto chains =
        orbit({"--plot", "X,Y", "--starts", "5", "--carry", "both", "--threads", "1"});
    EXPECT_EQ(chains,
              orbit({"--plot", "X,Y", "--starts", "5", "--carry", "both", "--threads", "8"}));
    EXPECT_EQ(chains.size(), 2u * 9u * 5u * 5u + 1u);
    // Carried, the first value's run is the plain one; later ones start elsewhere.
    const auto carried = orbit({"--plot", "X", "--carry"});
    EXPECT_EQ(carried[0], x[0]);
    EXPECT_EQ(carried[1], x[1]);
    EXPECT_NE(carried[10], x[10]);
}

// --plot X,Y with --png FILE draws a picture per variable, each the one --plot VAR alone
// draws; --png-plot draws the one named into FILE itself.
TEST(ExploreOrbitOptions, SeveralVariablesHaveAPictureEach) {
    if (!PlotPicturesAvailable())
        GTEST_SKIP();
    ToolDir dir;
    auto orbit = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"orbit", "--vary", "a=1:1.4:50", "--size", "200x150"});
        words.insert(words.end(), {"--values", "henon.val", "henon.frm"});
        const ToolResult result = dir.Explore(words);
        EXPECT_EQ(result.Status, 0) << result.Err;
    };
    orbit({"--plot", "X,Y", "--png", "o.png"});
    orbit({"--plot", "Y", "--png", "y.png"});
    orbit({"--plot", "X,Y", "--png-plot", "Y", "--png", "chosen.png"});
    EXPECT_FALSE(dir.Exists("o.png"));
    EXPECT_TRUE(dir.Exists("o-X.png"));
    EXPECT_EQ(dir.Read("o-Y.png"), dir.Read("y.png"));
    EXPECT_EQ(dir.Read("chosen.png"), dir.Read("y.png"));
}

} // namespace
} // namespace zorv::test
