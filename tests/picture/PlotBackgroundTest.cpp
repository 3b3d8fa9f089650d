// The background of a plot before any update: frame, range labels and zero axes, drawn at
// the size of the client area.

#include "model/NumberText.h"
#include "platform/paint/Canvas.h"
#include "views/picture/PlotPicture.h"

#include "PictureTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace zorv {
namespace {

using test::Black;
using test::Grey;
using test::PixelAt;

// The bounds of both axes, in the order in which PlotPicture takes them.
struct Ranges {
    float XFrom, XTo, YFrom, YTo;
};

// What a paint of a new window of the given client size shows.
QImage PaintNewWindow(PlotPicture& picture, int width, int height) {
    // The image starts out undefined, so it is filled to give a known colour to whatever Paint
    // leaves alone.
    QImage window(width, height, QImage::Format_RGB32);
    window.fill(Qt::white);
    picture.Paint(window, width, height);
    return window;
}

// Where the four labels go, by the font's own metrics.
std::vector<QRect> LabelRects(const Ranges& r, int w, int h) {
    // Here w and h are the plot's size, that is, the client area less 20 each way. The order of
    // the result, YTo, XTo, XFrom, YFrom, matters to callers that index it.
    const QFontMetrics metrics(PictureFont());
    const auto width = [&](float v) {
        return metrics.horizontalAdvance(
            QString::fromStdString(TrimmedFixed(v, LabelDecimals, LabelWidth)));
    };
    // The bottom frame line is at row h + 10, so the YFrom box ends one row above it, while the
    // two X labels end at the lower edge of the client area.
    const int th = metrics.height();
    const int tw = width(r.XTo);
    return {QRect(0, 0, width(r.YTo), th), QRect(w + 20 - tw, h + 20 - th, tw, th),
            QRect(10, h + 20 - th, width(r.XFrom), th), QRect(0, h + 10 - th, width(r.YFrom), th)};
}

bool InAny(const std::vector<QRect>& rects, int x, int y) {
    for (const QRect& rect : rects)
        if (rect.contains(x, y))
            return true;
    return false;
}

TEST(PlotBackgroundTest, FrameLinesRunFivePixelsPastTheCorners) {
    const Ranges r{1, 5, 1, 5}; // 0 maps outside the client area: no axis shows
    PlotPicture picture(TrajectoryPens::Application(), 1, 2, r.XFrom, r.XTo, r.YFrom, r.YTo);
    const QImage window = PaintNewWindow(picture, 220, 120);
    // A margin of 10 on each side takes 20 from both dimensions.
    ASSERT_EQ(picture.PlotWidth, 200);
    ASSERT_EQ(picture.PlotHeight, 100);

    std::set<std::pair<int, int>> frame;
    // The frame lines lie at columns 10 and 210 and rows 10 and 110. Each starts 5 before its
    // corner and stops short of the point 5 after the other, so 215 and 115 stay free.
    for (int x = 5; x <= 214; ++x) {
        frame.insert({x, 10});
        frame.insert({x, 110});
    }
    for (int y = 5; y <= 114; ++y) {
        frame.insert({10, y});
        frame.insert({210, y});
    }
    const std::vector<QRect> labels = LabelRects(r, 200, 100);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 220; ++x) {
            const QRgb pixel = PixelAt(window, x, y);
            if (InAny(labels, x, y) && pixel == Black)
                continue; // label glyphs may cover the frame
            // The test works both ways: a gap in the frame fails, and so does a grey pixel
            // anywhere else.
            EXPECT_EQ(pixel == Grey, frame.count({x, y}) == 1) << x << "," << y;
        }
    }
}

TEST(PlotBackgroundTest, RangeLabelsSitAtTheirCornersInFourDecimals) {
    // Both ranges contain 0, so the axes are drawn too. They are grey and do not disturb the
    // search for black glyphs.
    const Ranges r{-0.25f, 100, -5, 12.5f};
    PlotPicture picture(TrajectoryPens::Application(), 1, 2, r.XFrom, r.XTo, r.YFrom, r.YTo);
    const QImage window = PaintNewWindow(picture, 220, 120);
    const std::vector<QRect> rects = LabelRects(r, 200, 100);
    // The picture is written out only on request through the environment, and the checks do not
    // depend on it.
    if (const char* path = std::getenv("ZORV_SAVE_PICTURES"))
        window.save(QString::fromLocal8Bit(path) + "/labels.png");

    // YTo, XTo, XFrom, YFrom: each label's glyphs lie in its own box, next to its anchor.
    std::vector<QRect> boxes;
    for (const QRect& rect : rects) {
        const QRect box = test::BoundsOf(window, Black, rect);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(rect.contains(box));
        boxes.push_back(box);
    }
    // Glyphs do not fill their cells to the edge, so the bounds here and below allow a few pixels.
    EXPECT_LE(boxes[0].left(), 2);
    EXPECT_LE(boxes[0].top(), 4);
    EXPECT_GE(boxes[1].right(), 219 - 2); // against the right and bottom edges
    EXPECT_GE(boxes[1].bottom(), 119 - 4);
    EXPECT_LE(boxes[2].left(), 10 + 2); // in line with the frame's left line
    EXPECT_LE(boxes[3].bottom(), 109);  // above the frame's bottom line
    EXPECT_GE(boxes[3].bottom(), 109 - 4);
    // No black pixel outside the labels.
    int inLabels = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            inLabels += PixelAt(window, x, y) == Black && InAny(boxes, x, y);
    // Each box was searched inside its own rectangle only. Comparing with the count for the whole
    // window finds glyphs that spill over.
    EXPECT_EQ(inLabels, test::CountOf(window, Black));
    // The XTo label is 8 characters wide in the fixed font, the others 7.
    EXPECT_EQ(rects[1].width(), 8 * QFontMetrics(PictureFont()).horizontalAdvance('0'));
}

