// Updates of the plot picture: the points of the last engine call, their lines and colours.

#include "platform/paint/Canvas.h"
#include "views/picture/PlotPicture.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

namespace zorv {
namespace {

using test::Black;
using test::BlackPixels;
using test::PixelAt;
using test::Pixels;
using test::White;

// An area of a 220 x 120 picture that no label, frame line or axis reaches.
const QRect Inner(50, 15, 151, 81);

QRgb PenColour(int32_t step, int count, int interval) {
    return TrajectoryColor(TrajectoryPenIndex(step, count, interval)).rgb();
}

class PlotUpdateTest : public testing::Test {
protected:
    // A picture of 200 x 100 pixels inside the margins.
    PlotPicture MakePicture(int16_t xVar, int16_t yVar, float xFrom, float xTo, float yFrom,
                            float yTo) {
        PlotPicture picture(Pens, xVar, yVar, xFrom, xTo, yFrom, yTo);
        picture.MeasureClientArea(220, 120);
        return picture;
    }

    TrajectoryPens Pens;
};

TEST_F(PlotUpdateTest, TheFirstPointIsABlackPixelAndTheNextAreJoinedWithoutTheirEnd) {
    auto model = test::MakeModel({"X", "Y"});
    // Value v maps to column 10 + v and row 110 - v.
    PlotPicture picture = MakePicture(1, 2, 0, 200, 0, 100);

    test::SetStepResult(*model, 1, {{50, 50}});
    picture.Update(*model);
    EXPECT_EQ(BlackPixels(picture.Picture(), Inner), (Pixels{{60, 60}}));
    EXPECT_TRUE(picture.HasLastPoint);
    EXPECT_EQ(picture.LastX, 60);
    EXPECT_EQ(picture.LastY, 60);

    test::SetStepResult(*model, 3, {{60, 50}, {60, 70}});
    picture.Update(*model);
    Pixels expected;
    for (int x = 60; x <= 69; ++x)
        expected.insert({x, 60});
    for (int y = 41; y <= 60; ++y)
        expected.insert({70, y});
    EXPECT_EQ(BlackPixels(picture.Picture(), Inner), expected);
    EXPECT_EQ(PixelAt(picture.Picture(), 70, 40), White); // the last point waits for its line

    test::SetStepResult(*model, 4, {{70, 70}});
    picture.Update(*model);
    for (int x = 70; x <= 79; ++x)
        expected.insert({x, 40});
    EXPECT_EQ(BlackPixels(picture.Picture(), Inner), expected);
}

TEST_F(PlotUpdateTest, EachLineTakesThePenOfThePointItLeadsTo) {
    struct Case {
        uint8_t Count;
        int32_t Interval;
        int Calls; // engine calls of 10 steps after the start
    };
    const Case cases[] = {{3, 10, 4}, {7, 1, 1}, {7, 0, 2}, {1, 3, 2}};
    for (const Case& c : cases) {
        auto model = test::MakeModel({"Y"});
        model->ColorCount = c.Count;
        model->ColorStepInterval = c.Interval;
        // The step against Y = 50: step s at column 60 + s, row 60.
        PlotPicture picture = MakePicture(0, 1, -50, 150, 0, 100);
        model->Values[1] = 50;
        picture.Update(*model); // the start, step 0: one point from Values
        EXPECT_EQ(PixelAt(picture.Picture(), 60, 60), Black);
        for (int call = 1; call <= c.Calls; ++call) {
            test::SetStepResult(*model, 10 * call, std::vector<std::vector<float>>(10, {50.0f}));
            picture.Update(*model);
        }
        // The line from step s - 1 to step s has one pixel, at column 60 + s - 1.
        for (int s = 1; s <= 10 * c.Calls; ++s) {
            const QRgb expected = c.Interval == 0 ? Black : PenColour(s, c.Count, c.Interval);
            EXPECT_EQ(PixelAt(picture.Picture(), 60 + s - 1, 60), expected)
                << "step " << s << " with " << int{c.Count} << " colours every " << int{c.Interval};
        }
        EXPECT_EQ(PixelAt(picture.Picture(), 60 + 10 * c.Calls, 60), White);
    }
}

TEST_F(PlotUpdateTest, AnUndefinedVariableLiesOnZeroAndThenFallsApartIntoBlackPixels) {
    auto model = test::MakeModel({"Y"});
    model->ColorCount = 3;
    model->ColorStepInterval = 1;
    // The step against Y: step s at column 60 + s, value y at row 100 - y.
    PlotPicture picture = MakePicture(0, 1, -50, 150, -10, 90);

    test::SetStepResult(*model, 3, {{20}, {20}, {20}});
    picture.Update(*model);
    EXPECT_EQ(PixelAt(picture.Picture(), 61, 80), PenColour(2, 3, 1));
    EXPECT_EQ(PixelAt(picture.Picture(), 62, 80), PenColour(3, 3, 1));

    // Y fails in this call: its points lie on 0 and stay joined.
    model->Undefined[1] = 1;
    test::SetStepResult(*model, 5, {{77}, {77}});
    picture.Update(*model);
    for (int y = 80; y <= 89; ++y)
        EXPECT_EQ(PixelAt(picture.Picture(), 63, y), PenColour(4, 3, 1)) << y;
    for (int y = 90; y <= 99; ++y)
        EXPECT_EQ(PixelAt(picture.Picture(), 64, y), PenColour(4, 3, 1)) << y;
    EXPECT_EQ(PixelAt(picture.Picture(), 64, 100), PenColour(5, 3, 1));
    // Row 100 is where 0 maps: the horizontal zero axis.
    EXPECT_EQ(PixelAt(picture.Picture(), 65, 100), test::Grey);

    // From the next call on Y was undefined when the call began: isolated black pixels.
    model->PrevUndefined[1] = 1;
    test::SetStepResult(*model, 6, {{77}});
    picture.Update(*model);
    test::SetStepResult(*model, 7, {{77}});
    picture.Update(*model);
    EXPECT_EQ(PixelAt(picture.Picture(), 65, 100), test::Grey);
    EXPECT_EQ(PixelAt(picture.Picture(), 66, 100), Black);
    EXPECT_EQ(PixelAt(picture.Picture(), 67, 100), Black);
    EXPECT_EQ(PixelAt(picture.Picture(), 68, 100), test::Grey);
}

TEST_F(PlotUpdateTest, WithoutFilledBuffersThePointComesFromValues) {
    auto model = test::MakeModel({"X", "Y"});
    PlotPicture picture = MakePicture(1, 2, 0, 200, 0, 100);
    model->StepCounter = 42;
    model->BufferCount = 3; // as it claims, but the buffers were never made
    model->Values = {0, 100, 30};
    picture.Update(*model);
    EXPECT_EQ(BlackPixels(picture.Picture(), Inner), (Pixels{{110, 80}}));
}

TEST_F(PlotUpdateTest, StepsOfACallThatPassedTheCountersEndAreTheStepsTheEngineCounted) {
    auto model = test::MakeModel({"Y"});
    model->ColorCount = 7;
    model->ColorStepInterval = 1;
    // The step against Y = 50; 2147483647 (2^31 as a single) maps to column 105, row 60.
    PlotPicture picture = MakePicture(0, 1, 2.1e9f, 2.2e9f, 0, 100);
    // Steps 2147483647, -2147483648 and -2147483647: the counter ran on past its end.
    test::SetStepResult(*model, INT32_MIN + 1, {{50}, {50}, {50}});
    picture.Update(*model);
    // From the first point the line to the next step runs to the far left in that step's pen.
    const QRgb next = PenColour(INT32_MIN, 7, 1);
    for (int x = 0; x <= 105; ++x)
        EXPECT_EQ(PixelAt(picture.Picture(), x, 60), next) << x;
    EXPECT_EQ(PixelAt(picture.Picture(), 106, 60), White);
}

TEST_F(PlotUpdateTest, StepsJustBeforeZeroAreDrawnWithThePenOfTheirQuotient) {
    auto model = test::MakeModel({"Y"});
    model->ColorCount = 3;
    model->ColorStepInterval = 10;
    // The step against Y = 50: step s maps to column 110 + s, row 60.
    PlotPicture picture = MakePicture(0, 1, -100, 100, 0, 100);
    test::SetStepResult(*model, -11, {{50}});
    picture.Update(*model);
    std::vector<std::vector<float>> rows(10, std::vector<float>{50});
    test::SetStepResult(*model, -1, rows); // steps -10..-1
    picture.Update(*model);
    // The line into step -10 has pen 1, those into -9..-1 pen 2, as steps 0..9 have.
    const QRgb pen1 = qRgb(0, 192, 0);
    const QRgb pen2 = qRgb(192, 0, 0);
    EXPECT_EQ(PixelAt(picture.Picture(), 99, 60), pen1);
    for (int x = 100; x <= 108; ++x)
        EXPECT_EQ(PixelAt(picture.Picture(), x, 60), pen2) << x;
}

TEST_F(PlotUpdateTest, ClearEmptiesThePictureAndTheNextPointStartsANewTrajectory) {
    auto model = test::MakeModel({"X", "Y"});
    PlotPicture picture = MakePicture(1, 2, 0, 200, 0, 100);
    EXPECT_TRUE(picture.Clear()); // no picture yet: the window repaints itself
    EXPECT_FALSE(picture.PictureActive);

    test::SetStepResult(*model, 2, {{50, 50}, {100, 50}});
    picture.Update(*model);
    ASSERT_FALSE(BlackPixels(picture.Picture(), Inner).empty());

    EXPECT_FALSE(picture.Clear());
    EXPECT_FALSE(picture.HasLastPoint);
    QImage background(220, 120, QImage::Format_RGB32);
    background.fill(Qt::white);
    PlotPicture fresh = MakePicture(1, 2, 0, 200, 0, 100);
    fresh.Paint(background, 220, 120);
    EXPECT_EQ(picture.Picture(), background);

    test::SetStepResult(*model, 3, {{150, 20}});
    picture.Update(*model);
    EXPECT_EQ(BlackPixels(picture.Picture(), Inner), (Pixels{{160, 90}}));
}

TEST_F(PlotUpdateTest, FarPointsDrawTheirLinesTowardsThemAndPointsWithoutPositionBreakTheLine) {
    const float noPosition[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), 1e30f};
    for (const float far : noPosition) {
        auto model = test::MakeModel({"X", "Y"});
        // Value v maps to column 10 + 200 v and row 110 - 100 v.
        PlotPicture picture = MakePicture(1, 2, 0, 1, 0, 1);
        test::SetStepResult(*model, 3, {{0.5f, 0.5f}, {1e6f, 0.5f}, {0.25f, 0.25f}});
        picture.Update(*model);
        const QImage& image = picture.Picture();
        EXPECT_EQ(picture.LastX, 60);
        EXPECT_EQ(picture.LastY, 85);
        for (int x = 110; x < 220; ++x)
            EXPECT_EQ(PixelAt(image, x, 60), Black) << x; // out to the right edge
        for (int x = 61; x < 220; ++x)
            EXPECT_EQ(PixelAt(image, x, 85), Black) << x; // and back
        EXPECT_EQ(PixelAt(image, 60, 85), White);

        test::SetStepResult(*model, 5, {{far, 0.5f}, {0.75f, 0.1f}});
        picture.Update(*model);
        EXPECT_EQ(PixelAt(image, 60, 85), White);
        EXPECT_EQ(PixelAt(image, 160, 100), Black); // a new start
        EXPECT_EQ(BlackPixels(image, QRect(61, 86, 98, 13)), Pixels{}) << far;
    }
}

TEST_F(PlotUpdateTest, UpdatesCountOnlyThePixelsOfTheirNewPoints) {
    auto model = test::MakeModel({"X", "Y"});
    PlotPicture picture = MakePicture(1, 2, 0, 200, 0, 100);
    test::SetStepResult(*model, 1, {{50, 50}});
    picture.Update(*model);
    const int64_t afterFirst = picture.PixelsDrawn();
    test::SetStepResult(*model, 3, {{60, 50}, {60, 70}});
    picture.Update(*model);
    EXPECT_EQ(picture.PixelsDrawn() - afterFirst, 10 + 20);
}

// A window copies only what an update changed: every pixel that differs from the picture
// before the update lies in the area the picture reports, and a fresh or cleared picture
// reports all of itself.
TEST_F(PlotUpdateTest, TheChangedAreaHoldsEveryPixelAnUpdateChanged) {
    auto model = test::MakeModel({"X", "Y"});
    PlotPicture picture = MakePicture(1, 2, 0, 200, 0, 100);
    model->ColorCount = 3;
    model->ColorStepInterval = 2;
    test::SetStepResult(*model, 1, {{50, 50}});
    picture.Update(*model);
    EXPECT_EQ(picture.TakeChangedArea(), picture.Picture().rect());
    EXPECT_TRUE(picture.TakeChangedArea().isEmpty());

    const std::vector<std::vector<std::vector<float>>> calls = {
        {{60, 50}, {60, 70}},
        {{-1e6f, 20}, {150, 90}, {150, 90}},
        {{30, 10}},
        {{199, 99}, {0, 0}, {1e30f, 1e30f}, {100, 40}},
    };
    int32_t step = 1;
    for (const auto& rows : calls) {
        const QImage before = picture.Picture().copy();
        step += static_cast<int32_t>(rows.size());
        test::SetStepResult(*model, step, rows);
        picture.Update(*model);
        const QRect changed = picture.TakeChangedArea();
        const QImage& after = picture.Picture();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (PixelAt(after, x, y) != PixelAt(before, x, y)) {
                    EXPECT_TRUE(changed.contains(x, y))
                        << "step " << step << " (" << x << "," << y << ")";
                }
    }
    picture.Clear();
    EXPECT_EQ(picture.TakeChangedArea(), picture.Picture().rect());
}

} // namespace
} // namespace zorv
