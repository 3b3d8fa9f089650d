// zorv-explore continue end to end: the special points of the known maps, the cascade of the
// logistic map with its Feigenbaum ratios, the CSV's point column and the refusals.

#include "ExploreProcess.h"
#include "cli/PictureSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

// Each test runs the tool as a process in its own temporary directory and judges it from outside:
// exit status, standard output, standard error and the files it writes. The special points of the
// logistic, Henon and delayed logistic maps have closed forms or known values, so the printed
// numbers are held against mathematics and not against stored output. Table output goes through
// SpecialLines, which picks the lines of one kind, and Value, which reads a number from them; CSV
// output is split into rows and fields. Checks that guard a later index use ASSERT, which ends the
// test before the index is used.
const std::string DoubleNote = "note: the continuation is computed in double precision\n";

// A table line's words: its kind, then NAME=VALUE pairs into values.
struct TableLine {
    std::string Kind;
    // Keyed by the text before the first equals sign and kept as printed, so tests can compare
    // digits as well as numbers. A name that came twice on a line would keep its last value.
    std::map<std::string, std::string> Values;
    // All the words after the kind, in printed order and with their names, for checks on exact
    // text or position that the map cannot answer.
    std::vector<std::string> Words;
};

// Splits each line at white space and keeps those whose first word is exactly kind. An empty line
// leaves Kind empty and is dropped, and a word without an equals sign goes into Words only.
std::vector<TableLine> SpecialLines(const std::string& out, const std::string& kind) {
    std::vector<TableLine> lines;
    for (const std::string& text : SplitLines(out)) {
        std::istringstream in(text);
        TableLine line;
        in >> line.Kind;
        // Tested before the pairs are read, so branch and delta lines never have their words taken
        // apart.
        if (line.Kind != kind)
            continue;
        for (std::string word; in >> word;) {
            line.Words.push_back(word);
            const std::size_t equals = word.find('=');
            if (equals != std::string::npos)
                line.Values[word.substr(0, equals)] = word.substr(equals + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

double Value(const TableLine& line, const std::string& name) {
    // Both calls throw, at() on a missing name and stod on text that is no number, so a changed
    // table format fails the test instead of passing as zero.
    return std::stod(line.Values.at(name));
}

TEST(ExploreContinue, FollowsTheLogisticCascadeWithItsRatiosAndBranchPoint) {
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"continue", "--vary", "r=0.5:3.57", "--switch-at-pd", "--csv", "branch.csv",
                     "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, DoubleNote);
    const std::vector<TableLine> flips = SpecialLines(result.Out, "PD");
    // The values of r where the orbits of period 1, 2, 4, 8, 16 and 32 lose stability by doubling.
    // The first two are 3 and 1 + sqrt 6.
    const double expected[] = {
        3.0,           3.449489742783178, 3.544090359551922, 3.564407266095432, 3.568759419544,
        3.569691609801};
    // Six flips are compared below, but a seventh is needed for the ratios: each ratio divides two
    // neighbouring gaps and so takes three flips, which makes five ratios out of seven flips.
    ASSERT_GE(flips.size(), 7u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(Value(flips[k], "r"), expected[k], k < 4 ? 1e-9 : 1e-8) << k;
        // A flip is listed under the period of the orbit that loses stability, not of the one born
        // there: 1 for k = 0, 2 for k = 1, 32 for k = 5.
        EXPECT_EQ(flips[k].Values.at("period"), std::to_string(1 << k));
    }
    EXPECT_EQ(flips[0].Words.front(), "r=3");
    // The fixed point 1 - 1/r at r = 3 is 2/3, and this is the shortest text of the double nearest
    // to it. The comparison is of text, so a result one bit away fails.
    EXPECT_EQ(flips[0].Words[1], "X=0.6666666666666666");
    std::vector<double> ratios;
    for (const std::string& line : SplitLines(result.Out)) {
        // rfind with position 0 can match only at the start of the line, so this is a test for a
        // prefix. The number is what follows the first space.
        if (line.rfind("delta", 0) == 0)
            ratios.push_back(std::stod(line.substr(line.find(' ') + 1)));
    }
    ASSERT_GE(ratios.size(), 5u);
    // The last line of the table must be the last ratio, numbered by how many there are. The space
    // after the number keeps delta1 from matching delta10.
    EXPECT_EQ(SplitLines(result.Out).back().rfind("delta" + std::to_string(ratios.size()) + " ", 0),
              0u);
    // From the flips above: (3.449490 - 3) / (3.544090 - 3.449490) = 0.449490 / 0.094601 = 4.7514.
    EXPECT_NEAR(ratios[0], 4.7514, 1e-4);
    EXPECT_NEAR(ratios[4], 4.669, 0.01);
    // The ratios need not close in step by step; each later one must only be nearer to the limit
    // than the first, which is about 0.082 away.
    for (std::size_t k = 1; k < ratios.size(); ++k)
        EXPECT_LT(std::fabs(ratios[k] - 4.6692016), std::fabs(ratios[0] - 4.6692016)) << k;
    // The transcritical point where 0 and 1 - 1/r exchange stability, on both branches.
    const std::vector<TableLine> crossings = SpecialLines(result.Out, "BP");
    // The fixed point 0 has the multiplier r and 1 - 1/r has 2 - r. Both are 1 at r = 1, so the
    // crossing is expected once for each branch.
    ASSERT_EQ(crossings.size(), 2u);
    for (const TableLine& crossing : crossings)
        EXPECT_NEAR(Value(crossing, "r"), 1.0, 1e-9);

    const std::vector<std::string> rows = SplitLines(dir.Read("branch.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "branch,period,r,X,multiplier1_re,multiplier1_im,stable,point");
    // At r = 0.5 the fixed point is 1 - 1/0.5 = -1 and its multiplier 2 - 0.5 = 1.5. That is above
    // 1 in size, so stable is 0, and the point column of an ordinary row is empty.
    EXPECT_EQ(rows[1], "1,1,0.5,-1,1.5,0,0,");
    std::vector<std::string> flipRows;
    for (const std::string& row : rows) {
        const std::vector<std::string> fields = SplitFields(row);
        // Rows without a special point end in a comma, and the empty field after it must count, or
        // fields[7] below would not exist. The header passes through here too, but its last field
        // is the word point.
        ASSERT_EQ(fields.size(), 8u) << row;
        if (fields[7] == "PD")
            flipRows.push_back(fields[2]);
    }
    ASSERT_EQ(flipRows.size(), flips.size());
    // Compared as text and in order: the table and the CSV must print the same digits for the same
    // flip.
    for (std::size_t k = 0; k < flips.size(); ++k)
        EXPECT_EQ(flipRows[k], flips[k].Values.at("r"));
}

TEST(ExploreContinue, TheTableAndCsvAreTheSameOnOneThreadAndOnSeveral) {
    ToolDir dir;
    std::vector<std::string> outputs;
    // Both runs use the same directory and file name, so the second CSV replaces the first. Each
    // is read into outputs before the next run starts.
    for (const char* threads : {"1", "3"}) {
        const ToolResult result =
            dir.Explore({"continue", "--vary", "r=0.5:3.57", "--switch-at-pd", "--threads", threads,
                         "--csv", "c.csv", "--values", "logistic.val", "logistic.frm"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        outputs.push_back(result.Out + dir.Read("c.csv"));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(ExploreContinue, FindsTheFoldAndFlipOfTheHenonFixedPoints) {
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"continue", "--vary", "a=-0.5:1.4", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, DoubleNote);
    const std::vector<TableLine> folds = SpecialLines(result.Out, "LP");
    const std::vector<TableLine> flips = SpecialLines(result.Out, "PD");
    ASSERT_EQ(folds.size(), 1u);
    ASSERT_EQ(flips.size(), 1u);
    // With b = 0.3 the fixed points solve a X^2 + 0.7 X - 1 = 0. They meet where 0.49 + 4a = 0, at
    // a = -0.1225, and there X = 0.7 / 0.245 = 20/7.
    EXPECT_NEAR(Value(folds[0], "a"), -0.1225, 1e-9);
    EXPECT_NEAR(Value(folds[0], "X"), 20.0 / 7.0, 1e-9);
    // The flip lies at a = 3 * 0.49 / 4 = 0.3675, where X = (1.4 - 0.7) / 0.735 = 20/21. Y is b
    // times X, hence the factor 0.3.
    EXPECT_NEAR(Value(flips[0], "a"), 0.3675, 1e-9);
    EXPECT_NEAR(Value(flips[0], "Y"), 0.3 * 20.0 / 21.0, 1e-9);
    // The fixed points do not exist at a = -0.5: the search is made further in.
    EXPECT_EQ(SplitLines(result.Out)[0].rfind("branch 1 period=1 points=", 0), 0u);
    EXPECT_NE(SplitLines(result.Out)[0].find(" to a=1.4 end=box"), std::string::npos);
}

TEST(ExploreContinue, FindsTheNeimarkSackerPointOfTheDelayedLogisticMapWithItsAngle) {
    ToolDir dir;
    dir.Write("delayed.frm", "dX/dt= A*X*(1 - Y);\ndY/dt= X;\n");
    dir.Write("delayed.val", "X = 0.1\nY = 0.1\nA = 1.5\n");
    // The start is the fixed point X = Y = 1 - 1/A at A = 1.5, that is 1/3, given to eight digits
    // only.
    const ToolResult result =
        dir.Explore({"continue", "--vary", "A=1.5:2.5", "--start", "X=0.33333333,Y=0.33333333",
                     "--values", "delayed.val", "delayed.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<TableLine> tori = SpecialLines(result.Out, "NS");
    ASSERT_EQ(tori.size(), 1u);
    // At the fixed point the multipliers solve m^2 - m + (A - 1) = 0. Their product reaches 1 at A
    // = 2, where they are (1 +- i sqrt 3) / 2, on the unit circle at the angle pi/3, and X is 1 -
    // 1/2.
    EXPECT_NEAR(Value(tori[0], "A"), 2.0, 1e-9);
    EXPECT_NEAR(Value(tori[0], "angle"), std::numbers::pi / 3.0, 1e-9);
    EXPECT_NEAR(Value(tori[0], "X"), 0.5, 1e-9);
    // Only the beginning is checked: the expected text is 25 characters long and is completed with
    // the line's own tail, so the count of points is left open.
    EXPECT_EQ(SplitLines(result.Out)[0],
              "branch 1 period=1 points=" + SplitLines(result.Out)[0].substr(25));
}

TEST(ExploreContinue, WritesTheCsvAloneToStandardOutput) {
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"continue", "--vary", "r=2.5:3.5", "--start", "X=0.6", "--max-points", "3",
                     "--csv", "-", "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> rows = SplitLines(result.Out);
    // The header and the three points --max-points allows. A line of the table mixed into standard
    // output would raise the count.
    ASSERT_EQ(rows.size(), 4u) << result.Out;
    // The start refined in double: 1 - 1/2.5 and its multiplier 2 - 2.5, to rounding.
    const std::vector<std::string> first = SplitFields(rows[1]);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[2], "2.5");
    EXPECT_NEAR(std::stod(first[3]), 0.6, 1e-15);
    EXPECT_NEAR(std::stod(first[4]), -0.5, 1e-14);
    EXPECT_EQ(first[6], "1");
    // At FROM the branch goes one way only: up, for --max-points points in all.
    EXPECT_LT(std::stod(SplitFields(rows[1])[2]), std::stod(SplitFields(rows[2])[2]));
    EXPECT_LT(std::stod(SplitFields(rows[2])[2]), std::stod(SplitFields(rows[3])[2]));
}

// continue2: the Henon flip and fold over a and b lie on a = 3 (1 - b)^2 / 4 and
// a = -(1 - b)^2 / 4 at every point, from b = 0 to b = 0.5.
TEST(ExploreContinue, TheHenonFlipAndFoldCurvesLieOnTheirFormulas) {
    // The factors of (1 - b)^2 in the two formulas. At b = 0.3 they give 0.75 * 0.49 = 0.3675 and
    // -0.25 * 0.49 = -0.1225, the flip and the fold that continue finds on the same map.
    for (const auto& [kind, factor] : {std::pair{"PD", 0.75}, std::pair{"LP", -0.25}}) {
        ToolDir dir;
        const ToolResult result =
            dir.Explore({"continue2", "--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", kind,
                         "--csv", "curve.csv", "--values", "henon.val", "henon.frm"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, DoubleNote);
        // With the CSV sent to a file, continue2 prints nothing on standard output, unlike
        // continue, which still prints its table.
        EXPECT_EQ(result.Out, "");
        const std::vector<std::string> rows = SplitLines(dir.Read("curve.csv"));
        ASSERT_GE(rows.size(), 10u);
        EXPECT_EQ(rows[0], "a,b,X,Y,multiplier1_re,multiplier1_im,multiplier2_re,multiplier2_im");
        std::vector<double> bs;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const std::vector<std::string> fields = SplitFields(rows[k]);
            ASSERT_EQ(fields.size(), 8u);
            const double a = std::stod(fields[0]);
            const double b = std::stod(fields[1]);
            EXPECT_NEAR(a, factor * (1 - b) * (1 - b), 1e-8) << kind << " " << rows[k];
            bs.push_back(b);
        }
        // Exact on purpose: the curve must end on the limits given to --vary and not merely near
        // them. The row count asserted above keeps the list from being empty, which min_element
        // could not be dereferenced for.
        EXPECT_EQ(*std::min_element(bs.begin(), bs.end()), 0.0) << kind;
        EXPECT_EQ(*std::max_element(bs.begin(), bs.end()), 0.5) << kind;
    }
}

// The flip curve drawn over a plane of periods runs along the boundary of periods 1 and 2:
// in every row of the plane the last cell of period 1 and the first of period 2 lie next to
// it.
TEST(ExploreContinue, TheFlipCurveLiesOnThePlanesBoundaryOfPeriodsOneAndTwo) {
    ToolDir dir;
    const ToolResult plane =
        dir.Explore({"plane", "--vary", "a=0:1.2:121", "--vary", "b=0:0.5:11", "--measure",
                     "period", "--transient", "3000", "--steps", "200", "--csv", "plane.csv",
                     "--quiet", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(plane.Status, 0) << plane.Err;
    std::vector<std::string> words = {"continue2", "--vary",   "a=-0.5:1.4", "--vary",
                                      "b=0:0.5",   "--from",   "PD",         "--csv",
                                      "pd.csv",    "--values", "henon.val",  "henon.frm"};
    // Both options go in together, right after the command word, because continue2 refuses --over
    // without --png. A build without pictures still checks the curve itself.
    if (PlotPicturesAvailable())
        words.insert(words.begin() + 1, {"--over", "plane.csv", "--png", "over.png"});
    const ToolResult result = dir.Explore(words);
    ASSERT_EQ(result.Status, 0) << result.Err;
    if (PlotPicturesAvailable()) {
        EXPECT_EQ(dir.Read("over.png").substr(1, 3), "PNG");
    }
    std::vector<std::pair<double, double>> curve; // (b, a)
    for (const std::string& row : SplitLines(dir.Read("pd.csv"))) {
        const std::vector<std::string> fields = SplitFields(row);
        if (fields[0] != "a")
            curve.emplace_back(std::stod(fields[1]), std::stod(fields[0]));
    }
    // The pairs hold b first so that this sorts by b, the order in which curveAt looks for the
    // interval around its argument.
    std::sort(curve.begin(), curve.end());
    // Interpolates a linearly between the two curve points around b. Between (0.1, 0.6075) and
    // (0.2, 0.48), b = 0.15 gives share 0.5 and a = 0.54375, against 0.541875 on the true curve;
    // closer points make the error smaller.
    const auto curveAt = [&](double b) {
        for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
            if (curve[k].first <= b && b <= curve[k + 1].first) {
                const double share = (b - curve[k].first) / (curve[k + 1].first - curve[k].first);
                return curve[k].second + share * (curve[k + 1].second - curve[k].second);
            }
        }
        return curve.back().second;
    };
    // The key is b as the CSV prints it, so the cells of a row are gathered without comparing
    // floating-point numbers.
    std::map<std::string, std::vector<std::pair<double, int>>> rows;
    for (const std::string& row : SplitLines(dir.Read("plane.csv"))) {
        const std::vector<std::string> fields = SplitFields(row);
        if (fields[0] != "a")
            rows[fields[1]].emplace_back(std::stod(fields[0]), std::stoi(fields[2]));
    }
    ASSERT_EQ(rows.size(), 11u);
    for (const auto& [b, cells] : rows) {
        // Both starting values lie outside the plane's range of a, 0 to 1.2. A row without any
        // cell of period 1, or of period 2, keeps its starting value and fails the checks below.
        double lastOne = -1.0;
        double firstTwo = 2.0;
        for (const auto& [a, period] : cells) {
            if (period == 1)
                lastOne = std::max(lastOne, a);
            if (period == 2)
                firstTwo = std::min(firstTwo, a);
        }
        // Just below the flip the orbit converges so slowly that the period measure, within
        // its tolerance, may still see two: the boundary lies within two cells (0.01 each).
        const double a = curveAt(std::stod(b));
        // At b = 0.3 the curve is at 0.3675, so the last cell of period 1 may be 0.35 or 0.36 and
        // the first of period 2 may be 0.35, 0.36 or 0.37. The small excess in each limit absorbs
        // rounding.
        EXPECT_LE(lastOne, a + 1e-6) << b;
        EXPECT_GE(lastOne, a - 0.0200001) << b;
        EXPECT_GE(firstTwo, a - 0.0200001) << b;
        EXPECT_LE(firstTwo, a + 0.0100001) << b;
    }
}

TEST(ExploreContinue, RefusesBadInputWithItsMessageAndWritesNothing) {
    struct Case {
        // Only the words that differ between cases; the loops put the command before them and the
        // output, values and model files after them.
        std::vector<std::string> Words;
        int Status;
        // The whole line expected on standard error, not a part of it.
        std::string Message;
    };
    // In both tables status 64 goes with messages that open with the program's name, about how the
    // command line is written, and 65 with values that do not fit the model, the map or a file's
    // content. A file that cannot be found gives 66.
    const std::vector<Case> cases = {
        {{"--vary", "Q=1:2"}, 65, "--vary: the model has no constant Q"},
        {{"--vary", "X=0:1"}, 65, "--vary: the model has no constant X"},
        {{"--vary", "r=3:3"}, 65, "--vary: FROM must be below TO in 'r=3:3'"},
        {{"--vary", "r=3:2"}, 65, "--vary: FROM must be below TO in 'r=3:2'"},
        {{"--vary", "r=2:3", "--start", "X=0.4"},
         65,
         "--start: X=0.4 is not a fixed point of the map at r=2"},
        {{"--vary", "r=2:3", "--period", "2", "--start", "X=0.3"},
         65,
         "--start: X=0.3 is not a fixed point of its iterate 2 at r=2"},
        {{"--vary", "r=2:3", "--start", "Z=0.5"}, 65, "--start: the model has no variable Z"},
        {{"--vary", "r=2:3", "--period", "65"},
         64,
         "zorv-explore: option --period needs a whole number from 1 to 64, not '65'"},
        {{"--vary", "r=2:3:4"},
         64,
         "zorv-explore: option --vary takes NAME=FROM:TO, not 'r=2:3:4'"},
        {{"--vary", "r=2:3", "--start", "X"},
         64,
         "zorv-explore: option --start takes auto or NAME=VALUE,..., not 'X'"},
        {{"--vary", "r=2:3", "--step", "0"},
         64,
         "zorv-explore: option --step takes a real above 0, not '0'"},
        {{}, 64, "zorv-explore: continue needs one --vary"},
        {{"--vary", "r=2:3", "--orbit"},
         64,
         "zorv-explore: continue draws --orbit only with --png"},
        {{"--vary", "r=2:3", "--from", "PD"},
         64,
         "zorv-explore: option --from does not apply to continue"},
    };
    const std::vector<Case> curves = {
        {{"--vary", "a=-0.5:1.4", "--from", "PD"}, 64, "zorv-explore: continue2 needs two --vary"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5"}, 64, "zorv-explore: continue2 needs --from"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "XX"},
         64,
         "zorv-explore: option --from takes LP, PD or NS, not 'XX'"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0.4:0.5", "--from", "PD"},
         65,
         "continue2: the model's b = 0.3 lies outside 0.4:0.5"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "NS"},
         65,
         "continue2: continue finds no NS along a from -0.5 to 1.4 at b = 0.3"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "PD", "--over", "p.csv"},
         64,
         "zorv-explore: continue2 draws --over only with --png"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "PD", "--over", "henon.val",
          "--png", "o.png"},
         65,
         "continue2: --over henon.val is not the CSV of a plane"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "PD", "--over", "other.csv",
          "--png", "o.png"},
         65,
         "continue2: --over other.csv is a plane of b and a, not of a and b"},
        // The plane drawn over is an input: no output may overwrite it.
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "PD", "--over", "other.csv",
          "--png", "other.csv"},
         64,
         "zorv-explore: --png 'other.csv' is the plane of --over 'other.csv', which it would "
         "overwrite"},
        {{"--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "PD", "--over", "missing.csv",
          "--png", "o.png"},
         66,
         "missing.csv: No such file or directory"},
        {{"--vary", "a=-0.5:1.4", "--vary", "a=0:0.5", "--from", "PD"},
         65,
         "--vary: a is varied twice"},
        {{"--vary", "a=-0.5:1.4", "--vary", "X=0:0.5", "--from", "PD"},
         65,
         "--vary: the model has no constant X"},
    };
    for (const Case& c : curves) {
        // A build without pictures refuses --png itself.
        if (!PlotPicturesAvailable() &&
            std::find(c.Words.begin(), c.Words.end(), "--png") != c.Words.end())
            continue;
        ToolDir dir;
        // A plane with its axes in the order b, a, for the case that refuses it for that order. It
        // is written anew for each case, since each has its own directory.
        dir.Write("other.csv", "b,a,period\n0,0,1\n");
        std::vector<std::string> words{"continue2"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        // Each case asks for out.csv, so its absence below shows that the refusal left no output
        // file behind.
        for (const char* word : {"--csv", "out.csv", "--values", "henon.val", "henon.frm"})
            words.emplace_back(word);
        const ToolResult result = dir.Explore(words);
        EXPECT_EQ(result.Status, c.Status) << c.Message;
        // The lookup below uses at(), so a run that printed nothing on standard error fails the
        // test instead of reading past the end.
        const std::vector<std::string> lines = SplitLines(result.Err);
        // A refusal after the search follows the note that the work is in double.
        EXPECT_EQ(lines.at(lines.size() > 1 && lines[0].rfind("note: ", 0) == 0 ? 1 : 0),
                  c.Message);
        EXPECT_EQ(result.Out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.Path / "out.csv")) << c.Message;
        EXPECT_FALSE(std::filesystem::exists(dir.Path / "o.png")) << c.Message;
        // Matters most where --png names this same file: the refusal must come before the file is
        // opened for writing.
        EXPECT_EQ(dir.Read("other.csv"), "b,a,period\n0,0,1\n") << c.Message;
    }
    for (const Case& c : cases) {
        ToolDir dir;
        std::vector<std::string> words{"continue"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        for (const char* word : {"--csv", "out.csv", "--values", "logistic.val", "logistic.frm"})
            words.emplace_back(word);
        const ToolResult result = dir.Explore(words);
        EXPECT_EQ(result.Status, c.Status) << c.Message;
        // Here the message must be the very first line, so continue has to refuse these cases, a
        // wrong --start included, before it prints the note about double precision.
        EXPECT_EQ(SplitLines(result.Err).at(0), c.Message);
        EXPECT_EQ(result.Out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.Path / "out.csv")) << c.Message;
    }
}

} // namespace
} // namespace zorv::test
