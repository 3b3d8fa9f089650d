// Lines into a 32-bit image's rows take a path of their own (no painter, the minor offset
// carried from step to step); they must set exactly the pixels that the per-pixel formula sets
// through the painter on another kind of image, and the canvas's changed area must hold them.

#include "platform/paint/Canvas.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace zorv {
namespace {

using test::PixelAt;

struct RandomLine {
    int16_t X0, Y0, X1, Y1;
    QColor Color;
};

// Mostly lines near and across the surface, some from far outside (clipped), some short.
std::vector<RandomLine> RandomLines(uint32_t seed, int count, int width, int height) {
    std::mt19937 random(seed);
    const auto near = [&](int size) {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(-size, 2 * size)(random));
    };
    const auto far = [&] {
        return static_cast<int16_t>(
            std::uniform_int_distribution<int>(INT16_MIN, INT16_MAX)(random));
    };
    const QColor colors[] = {Qt::black, QColor(0, 192, 0), QColor(192, 0, 192), QColor(0, 0, 192)};
    std::vector<RandomLine> lines;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 4;
        RandomLine line{};
        line.X0 = kind == 3 ? far() : near(width);
        line.Y0 = kind == 3 ? far() : near(height);
        line.X1 = kind >= 2 ? far() : static_cast<int16_t>(line.X0 + near(4) - 4);
        line.Y1 = kind >= 2 ? far() : static_cast<int16_t>(line.Y0 + near(4) - 4);
        line.Color = colors[i % 4];
        lines.push_back(line);
    }
    return lines;
}

QImage Drawn(const std::vector<RandomLine>& lines, int width, int height, QImage::Format format,
             QRect* changed = nullptr) {
    QImage image(width, height, format);
    image.fill(Qt::white);
    Canvas canvas(image);
    for (const RandomLine& line : lines) {
        canvas.SelectPen(SolidPen(line.Color));
        canvas.MoveTo(line.X0, line.Y0);
        canvas.LineTo(line.X1, line.Y1);
    }
    if (changed != nullptr)
        *changed = canvas.ChangedArea();
    return image;
}

TEST(CanvasFastLinesTest, RowLinesSetThePixelsOfThePainterPath) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const int width = 37 + static_cast<int>(seed % 5) * 29;
        const int height = 23 + static_cast<int>(seed % 3) * 41;
        const auto lines = RandomLines(seed, 60, width, height);
        const QImage fast = Drawn(lines, width, height, QImage::Format_RGB32);
        const QImage painted = Drawn(lines, width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(PixelAt(fast, x, y), PixelAt(painted, x, y))
                    << "seed " << seed << " at (" << x << "," << y << ")";
    }
}

TEST(CanvasFastLinesTest, TheChangedAreaHoldsEveryPixelDrawn) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const auto lines = RandomLines(seed, 1 + static_cast<int>(seed % 3), 50, 40);
        QRect changed;
        const QImage image = Drawn(lines, 50, 40, QImage::Format_RGB32, &changed);
        QRect expected;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                if (PixelAt(image, x, y) != test::White)
                    expected |= QRect(x, y, 1, 1);
        // Every line's pixels form one run from its first to its last: the area is exact.
        if (lines.size() == 1)
            EXPECT_EQ(changed, expected) << "seed " << seed;
        else
            EXPECT_TRUE(changed.contains(expected) || expected.isEmpty()) << "seed " << seed;
    }
}

TEST(CanvasFastLinesTest, NothingDrawnLeavesNoChangedArea) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    Canvas canvas(image);
    canvas.MoveTo(-20, -20);
    canvas.LineTo(-5, 30); // wholly left of the surface
    canvas.SetPixel(10, 3, Qt::black);
    EXPECT_TRUE(canvas.ChangedArea().isEmpty());
    canvas.SetPixel(4, 6, Qt::black);
    EXPECT_EQ(canvas.ChangedArea(), QRect(4, 6, 1, 1));
}

} // namespace
} // namespace zorv
