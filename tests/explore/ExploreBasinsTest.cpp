// zorv-explore basins: the attractors of known maps, the labels of the starts, the same bytes
// on any number of threads, and the picture's colours.

#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <cmath>

#ifdef ZORV_HAS_PICTURE
#include <QImage>
#endif

namespace zorv::test {
namespace {

// X' = 1.5 X - X^3 over [-2, 2]: the fixed points -+1/sqrt 2 (the float next to it, from
// either side), half the basins each, the rest escapes; every label mirrored.
TEST(ExploreBasins, TheCubicMapsTwoFixedPointsAndMirroredBasins) {
    ToolDir dir;
    dir.Write("cubic.frm", "dX/dt= 1.5*X - X^3;\n");
    dir.Write("cubic.val", "X = 0.1\n");
    const std::vector<std::string> words = {"basins",     "--vary",   "X=-2:2:10000", "--csv",
                                            "labels.csv", "--values", "cubic.val",    "cubic.frm"};
    const ToolResult result = dir.Explore(words);
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_EQ(lines.size(), 5u) << result.Out;
    EXPECT_EQ(lines[0], "attractor,period,X,starts,share");
    const std::vector<std::string> first = SplitFields(lines[1]);
    const std::vector<std::string> second = SplitFields(lines[2]);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "1");
    EXPECT_EQ(second[0], "2");
    EXPECT_EQ(second[1], "1");
    // Single precision holds 1/sqrt 2 to within 1e-7.
    EXPECT_NEAR(std::stod(first[2]), -std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(std::stod(second[2]), std::sqrt(0.5), 1e-7);
    EXPECT_EQ(first[3], second[3]);
    EXPECT_EQ(lines[3], "escape,,,2096,0.2096");
    EXPECT_EQ(lines[4], "undefined,,,0,0");

    const std::vector<std::string> rows = SplitLines(dir.Read("labels.csv"));
    ASSERT_EQ(rows.size(), 10001u);
    EXPECT_EQ(rows[0], "X,basin");
    for (std::size_t k = 1; k <= 10000; ++k) {
        const std::vector<std::string> a = SplitFields(rows[k]);
        const std::vector<std::string> b = SplitFields(rows[10001 - k]);
        ASSERT_EQ(std::stof(a[0]), -std::stof(b[0])) << rows[k];
        const int label = std::stoi(a[1]);
        const int mirror = std::stoi(b[1]);
        ASSERT_EQ(label, mirror >= 1 ? 3 - mirror : mirror) << rows[k];
    }
    // Each start alone reaches the attractor of its label.
    for (const std::size_t k : {1200u, 3001u, 4999u, 6543u, 9000u}) {
        const std::vector<std::string> row = SplitFields(rows[k + 1]);
        const ToolResult alone =
            dir.Explore({"basins", "--vary", "X=" + row[0] + ":" + row[0] + ":1", "--values",
                         "cubic.val", "cubic.frm"});
        ASSERT_EQ(alone.Status, 0) << alone.Err;
        const std::vector<std::string> found = SplitLines(alone.Out);
        if (row[1] == "0") {
            EXPECT_EQ(found.size(), 3u);
            continue;
        }
        const std::vector<std::string> expected = SplitFields(lines[std::stoul(row[1])]);
        ASSERT_EQ(found.size(), 4u) << alone.Out;
        EXPECT_NEAR(std::stod(SplitFields(found[1])[2]), std::stod(expected[2]), 1e-6);
    }
}

// In double precision the starts are the grid's doubles unrounded, the CSV gives them back
// exactly, and the fixed points are -+1/sqrt 2 to the double.
TEST(ExploreBasins, ADoublePrecisionModelsStartsAndAttractorsInDouble) {
    ToolDir dir;
    dir.Write("cubic.frm", "dX/dt= 1.5*X - X^3;\n");
    dir.Write("cubic.val", "X = 0.1\n");
    const ToolResult result =
        dir.Explore({"basins", "--vary", "X=-1.3:1.7:31", "--csv", "labels.csv", "--precision",
                     "double", "--values", "cubic.val", "cubic.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> lines = SplitLines(result.Out);
    ASSERT_EQ(lines.size(), 5u) << result.Out;
    EXPECT_EQ(lines[0], "attractor,period,X,starts,share");
    EXPECT_NEAR(std::stod(SplitFields(lines[1])[2]), -0.7071067811865476, 1e-12);
    EXPECT_NEAR(std::stod(SplitFields(lines[2])[2]), 0.7071067811865476, 1e-12);
    EXPECT_EQ(SplitFields(lines[1])[1], "1");
    EXPECT_EQ(SplitFields(lines[2])[1], "1");

    const std::vector<std::string> rows = SplitLines(dir.Read("labels.csv"));
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows[0], "X,basin");
    for (std::size_t k = 0; k < 31; ++k) {
        const double expected = -1.3 + static_cast<double>(k) * (1.7 - -1.3) / 30.0;
        EXPECT_EQ(std::stod(SplitFields(rows[k + 1])[0]), expected) << rows[k + 1];
    }
    // The grid's own double, not the float next to it (which reads 0.1).
    EXPECT_EQ(SplitFields(rows[15])[0], "0.09999999999999987");
}

// Henon over [-2, 2]^2: the chaotic attractor and escape; the same bytes on 1 and 8 threads.
TEST(ExploreBasins, HenonHasOneChaoticAttractorOnAnyNumberOfThreads) {
    ToolDir dir;
    std::vector<std::string> words = {"basins",    "--vary",   "X=-2:2:120", "--vary",
                                      "Y=-2:2:90", "--csv",    "one.csv",    "--threads",
                                      "1",         "--values", "henon.val",  "henon.frm"};
    const ToolResult one = dir.Explore(words);
    ASSERT_EQ(one.Status, 0) << one.Err;
    const std::vector<std::string> lines = SplitLines(one.Out);
    ASSERT_EQ(lines.size(), 4u) << one.Out;
    EXPECT_EQ(lines[0], "attractor,period,X,Y,starts,share");
    EXPECT_EQ(SplitFields(lines[1])[1], "chaotic");
    EXPECT_EQ(SplitFields(lines[2])[0], "escape");
    EXPECT_EQ(lines[3], "undefined,,,,0,0");
    words[6] = "eight.csv";
    words[8] = "8";
    const ToolResult eight = dir.Explore(words);
    EXPECT_EQ(eight.Out, one.Out);
    EXPECT_EQ(dir.Read("eight.csv"), dir.Read("one.csv"));
    const std::vector<std::string> rows = SplitLines(dir.Read("one.csv"));
    ASSERT_EQ(rows.size(), 120u * 90u + 1u);
    EXPECT_EQ(rows[0], "X,Y,basin");
    EXPECT_EQ(rows[1], "-2,-2,0");
}

#ifdef ZORV_HAS_PICTURE
TEST(ExploreBasins, ThePictureHasAColourPerAttractorEscapeWhite) {
    if (!PlotPicturesAvailable())
        GTEST_SKIP();
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"basins", "--vary", "X=-2:2:100", "--vary", "Y=-2:2:100", "--png", "b.png",
                     "--size", "420x300", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((dir.Path / "b.png").string())));
    EXPECT_EQ(image.size(), QSize(420, 300));
    // The plot is 300 x 300 less its margins; (0, 0) at its middle lies in the basin, the
    // corner (2, 2) escapes; the legend's first swatch is the attractor's colour.
    const QRgb orange = qRgb(230, 159, 0);
    const int middleX = (420 - 120) / 2;
    EXPECT_EQ(image.pixel(middleX + 3, 150 + 3), orange);
    EXPECT_EQ(image.pixel(420 - 120 - 20, 25), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(420 - 120 + 15, 12), orange);
}
#endif

} // namespace
} // namespace zorv::test
