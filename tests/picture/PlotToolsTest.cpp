// The plot picture's own tools: points instead of lines, a skipped transient, and the kept
// states drawn again into new ranges or another mode.

#include "views/picture/PlotPicture.h"
#include "views/picture/PlottedStates.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorv {
namespace {

using test::Black;
using test::PixelAt;
using test::White;

// An area of a 220 x 120 picture that no label, frame line or axis reaches.
const QRect Inner(50, 15, 151, 81);

QRgb PenColour(int32_t step, int count, int interval) {
    return TrajectoryColor(TrajectoryPenIndex(step, count, interval)).rgb();
}

// Every pixel of area that is not white, with its colour.
std::map<std::pair<int, int>, QRgb> Drawn(const QImage& image, QRect area) {
    std::map<std::pair<int, int>, QRgb> drawn;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelAt(image, x, y) != White)
                drawn[{x, y}] = PixelAt(image, x, y);
    return drawn;
}

class PlotToolsTest : public testing::Test {
protected:
    // Y against X in a picture of 200 x 100 pixels inside the margins.
    PlotPicture MakePicture(float xFrom, float xTo, float yFrom, float yTo) {
        PlotPicture picture(Pens, 1, 2, xFrom, xTo, yFrom, yTo);
        picture.MeasureClientArea(220, 120);
        return picture;
    }

    // Three engine calls of ten states each on a spiral inside 50..150 x 10..90, steps 1..30.
    void Run(PlotPicture& picture) {
        for (int call = 1; call <= 3; ++call) {
            std::vector<std::vector<float>> rows;
            for (int j = 1; j <= 10; ++j) {
                const int s = 10 * (call - 1) + j;
                rows.push_back({100.0f + 1.5f * s * std::cos(0.7f * s),
                                50.0f + 1.2f * s * std::sin(0.7f * s)});
            }
            test::SetStepResult(*Model, 10 * call, rows);
            picture.Update(*Model);
        }
    }

    std::unique_ptr<FormulaSystem> Model = test::MakeModel({"X", "Y"});
    TrajectoryPens Pens;
};

TEST_F(PlotToolsTest, PointsAreOnePixelPerStateInThePenOfItsStep) {
    Model->ColorCount = 3;
    Model->ColorStepInterval = 4;
    PlotPicture picture = MakePicture(0, 200, 0, 100); // v at column 10 + v, row 110 - v
    picture.DrawPoints = true;
    std::vector<std::vector<float>> rows;
    for (int j = 1; j <= 10; ++j)
        rows.push_back({60.0f + 7 * j, 20.0f + 5 * j});
    test::SetStepResult(*Model, 10, rows);
    picture.Update(*Model);

    std::map<std::pair<int, int>, QRgb> expected;
    for (int j = 1; j <= 10; ++j)
        expected[{70 + 7 * j, 90 - 5 * j}] = PenColour(j, 3, 4);
    EXPECT_EQ(Drawn(picture.Picture(), Inner), expected);

    // Without colour changes every point is black, the first one too.
    PlotPicture plain = MakePicture(0, 200, 0, 100);
    plain.DrawPoints = true;
    Model->ColorStepInterval = 0;
    plain.Update(*Model);
    for (auto& [place, colour] : expected)
        colour = Black;
    EXPECT_EQ(Drawn(plain.Picture(), Inner), expected);
}

TEST_F(PlotToolsTest, ANewModeDrawsTheKeptStatesAgainAsAPictureMadeInThatModeWould) {
    Model->ColorCount = 7;
    Model->ColorStepInterval = 3;
    PlotPicture picture = MakePicture(0, 200, 0, 100);
    Run(picture);
    picture.SetDrawPoints(true);
    PlotPicture points = MakePicture(0, 200, 0, 100);
    points.DrawPoints = true;
    Run(points);
    EXPECT_EQ(picture.Picture(), points.Picture());
    EXPECT_EQ(Drawn(picture.Picture(), Inner).size(), 30u);

    picture.SetDrawPoints(false);
    PlotPicture lines = MakePicture(0, 200, 0, 100);
    Run(lines);
    EXPECT_EQ(picture.Picture(), lines.Picture());
}

