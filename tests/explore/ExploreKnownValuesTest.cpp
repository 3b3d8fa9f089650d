// zorv-explore against values known for the logistic and Henon maps.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace zorv::test {
namespace {

// The recorded values of the orbit CSV (header NAME,step,VAR).
std::vector<std::string> OrbitValues(const std::string& csv) {
    std::vector<std::string> values;
    const std::vector<std::string> lines = SplitLines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i)
        values.push_back(SplitFields(lines[i]).at(2));
    return values;
}

// From X = 0.2, 20000 transient steps, 480 recorded: the periods of the windows, and at
// r = 2.8 the fixed point as the float 2-cycle of neighbouring values.
TEST(ExploreKnownValues, LogisticOrbitHasThePeriodsOfItsWindows) {
    ToolDir dir;
    const std::pair<const char*, std::size_t> cases[] = {
        {"2.8", 2}, {"3.2", 2}, {"3.5", 4}, {"3.56", 8}, {"3.835", 3}};
    for (const auto& [r, distinct] : cases) {
        const ToolResult result =
            dir.Explore({"orbit", "--vary", std::string("r=") + r + ":" + r + ":1", "--plot", "X",
                         "--transient", "20000", "--record", "480", "--csv", "-", "--values",
                         "logistic.val", "logistic.frm"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        const std::vector<std::string> values = OrbitValues(result.Out);
        ASSERT_EQ(values.size(), 480u);
        EXPECT_EQ(std::set<std::string>(values.begin(), values.end()).size(), distinct)
            << "r = " << r;
    }
    // The 2-cycle at r = 2.8 is the fixed point, which the period measure sees through.
    const ToolResult plane =
        dir.Explore({"plane", "--vary", "r=2.8:2.8:1", "--vary", "X=0.2:0.2:1", "--measure",
                     "period", "--transient", "20000", "--steps", "480", "--csv", "-", "--values",
                     "logistic.val", "logistic.frm"});
    EXPECT_EQ(plane.Out, "r,X,period\n2.8,0.2,1\n");
}

TEST(ExploreKnownValues, LogisticFixedPointAndMultiplier) {
    ToolDir dir;
    const ToolResult result = dir.Explore({"fixed", "--max-period", "1", "--box", "0.1:1", "--set",
                                           "r=2.8", "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_EQ(lines.size(), 3u) << result.Out; // 0 is found from starts near it, too
    EXPECT_EQ(lines[0], "period,X,multiplier1_re,multiplier1_im,stable");
    const double r = 2.8f;
    const std::vector<std::string> fixed = SplitFields(lines[2]);
    EXPECT_NEAR(std::stod(fixed[1]), 1 - 1 / r, 1e-12);
    EXPECT_NEAR(std::stod(fixed[2]), 2 - r, 1e-12);
    EXPECT_EQ(fixed[3], "0");
    EXPECT_EQ(fixed[4], "1");
    const std::vector<std::string> zero = SplitFields(lines[1]);
    EXPECT_EQ(zero[0], "1");
    EXPECT_NEAR(std::stod(zero[1]), 0.0, 1e-15);
    EXPECT_NEAR(std::stod(zero[2]), r, 1e-12);
    EXPECT_EQ(zero[4], "0");
}

// The figures of a lyapunov output, by name.
std::map<std::string, double> Figures(const std::string& out) {
    std::map<std::string, double> figures;
    for (const std::string& line : SplitLines(out)) {
        const std::size_t blank = line.find(' ');
        figures[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
    }
    return figures;
}

// In double precision the orbits do not fall onto rounding cycles: the published figures.
TEST(ExploreKnownValues, DoublePrecisionGivesThePublishedExponents) {
    ToolDir dir;
    const ToolResult henon =
        dir.Explore({"lyapunov", "--spectrum", "--steps", "1000000", "--transient", "1000",
                     "--precision", "double", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(henon.Status, 0) << henon.Err;
    std::map<std::string, double> figures = Figures(henon.Out);
    EXPECT_NEAR(figures["lambda1"], 0.41922, 0.001) << henon.Out;
    EXPECT_NEAR(figures["kaplan-yorke"], 1.2583, 0.001) << henon.Out;
    const ToolResult logistic =
        dir.Explore({"lyapunov", "--steps", "10000000", "--set", "r=4", "--precision", "double",
                     "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(logistic.Status, 0) << logistic.Err;
    figures = Figures(logistic.Out);
    EXPECT_NEAR(figures["lambda1"], std::log(2.0), 1e-4) << logistic.Out;
}

// The quadratic map (Hénon with b = 0) in double precision: its period doublings where they
// are, on grids of step 1e-4 about each, and the stable 2-cycle at a = 1.0401, b = 0.155
// (multiplier about -0.97) as period 2, where single precision sees 4.
TEST(ExploreKnownValues, DoublePrecisionFindsThePeriodDoublings) {
    ToolDir dir;
    const struct {
        const char* Range;
        double Doubling;
        int Before;
    } cases[] = {{"a=0.745:0.755:101", 0.75, 1},
                 {"a=1.245:1.255:101", 1.25, 2},
                 {"a=1.363:1.373:101", 1.3681, 4}};
    for (const auto& c : cases) {
        const ToolResult result =
            dir.Explore({"plane", "--vary", c.Range, "--vary", "b=0:0:1", "--measure", "period",
                         "--transient", "100000", "--csv", "-", "--precision", "double", "--values",
                         "henon.val", "henon.frm"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        const std::vector<std::string> lines = SplitLines(result.Out);
        double first = 0.0;
        for (std::size_t i = 1; i < lines.size() && first == 0.0; ++i) {
            const std::vector<std::string> fields = SplitFields(lines[i]);
            if (std::stoi(fields.at(2)) == 2 * c.Before)
                first = std::stod(fields[0]);
        }
        EXPECT_NEAR(first, c.Doubling, 2e-3) << c.Range << "\n" << result.Out;
    }
    const ToolResult cycle =
        dir.Explore({"plane", "--vary", "a=1.0401:1.0401:1", "--vary", "b=0.155:0.155:1",
                     "--measure", "period", "--transient", "100000", "--csv", "-", "--precision",
                     "double", "--values", "henon.val", "henon.frm"});
    EXPECT_EQ(cycle.Out, "a,b,period\n1.0401,0.155,2\n");
}

TEST(ExploreKnownValues, HenonExponentsDimensionAndFixedPoints) {
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"lyapunov", "--spectrum", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::map<std::string, double> figures;
    for (const std::string& line : SplitLines(result.Out)) {
        const std::size_t blank = line.find(' ');
        figures[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
    }
    ASSERT_EQ(figures.size(), 4u) << result.Out;
    EXPECT_NEAR(figures["lambda1"], 0.41922, 0.01);
    EXPECT_NEAR(figures["lambda2"], -1.62319, 0.01);
    EXPECT_NEAR(figures["sum"], std::log(0.3), 1e-4);
    EXPECT_NEAR(figures["kaplan-yorke"], 1.2583, 0.01);

    const ToolResult fixed = dir.Explore(
        {"fixed", "--max-period", "1", "--box", "-2:2", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(fixed.Status, 0) << fixed.Err;
    const std::vector<std::string> lines = SplitLines(fixed.Out);
    ASSERT_EQ(lines.size(), 3u) << fixed.Out;
    EXPECT_EQ(lines[0],
              "period,X,Y,multiplier1_re,multiplier1_im,multiplier2_re,multiplier2_im,stable");
    const double expected[2] = {-1.131354, 0.631354};
    for (int k = 0; k < 2; ++k) {
        const std::vector<std::string> fields = SplitFields(lines[k + 1]);
        EXPECT_NEAR(std::stod(fields[1]), expected[k], 1e-6);
        EXPECT_NEAR(std::stod(fields[2]), 0.3 * expected[k], 1e-6);
        EXPECT_EQ(fields[7], "0"); // both are saddles
    }
}

// The periodic orbits of the Henon map of periods 1 to 16, as counted in the literature, by
// orbit: without --starts, rounds of starts go on until two of them find nothing new. Each
// orbit's rows are its period's number of points in the order the map visits them, from its
// least point; orbits are numbered in order of period, then of that point.
// With --attractor each periodic point says whether it lies on the attractor of the start's
// orbit, in a last column: of Henon's two fixed points the one near (0.631, 0.189) lies on the
// chaotic attractor, the one near (-1.131, -0.339) does not, and the 2-cycle does; of the
// logistic map at r = 3.5 only the stable 4-cycle, in both precisions. The other columns are
// those without the option; a start that escapes has no attractor, and says so.
TEST(ExploreKnownValues, FixedPointsOnTheAttractorOfTheStart) {
    ToolDir dir;
    const struct {
        std::vector<std::string> Words;
        std::vector<std::string> On;
        std::string Err;
    } cases[] = {
        {{"--max-period", "2", "--box", "-2:2", "--values", "henon.val", "henon.frm"},
         {"0", "1", "1", "1"},
         ""},
        {{"--max-period", "4", "--box", "0:1", "--values", "logistic.val", "--set", "r=3.5",
          "logistic.frm"},
         {"0", "0", "0", "0", "1", "1", "1", "1"},
         ""},
        {{"--precision", "double", "--max-period", "4", "--box", "0:1", "--values", "logistic.val",
          "--set", "r=3.5", "logistic.frm"},
         {"0", "0", "0", "0", "1", "1", "1", "1"},
         ""},
        {{"--max-period", "1", "--box", "-2:2", "--values", "henon.val", "--set", "X=5",
          "henon.frm"},
         {"0", "0"},
         "warning: the start's orbit escapes: no point lies on an attractor\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"fixed", "--quiet"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        const ToolResult plain = dir.Explore(words);
        words.insert(words.begin() + 1, "--attractor");
        const ToolResult result = dir.Explore(words);
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, c.Err);
        const std::vector<std::string> lines = SplitLines(result.Out);
        const std::vector<std::string> plainLines = SplitLines(plain.Out);
        ASSERT_EQ(lines.size(), c.On.size() + 1) << result.Out;
        ASSERT_EQ(plainLines.size(), lines.size());
        EXPECT_EQ(lines[0], plainLines[0] + ",on_attractor");
        for (std::size_t k = 0; k < c.On.size(); ++k)
            EXPECT_EQ(lines[k + 1], plainLines[k + 1] + "," + c.On[k]) << k;
    }
    // Its own run: a transient and steps too short to cover the attractor's cells find no point
    // on it, and the option tells.
    const ToolResult shorter =
        dir.Explore({"fixed", "--quiet", "--attractor", "--transient", "10", "--steps", "20",
                     "--max-period", "1", "--box", "-2:2", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(shorter.Status, 0) << shorter.Err;
    EXPECT_EQ(shorter.Err, "warning: the start's orbit settles on no attractor within 30 "
                           "iterations: no point is known to lie on one\n");
}

TEST(ExploreKnownValues, HenonOrbitsOfPeriodsUpTo16) {
#ifdef ZORV_SANITIZED
    // Some 10^7 Newton searches: minutes under the sanitizers, whose build checks memory, not
    // these figures (the rounds of starts have a test of their own in the core).
    GTEST_SKIP() << "too long under the sanitizers";
#endif
    ToolDir dir;
    const ToolResult result = dir.Explore({"fixed", "--orbits", "--max-period", "16", "--quiet",
                                           "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "period,orbit,X,Y,multiplier1_re,multiplier1_im,multiplier2_re,"
                        "multiplier2_im,stable");
    struct Point {
        int Period;
        int Orbit;
        double X;
        double Y;
    };
    std::vector<Point> points;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = SplitFields(lines[i]);
        ASSERT_EQ(f.size(), 9u) << lines[i];
        points.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stod(f[2]), std::stod(f[3])});
    }
    const double a = 1.4f;
    const double b = 0.3f;
    std::vector<int> orbits(17, 0);
    std::size_t i = 0;
    int number = 0;
    while (i < points.size()) {
        const Point& first = points[i];
        ASSERT_EQ(first.Orbit, ++number);
        ASSERT_LE(i + static_cast<std::size_t>(first.Period), points.size());
        ASSERT_TRUE(first.Period >= 1 && first.Period <= 16);
        ++orbits[static_cast<std::size_t>(first.Period)];
        for (int k = 0; k < first.Period; ++k) {
            const Point& p = points[i + static_cast<std::size_t>(k)];
            const Point& next = points[i + static_cast<std::size_t>((k + 1) % first.Period)];
            EXPECT_EQ(p.Orbit, first.Orbit);
            EXPECT_EQ(p.Period, first.Period);
            EXPECT_TRUE(std::pair(first.X, first.Y) <= std::pair(p.X, p.Y)) << "orbit " << number;
            EXPECT_NEAR(1 - a * p.X * p.X + p.Y, next.X, 1e-9) << "orbit " << number;
            EXPECT_NEAR(b * p.X, next.Y, 1e-9) << "orbit " << number;
        }
        i += static_cast<std::size_t>(first.Period);
    }
    const std::vector<int> known = {0, 2, 1, 0, 1, 0, 2, 4, 7, 6, 10, 14, 19, 32, 44, 72, 102};
    EXPECT_EQ(orbits, known);

    // Without --orbits, the rows and their order are those of the starts given.
    const ToolResult plain = dir.Explore(
        {"fixed", "--max-period", "2", "--box", "-2:2", "--values", "henon.val", "henon.frm"});
    const ToolResult numbered =
        dir.Explore({"fixed", "--orbits", "--starts", "1000", "--max-period", "2", "--box", "-2:2",
                     "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(plain.Status, 0);
    ASSERT_EQ(numbered.Status, 0);
    const std::vector<std::string> plainLines = SplitLines(plain.Out);
    const std::vector<std::string> numberedLines = SplitLines(numbered.Out);
    ASSERT_EQ(plainLines.size(), 5u);
    ASSERT_EQ(numberedLines.size(), 5u);
    // The fixed points are orbits 1 and 2, the 2-cycle orbit 3 (already in orbit order here).
    const char* orbitOf[] = {"1", "2", "3", "3"};
    for (std::size_t k = 1; k < 5; ++k) {
        std::vector<std::string> f = SplitFields(numberedLines[k]);
        EXPECT_EQ(f[1], orbitOf[k - 1]);
        f.erase(f.begin() + 1);
        std::string joined;
        for (const std::string& field : f)
            joined += (joined.empty() ? "" : ",") + field;
        EXPECT_EQ(joined, plainLines[k]);
    }
}

// A trajectory that becomes undefined gives the exponents so far and says where it ended.
TEST(ExploreKnownValues, AnUndefinedTrajectoryEndsTheEstimate) {
    ToolDir dir;
    dir.Write("u.frm", "dX/dt= 1/(3 - t);\n");
    const ToolResult result =
        dir.Explore({"lyapunov", "--transient", "0", "--set", "X=1", "u.frm"});
    EXPECT_EQ(result.Status, 0);
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "undefined at step 3");

    // Undefined before any iteration could be averaged: no exponents to give.
    dir.Write("v.frm", "dX/dt= 1/(1 - t);\n");
    const ToolResult none =
        dir.Explore({"lyapunov", "--spectrum", "--transient", "0", "--set", "X=1", "v.frm"});
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Out, "lambda1 nan\nsum nan\nkaplan-yorke nan\nundefined at step 1\n");
}

} // namespace
} // namespace zorv::test