TEST(PlotBackgroundTest, ZeroAxesWithArrowheadsWhereverZeroMaps) {
    struct Case {
        Ranges R;
        int X0, Y0; // where 0 maps
    };
    // A column is 10 plus the share of the range times 200, and a row is 110 less the share times
    // 100. In the last case 0 lies a quarter of the range below its start, which gives 10 - 50 =
    // -40 and 110 + 25 = 135.
    const Case cases[] = {
        {{-5, 5, -5, 5}, 110, 60},        // in the middle
        {{0.5f, 100.5f, -1, 99}, 9, 109}, // one pixel outside the frame, in the margins
        {{1, 5, 1, 5}, -40, 135},         // outside the client area: not seen
    };
    for (const Case& c : cases) {
        PlotPicture picture(TrajectoryPens::Application(), 1, 2, c.R.XFrom, c.R.XTo, c.R.YFrom,
                            c.R.YTo);
        const QImage window = PaintNewWindow(picture, 220, 120);
        EXPECT_EQ(picture.MapX(0), c.X0);
        EXPECT_EQ(picture.MapY(0), c.Y0);
        std::vector<std::pair<int, int>> axes;
        for (int y = 6; y <= 115; ++y)
            axes.push_back({c.X0, y});
        // The arrowhead has its tip at row 5 and spreads one pixel to each side per row, over
        // three rows. The one of the horizontal axis does the same leftwards from column 215.
        for (int d = 0; d < 3; ++d) {
            axes.push_back({c.X0 - d, 5 + d});
            axes.push_back({c.X0 + d, 5 + d});
        }
        for (int x = 5; x <= 214; ++x)
            axes.push_back({x, c.Y0});
        for (int d = 0; d < 3; ++d) {
            axes.push_back({215 - d, c.Y0 - d});
            axes.push_back({215 - d, c.Y0 + d});
        }
        const std::vector<QRect> labels = LabelRects(c.R, 200, 100);
        int seen = 0;
        for (const auto& [x, y] : axes) {
            // Pixels off the window cannot be read, and those in a label's box may be covered by a
            // glyph, so neither counts as seen.
            if (!window.rect().contains(x, y) || InAny(labels, x, y))
                continue;
            EXPECT_EQ(PixelAt(window, x, y), Grey) << x << "," << y;
            ++seen;
        }
        // The column alone decides, because in each of these cases both axes are visible or
        // neither is.
        const bool visible = c.X0 >= 0 && c.X0 < 220;
        EXPECT_EQ(seen > 0, visible);
        if (visible) {
            EXPECT_NE(PixelAt(window, c.X0, 116), Grey); // the axis's own end is left out
            EXPECT_NE(PixelAt(window, 216, c.Y0), Grey);
        }
    }
}

// The bounds must hit the frame exactly, whatever rounding the scale brings, even for a plot one
// pixel wide or of no size, where both bounds fall on 10.
TEST(PlotBackgroundTest, RangeBoundsLandOnTheFrameLines) {
    struct Case {
        Ranges R;
        int Width, Height;
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, 200, 100},
        {{-3.7f, 12.1f, 1e-3f, 2e-3f}, 317, 211},
        {{-1e6f, 1e6f, 250, 251}, 1, 1},
        {{5, 5.5f, -8, -7.75f}, 0, 0},
    };
    for (const Case& c : cases) {
        PlotPicture picture(TrajectoryPens::Application(), 1, 2, c.R.XFrom, c.R.XTo, c.R.YFrom,
                            c.R.YTo);
        // The mapping needs only the measured size, so nothing has to be painted first.
        picture.MeasureClientArea(c.Width + 20, c.Height + 20);
        EXPECT_EQ(picture.MapX(c.R.XFrom), 10);
        EXPECT_EQ(picture.MapX(c.R.XTo), c.Width + 10);
        // Rows grow downwards, so the upper bound of Y belongs to the top line.
        EXPECT_EQ(picture.MapY(c.R.YTo), 10);
        EXPECT_EQ(picture.MapY(c.R.YFrom), c.Height + 10);
    }
}

