// The small rules the plot picture is made of: the pen of a step, the clipping of far lines.

#include "views/picture/DrawingRange.h"
#include "views/picture/PlotPicture.h"
#include "views/picture/TrajectoryColors.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(TrajectoryColorsTest, SevenFixedColoursAndTheirPens) {
    const QColor expected[] = {{0, 192, 0},   {192, 0, 0},   {0, 192, 192}, {0, 0, 192},
                               {192, 192, 0}, {192, 164, 0}, {192, 0, 192}};
    TrajectoryPens pens;
    // While a TrajectoryPens object lives, Application() returns that very object, so addresses
    // are compared here, not colours.
    EXPECT_EQ(&TrajectoryPens::Application(), &pens);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(TrajectoryColor(k), expected[k - 1]) << k;
        EXPECT_EQ(pens.Pen(k).color(), expected[k - 1]) << k;
        EXPECT_EQ(pens.Pen(k).width(), 1);
        EXPECT_EQ(pens.Pen(k).style(), Qt::SolidLine);
    }
}

TEST(TrajectoryColorsTest, WithoutTheApplicationsPensASpareSetServes) {
    const TrajectoryPens& spare = TrajectoryPens::Application();
    EXPECT_EQ(spare.Pen(3).color(), QColor(0, 192, 192));
    {
        TrajectoryPens pens;
        EXPECT_EQ(&TrajectoryPens::Application(), &pens);
    }
    // The inner set must withdraw on destruction, or Application() would keep pointing at a dead
    // object. The same spare set has to come back, since references to it may still be held.
    EXPECT_EQ(&TrajectoryPens::Application(), &spare);
}

TEST(TrajectoryPenIndexTest, ColoursCycleEveryIntervalSteps) {
    struct Case {
        int32_t Step;
        int Count;
        int Interval;
        int Pen;
    };
    const Case cases[] = {
        // 3 colours changing every 10 steps.
        {0, 3, 10, 2},
        {9, 3, 10, 2},
        {10, 3, 10, 3},
        {19, 3, 10, 3},
        {20, 3, 10, 1},
        {29, 3, 10, 1},
        {30, 3, 10, 2},
        {39, 3, 10, 2},
        // 7 colours, every step.
        {0, 7, 1, 2},
        {5, 7, 1, 7},
        {6, 7, 1, 1},
        {7, 7, 1, 2},
        // One colour: always pen 1.
        {0, 1, 5, 1},
        {123, 1, 5, 1},
        // Before 0 the quotient truncates towards 0, so steps -9..-1 share pen 2 with
        // steps 0..9; where the rule gives an index below 1, the count is added to it.
        {-1, 3, 10, 2},
        {-9, 3, 10, 2},
        {-10, 3, 10, 1},
        {-19, 3, 10, 1},
        {-20, 3, 10, 3}, // the rule: 0
        {-25, 3, 10, 3},
        {-29, 3, 10, 3},
        {-30, 3, 10, 2}, // the rule: -1
        {-1, 7, 1, 1},
        {-2, 7, 1, 7}, // the rule: 0
        {-7, 7, 1, 2}, // the rule: -5
        // The ends of the step counter's range: 2147483647 div 1 + 1 wraps to -2147483648,
        // whose remainder mod 7 is -2, giving -1 and so pen 6; -2147483648 div 255 is
        // -8421504, + 1, mod 2 is -1: 0, so pen 2. With interval 2 nothing wraps.
        {INT32_MAX, 7, 1, 6},
        {INT32_MAX, 4, 1, 1},
        {INT32_MAX, 7, 2, 2},
        {INT32_MIN, 2, 255, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrajectoryPenIndex(c.Step, c.Count, c.Interval), c.Pen)
            << "step " << c.Step << ", " << c.Count << " colours every " << c.Interval;
    }
}

TEST(DrawingRangeTest, FarLinesAreCutAtTheEdgeOfTheRangeAlongTheirWay) {
    struct Case {
        PixelPoint From, To;
        // Empty when no part of the line lies within -32768 to 32767 on both axes.
        std::optional<PixelSegment> Expected;
    };
    // Clipping keeps the direction and the order of the ends. From (40000, 40000) to (-40000,
    // 40001) x crosses the range, but y stays above 32767, so nothing is left. In the last row the
    // ends differ by 2^32 - 1, more than 32-bit arithmetic can hold.
    const Case cases[] = {
        {{1, 2}, {300, -400}, PixelSegment{{1, 2}, {300, -400}}},
        {{-32768, 32767}, {32767, -32768}, PixelSegment{{-32768, 32767}, {32767, -32768}}},
        {{100, 50}, {100000, 50}, PixelSegment{{100, 50}, {32767, 50}}},
        {{100000, 50}, {100, 50}, PixelSegment{{32767, 50}, {100, 50}}},
        {{0, 0}, {0, -1000000}, PixelSegment{{0, 0}, {0, -32768}}},
        {{0, 0}, {65536, 65536}, PixelSegment{{0, 0}, {32767, 32767}}},
        {{-100000, 10}, {100000, 10}, PixelSegment{{-32768, 10}, {32767, 10}}},
        {{40000, 0}, {50000, 10}, std::nullopt},
        {{40000, 40000}, {-40000, 40001}, std::nullopt},
        {{INT32_MIN, INT32_MIN},
         {INT32_MAX, INT32_MAX},
         PixelSegment{{-32768, -32768}, {32767, 32767}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipToDrawingRange(c.From, c.To), c.Expected)
            << "(" << c.From.X << "," << c.From.Y << ") to (" << c.To.X << "," << c.To.Y << ")";
    }
}

} // namespace
} // namespace zorv