TEST_F(PlotToolsTest, NewRangesDrawTheKeptStatesAsAFreshPictureWithThoseRangesWould) {
    Model->ColorCount = 4;
    Model->ColorStepInterval = 5;
    PlotPicture zoomed = MakePicture(0, 200, 0, 100);
    Run(zoomed);
    zoomed.SetRanges(80, 120.5f, 35, 65);
    PlotPicture fresh = MakePicture(80, 120.5f, 35, 65);
    Run(fresh);
    EXPECT_EQ(zoomed.Picture(), fresh.Picture());
    EXPECT_EQ(zoomed.States().Size(), 30u);
    EXPECT_EQ(zoomed.XFrom, 80.0f);
    // The colours stay those of the steps' own time, also after the settings changed.
    Model->ColorCount = 1;
    zoomed.SetRanges(0, 200, 0, 100);
    Model->ColorCount = 4;
    PlotPicture back = MakePicture(0, 200, 0, 100);
    Run(back);
    EXPECT_EQ(zoomed.Picture(), back.Picture());
}

TEST_F(PlotToolsTest, TheFirstStatesOfATrajectoryCanBeLeftOut) {
    PlotPicture picture = MakePicture(0, 200, 0, 100);
    picture.SkipSteps = 3;
    test::SetStepResult(*Model, 5, {{40, 50}, {50, 50}, {60, 50}, {70, 50}, {80, 50}});
    picture.Update(*Model);
    // The fourth state begins the trajectory with its black pixel.
    test::Pixels expected{{80, 60}};
    for (int x = 81; x <= 89; ++x)
        expected.insert({x, 60});
    EXPECT_EQ(test::BlackPixels(picture.Picture(), Inner), expected);
    EXPECT_EQ(picture.States().Size(), 2u);
    EXPECT_EQ(picture.States()[0].Ordinal, 3);

    // A clear begins a new trajectory, with its own transient.
    picture.Clear();
    test::SetStepResult(*Model, 10, {{100, 50}, {110, 50}, {120, 50}, {130, 50}});
    picture.Update(*Model);
    EXPECT_EQ(test::BlackPixels(picture.Picture(), Inner), (test::Pixels{{140, 60}}));

    // A longer transient set later forgets the kept states that fall in it.
    picture.SetSkipSteps(4);
    EXPECT_TRUE(picture.States().Empty());
    EXPECT_TRUE(test::BlackPixels(picture.Picture(), Inner).empty());
}

TEST_F(PlotToolsTest, UndefinedCoordinatesAreKeptAsPlotted) {
    PlotPicture picture = MakePicture(0, 200, 0, 100);
    test::SetStepResult(*Model, 1, {{70, 30}});
    Model->Undefined[2] = 1;
    picture.Update(*Model);
    ASSERT_EQ(picture.States().Size(), 1u);
    const PlottedState& state = picture.States()[0];
    EXPECT_EQ(state.Step, 1);
    EXPECT_EQ(state.X, 70.0f);
    EXPECT_EQ(state.Y, 0.0f);
    EXPECT_FALSE(state.XUndefined);
    EXPECT_TRUE(state.YUndefined);
}

TEST(PlottedStatesTest, KeepsTheLastStatesUpToItsCapacity) {
    PlottedStates states(4);
    for (int i = 0; i < 6; ++i)
        states.Add({i, 0, 0, 0, false, false, false, i});
    ASSERT_EQ(states.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(states[i].Step, static_cast<int32_t>(i + 2));
    states.DropBefore(4);
    ASSERT_EQ(states.Size(), 2u);
    EXPECT_EQ(states[0].Step, 4);
    states.Add({6, 0, 0, 0, false, false, false, 6});
    EXPECT_EQ(states[2].Step, 6);
    states.Clear();
    EXPECT_TRUE(states.Empty());
    EXPECT_EQ(PlottedStates().Capacity(), 1'000'000u);

    // Forgetting before the ring has grown to its limit still lets it grow to it.
    PlottedStates growing(3);
    growing.Add({0, 0, 0, 0, false, false, false, 0});
    growing.Add({1, 0, 0, 0, false, false, false, 1});
    growing.DropBefore(1);
    for (int i = 2; i <= 3; ++i)
        growing.Add({i, 0, 0, 0, false, false, false, i});
    ASSERT_EQ(growing.Size(), 3u);
    EXPECT_EQ(growing[0].Step, 1);
    EXPECT_EQ(growing[2].Step, 3);
}

} // namespace
} // namespace zorv
