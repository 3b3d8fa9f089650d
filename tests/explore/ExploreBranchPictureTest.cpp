// The picture of continue: stable pieces of a branch solid, unstable ones dashed, special
// points marked; and continue --png end to end.

#include "ExploreProcess.h"
#include "cli/PictureSupport.h"
#include "explore/ExplorePictures.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAS_PICTURE
#include <QImage>

#include <vector>

namespace zorv {
namespace {

QImage Decode(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                       "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(ExploreBranchPicture, StableIsSolidUnstableDashedAndSpecialPointsMarked) {
    const PictureSupport support(true);
    // 120 x 120 plot pixels from (10, 10): y = 0.5 is row 70.
    const PictureRanges ranges{0.0f, 1.0f, 0.0f, 1.0f};
    const std::vector<PictureBranch> branches = {
        {{0.0, 0.5, 1.0}, {0.5, 0.5, 0.5}, {true, true, false}}};
    const std::vector<PictureLabel> labels = {{0.25, 0.25, "PD"}};
    const QImage picture = Decode(BranchPicture(140, 140, ranges, branches, labels, "r", "X"));
    ASSERT_EQ(picture.size(), QSize(140, 140));
    const QRgb blue = qRgb(0, 114, 178);
    for (int x = 12; x < 70; ++x)
        EXPECT_EQ(picture.pixel(x, 70), blue) << x;
    int on = 0;
    int off = 0;
    for (int x = 72; x < 128; ++x) {
        const QRgb pixel = picture.pixel(x, 70);
        on += pixel == blue;
        off += pixel == qRgb(255, 255, 255);
    }
    EXPECT_EQ(on + off, 56);
    EXPECT_GE(on, 24);
    EXPECT_GE(off, 24);
    EXPECT_EQ(picture.pixel(40, 100), qRgb(213, 94, 0));
    EXPECT_EQ(picture.pixel(40, 40), qRgb(255, 255, 255));
}

} // namespace
} // namespace zorv

#endif

namespace zorv::test {
namespace {

TEST(ExploreBranchPicture, ContinueAndContinue2WriteTheirPictures) {
    if (!PlotPicturesAvailable())
        GTEST_SKIP() << "a build without pictures";
    ToolDir dir;
    const ToolResult result =
        dir.Explore({"continue", "--vary", "r=2.5:3.57", "--switch-at-pd", "--png", "c.png",
                     "--size", "300x200", "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_NE(result.Out.find("PD r=3 "), std::string::npos);
    EXPECT_EQ(dir.Read("c.png").substr(1, 3), "PNG");
    // Over an orbit diagram of the same range: the orbit's grey points show where no branch
    // is drawn, so the picture differs from the one without.
    const ToolResult over =
        dir.Explore({"continue", "--vary", "r=2.5:3.57", "--orbit", "--png", "o.png", "--size",
                     "300x200", "--values", "logistic.val", "logistic.frm"});
    ASSERT_EQ(over.Status, 0) << over.Err;
    EXPECT_EQ(dir.Read("o.png").substr(1, 3), "PNG");
    EXPECT_NE(dir.Read("o.png"), dir.Read("c.png"));
    // The curve of continue2 over its two constants.
    const ToolResult curve =
        dir.Explore({"continue2", "--vary", "a=-0.5:1.4", "--vary", "b=0:0.5", "--from", "LP",
                     "--png", "d.png", "--csv", "d.csv", "--values", "henon.val", "henon.frm"});
    ASSERT_EQ(curve.Status, 0) << curve.Err;
    EXPECT_EQ(dir.Read("d.png").substr(1, 3), "PNG");
}

} // namespace
} // namespace zorv::test