TEST(PlotBackgroundTest, MappingRoundsHalvesToEvenAndNeverOverflows) {
    // The scale is one pixel per unit both ways, which makes the column 10 + v and the row 110 -
    // v.
    PlotPicture picture(TrajectoryPens::Application(), 1, 2, 0, 200, 0, 100);
    picture.MeasureClientArea(220, 120);
    struct Case {
        float Value;
        std::optional<int32_t> Column, Row;
    };
    // For 2.5 the column 12.5 goes to 12 and the row 107.5 to 108, both even; for 3.5 the values
    // 13.5 and 106.5 go to 14 and 106. A value with no 32-bit result gives an empty optional
    // instead of a wrapped number.
    const Case cases[] = {
        {2.5f, 12, 108},
        {3.5f, 14, 106},
        {-2.5f, 8, 112},
        {0.49f, 10, 110},
        {0.51f, 11, 109},
        {1e9f, 1000000010, -999999890},
        {3e9f, std::nullopt, std::nullopt}, // beyond 32 bits
        {std::numeric_limits<float>::infinity(), std::nullopt, std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture.MapX(c.Value), c.Column) << c.Value;
        EXPECT_EQ(picture.MapY(c.Value), c.Row) << c.Value;
    }
}

TEST(PlotBackgroundTest, ResizingBeforeTheFirstUpdateRescalesAndAfterItChangesNothing) {
    auto model = test::MakeModel({"X", "Y"});
    PlotPicture picture(TrajectoryPens::Application(), 1, 2, 1, 5, 1, 5);
    QImage window = PaintNewWindow(picture, 300, 200);
    // A client width of 300 puts the right frame line at 280 + 10. The next paint, with 220, moves
    // it to 210.
    EXPECT_EQ(PixelAt(window, 290, 50), Grey);
    window = PaintNewWindow(picture, 220, 120);
    EXPECT_EQ(PixelAt(window, 210, 50), Grey);
    EXPECT_EQ(picture.PlotWidth, 200);
    EXPECT_EQ(picture.PlotHeight, 100);

    // The first update fixes the picture at the size measured last. Later paints show that picture
    // and no longer rescale.
    picture.Update(*model);
    ASSERT_EQ(picture.Picture().size(), QSize(220, 120));
    QImage larger(400, 300, QImage::Format_RGB32);
    // A shade other than white tells untouched window from the picture's white background.
    const QRgb windowColour = qRgb(240, 240, 240);
    larger.fill(windowColour);
    picture.Paint(larger, 400, 300);
    EXPECT_EQ(picture.PlotWidth, 200);
    EXPECT_EQ(picture.PlotHeight, 100);
    EXPECT_EQ(picture.Picture().size(), QSize(220, 120));
    EXPECT_EQ(PixelAt(larger, 210, 50), Grey);
    EXPECT_EQ(PixelAt(larger, 100, 50), test::White);
    EXPECT_EQ(PixelAt(larger, 380, 280), windowColour); // beyond the picture
    // Column 220 is the first one beyond a picture whose columns run from 0 to 219.
    EXPECT_EQ(PixelAt(larger, 220, 50), windowColour);
}

TEST(PlotBackgroundTest, ATinyClientAreaDrawsWithoutFailing) {
    // The margins take 20 pixels, so 19 is less than they need, 20 leaves no plot at all and 21
    // leaves one pixel.
    const QSize sizes[] = {{0, 0}, {1, 1}, {5, 40}, {19, 19}, {20, 20}, {21, 21}, {40, 3}};
    for (const QSize& size : sizes) {
        auto model = test::MakeModel({"X"});
        test::SetStepResult(*model, 10, {{0.5f}, {1.5f}});
        PlotPicture picture(TrajectoryPens::Application(), 0, 1, 0, 10, 0, 2);
        // The window image needs at least one pixel each way, so the true size, which may be 0, is
        // measured separately afterwards. The update uses that later size.
        PaintNewWindow(picture, std::max(size.width(), 1), std::max(size.height(), 1));
        picture.MeasureClientArea(size.width(), size.height());
        picture.Update(*model);
        EXPECT_TRUE(picture.PictureActive);
        EXPECT_EQ(picture.Picture().size(), size.isEmpty() ? QSize(0, 0) : size);
        EXPECT_FALSE(picture.Clear());
        // An update must also work after Clear, when the picture has to be started again.
        picture.Update(*model);
    }
}

TEST(PlotBackgroundTest, AxesOfANarrowRangeFarFromZeroAreLeftOut) {
    // The X range is about 0.001 wide, so 200 pixels make roughly 200000 per unit, and 0 falls
    // some 200 million columns to the left.
    PlotPicture picture(TrajectoryPens::Application(), 1, 2, 1000, 1000.001f, -2e5f, -1.99999e5f);
    const QImage window = PaintNewWindow(picture, 220, 120);
    // Either outcome will do, no column at all or one outside 16 bits.
    EXPECT_FALSE(picture.MapX(0).has_value() && *picture.MapX(0) >= -32768 &&
                 *picture.MapX(0) <= 32767);
    // The left frame line is still there, so leaving out the axes does not stop the rest of the
    // background.
    EXPECT_EQ(PixelAt(window, 10, 50), Grey);
}

} // namespace
} // namespace zorv
