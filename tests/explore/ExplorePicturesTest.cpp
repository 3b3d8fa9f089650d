// The pictures of zorv-explore: the plot window's frame and labels, and the colour scales.

#include "explore/ExplorePictures.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAS_PICTURE
#include "batch/BatchPlot.h"
#include "platform/paint/Canvas.h"
#include "views/picture/PlotPicture.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace zorv {
namespace {

QImage Decode(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                       "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// What a plot window of that size shows before any update.
QImage PlotWindowBackground(int width, int height, PictureRanges r) {
    PlotPicture plot(TrajectoryPens::Application(), 1, 2, r.XFrom, r.XTo, r.YFrom, r.YTo);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    plot.Paint(image, width, height);
    return image;
}

TEST(ExplorePictures, AnEmptyOrbitIsThePlotWindowsBackground) {
    const PictureSupport support(true);
    const PictureRanges ranges{2.5f, 4.0f, 0.0f, 1.0f};
    const QImage picture = Decode(OrbitPicture(300, 200, ranges, {}, {}, {}, 0));
    ASSERT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture, PlotWindowBackground(300, 200, ranges));
}

TEST(ExplorePictures, OrbitDarknessGrowsWithThePointsInAPixel) {
    const PictureSupport support(true);
    const PictureRanges ranges{0.0f, 1.0f, 0.0f, 1.0f};
    // 120 x 120 plot pixels: one parameter at the middle column, three points at y = 0.5
    // and one at y = 0.25.
    const std::vector<float> params = {0.5f};
    const std::vector<uint32_t> counts = {4};
    const std::vector<float> values = {0.5f, 0.5f, 0.5f, 0.25f};
    const QImage picture = Decode(OrbitPicture(140, 140, ranges, params, counts, values, 4));
    EXPECT_EQ(picture.pixel(70, 70), qRgb(0, 0, 0));
    const QRgb single = picture.pixel(70, 100);
    EXPECT_EQ(qRed(single), qGreen(single));
    EXPECT_GT(qRed(single), 0);
    EXPECT_LT(qRed(single), 255);
    EXPECT_EQ(picture.pixel(40, 70), qRgb(255, 255, 255));
}

// The way up blue, the way down vermilion, a pixel both reach black.
TEST(ExplorePictures, HysteresisDrawsTheWayUpAndTheWayDownApart) {
    const PictureSupport support(true);
    const PictureRanges ranges{0.0f, 1.0f, 0.0f, 1.0f};
    const std::vector<float> params = {0.5f};
    const std::vector<uint32_t> counts = {2};
    const std::vector<float> up = {0.25f, 0.5f};
    const std::vector<float> down = {0.75f, 0.5f};
    const QImage picture = Decode(
        HysteresisPicture(140, 140, ranges, {params, counts, up}, {params, counts, down}, 2));
    EXPECT_EQ(picture.pixel(70, 100), qRgb(0, 114, 178));
    EXPECT_EQ(picture.pixel(70, 40), qRgb(213, 94, 0));
    EXPECT_EQ(picture.pixel(70, 70), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(40, 70), qRgb(255, 255, 255));
}

TEST(ExplorePictures, PlaneColoursAreTheOkabeItoPeriodsAndViridis) {
    const PictureSupport support(true);
    const PictureRanges ranges{0.0f, 1.0f, 0.0f, 1.0f};
    // Two columns, two rows: periods 1, 2 below, 0 (none), 3 above.
    const std::vector<double> periods = {1, 2, 0, 3};
    QImage picture = Decode(PlanePicture(300, 200, ranges, 2, 2, periods, PlaneMeasure::Period));
    const int right = 300 - 90; // the plot's client width, left of the legend
    EXPECT_EQ(picture.pixel(70, 150), qRgb(230, 159, 0));
    EXPECT_EQ(picture.pixel(right - 70, 150), qRgb(86, 180, 233));
    EXPECT_EQ(picture.pixel(70, 50), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(right - 70, 50), qRgb(0, 158, 115));

    const std::vector<double> exponents = {-1.0, 0.5, std::nan(""), 0.0};
    picture = Decode(PlanePicture(300, 200, ranges, 2, 2, exponents, PlaneMeasure::Lyapunov));
    EXPECT_EQ(picture.pixel(70, 150), qRgb(68, 1, 84));
    EXPECT_EQ(picture.pixel(right - 70, 150), qRgb(253, 231, 37));
    EXPECT_EQ(picture.pixel(70, 50), qRgb(255, 255, 255));
    // The frame is the plot window's.
    EXPECT_EQ(picture.pixel(10, 100), PlotFrameColor.rgb());
}

} // namespace
} // namespace zorv

#endif
