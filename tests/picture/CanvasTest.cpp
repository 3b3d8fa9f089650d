/*
 * Checks the drawing rules of Canvas on small images, pixel by pixel. The canvas keeps a current
 * position, which MoveTo and LineTo change, and a selected pen, which colours lines but not single
 * pixels, filled rectangles or text. Most tests draw inside a block of their own, so that the
 * canvas is gone before the image is read.
 */
#include "platform/paint/Canvas.h"

#include "PictureTestSupport.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace zorv {
namespace {

using test::Black;
using test::BlackPixels;
using test::PixelAt;
using test::Pixels;
using test::White;

// A new QImage has undefined contents, so it must be filled before pixels are compared.
QImage BlankImage(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(Qt::white);
    return image;
}

TEST(CanvasTest, LinesRunUpToButNotIncludingTheirEndPoint) {
    // A slanted line takes one pixel for each step along its longer side and rounds the other
    // coordinate: from (0, 0) to (5, 2) the heights 0, 0.4, 0.8, 1.2 and 1.6 become 0, 0, 1, 1 and
    // 2. A line without length draws nothing.
    struct Case {
        int X0, Y0, X1, Y1;
        Pixels Expected;
    };
    const Case cases[] = {
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}}},
        {4, 4, 4, 1, {{4, 4}, {4, 3}, {4, 2}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {3, 3, 3, 3, {}},
    };
    // Into the rows of a 32-bit image, and through the painter elsewhere (as on a window).
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const Case& c : cases) {
            QImage image = BlankImage(8, 8, format);
            {
                Canvas canvas(image);
                canvas.MoveTo(c.X0, c.Y0);
                canvas.LineTo(c.X1, c.Y1);
            }
            // Comparing whole sets catches pixels too many as well as pixels missing.
            EXPECT_EQ(BlackPixels(image), c.Expected)
                << "(" << c.X0 << "," << c.Y0 << ") to (" << c.X1 << "," << c.Y1 << ") " << format;
        }
    }
}

TEST(CanvasTest, LineToMovesTheCurrentPositionSoAPolylineHasNoGaps) {
    QImage image = BlankImage(8, 8);
    {
        Canvas canvas(image);
        canvas.MoveTo(1, 1);
        canvas.LineTo(4, 1);
        canvas.LineTo(4, 4);
    }
    // The corner (4, 1) is left out by the first line and drawn as the start of the second. The
    // last point, (4, 4), stays white because no line follows.
    EXPECT_EQ(BlackPixels(image), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST(CanvasTest, LinesBetweenTheExtremesOfTheRangeDrawTheirVisiblePart) {
    QImage image = BlankImage(20, 10);
    {
        Canvas canvas(image);
        // The ends are 65535 apart, more than 16 bits with a sign can hold, yet only 20 columns
        // lie on the image.
        canvas.MoveTo(INT16_MIN, 5);
        canvas.LineTo(INT16_MAX, 5);
        canvas.MoveTo(INT16_MIN, INT16_MIN);
        canvas.LineTo(INT16_MAX, INT16_MAX); // the diagonal through (0, 0)
        // Only pixels on the surface are counted, and the crossing point counts once for each
        // line: 30 here against 29 different pixels below.
        EXPECT_EQ(canvas.PixelsDrawn(), 20 + 10);
    }
    const Pixels pixels = BlackPixels(image);
    for (int x = 0; x < 20; ++x)
        EXPECT_TRUE(pixels.count({x, 5})) << x;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(pixels.count({i, i})) << i;
    EXPECT_EQ(pixels.size(), 29u); // (5, 5) lies on both
}

TEST(CanvasTest, PensDrawTheirColourAndSelectingGivesBackThePreviousPen) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage image = BlankImage(8, 4, format);
        const QColor green(0, 192, 0);
        {
            Canvas canvas(image);
            const QPen previous = canvas.SelectPen(SolidPen(green));
            EXPECT_EQ(previous.color(), QColor(Qt::black));
            canvas.MoveTo(0, 1);
            canvas.LineTo(3, 1);
            EXPECT_EQ(canvas.SelectPen(previous).color(), green);
            // Changing the pen keeps the current position, so this line begins at (3, 1), the
            // point that the green one left out.
            canvas.LineTo(6, 1);
        }
        EXPECT_EQ(PixelAt(image, 0, 1), green.rgb());
        EXPECT_EQ(PixelAt(image, 2, 1), green.rgb());
        EXPECT_EQ(PixelAt(image, 3, 1), Black);
        EXPECT_EQ(PixelAt(image, 5, 1), Black);
        EXPECT_EQ(PixelAt(image, 6, 1), White);
    }
}

TEST(CanvasTest, SetPixelAndFillRectIgnoreThePenAndTheSurfaceEdges) {
    QImage image = BlankImage(6, 6);
    {
        Canvas canvas(image);
        canvas.SelectPen(SolidPen(Qt::red));
        canvas.SetPixel(2, 3, Qt::black);
        canvas.SetPixel(-1, 0, Qt::black);
        // The last valid pixel is (5, 5). Points outside are dropped and not moved to the edge, so
        // one black pixel remains.
        canvas.SetPixel(6, 6, Qt::black);
        // Of the 100 by 100 rectangle only the 2 by 2 corner from (4, 4) lies on the image.
        canvas.FillRect(4, 4, 100, 100, Qt::blue);
    }
    EXPECT_EQ(PixelAt(image, 2, 3), Black);
    EXPECT_EQ(test::CountOf(image, Black), 1);
    EXPECT_EQ(test::BoundsOf(image, QColor(Qt::blue).rgb(), image.rect()), QRect(4, 4, 2, 2));
}

TEST(CanvasTest, TextSitsBelowAndRightOfItsTopLeftCornerInThePictureFont) {
    // QFontInfo tells which font is really used, not merely which was asked for. The widths below
    // depend on a font with equal character widths.
    EXPECT_EQ(QFontInfo(PictureFont()).family(), QStringLiteral("DejaVu Sans Mono"));
    QImage image = BlankImage(80, 30);
    int width = 0;
    int height = 0;
    {
        Canvas canvas(image);
        canvas.SelectPen(SolidPen(Qt::red)); // text keeps its own colour
        width = canvas.TextWidth(QStringLiteral("-0.2500"));
        height = canvas.TextHeight();
        canvas.DrawText(5, 7, QStringLiteral("-0.2500"));
    }
    // The text has seven characters, each as wide as a zero.
    EXPECT_EQ(width, 7 * QFontMetrics(PictureFont()).horizontalAdvance(QLatin1Char('0')));
    const QRect box = test::BoundsOf(image, Black, image.rect());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRect(5, 7, width, height).contains(box)) << box.x() << "," << box.y();
    // Black and white together cover the image, so there is neither red from the pen nor a grey
    // shade from smoothed glyph edges.
    EXPECT_EQ(test::CountOf(image, Black) + test::CountOf(image, White), 80 * 30);
}

TEST(CanvasTest, ASurfaceWithoutPixelsTakesEveryDrawing) {
    // A default QImage is null and has no pixels to paint on. Drawing calls must pass over it,
    // while the text height still comes from the font.
    QImage image;
    Canvas canvas(image);
    canvas.MoveTo(0, 0);
    canvas.LineTo(10, 10);
    canvas.SetPixel(1, 1, Qt::black);
    canvas.FillRect(0, 0, 5, 5, Qt::black);
    canvas.DrawText(0, 0, QStringLiteral("1.0000"));
    EXPECT_EQ(canvas.PixelsDrawn(), 0);
    EXPECT_GT(canvas.TextHeight(), 0);
}

} // namespace
} // namespace zorv
