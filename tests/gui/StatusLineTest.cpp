/*
 * Renders the status line into an image and checks it pixel by pixel: first the four lines of the
 * sunken frame, then that the text stays within them. Positions are client coordinates, which
 * StatusLinePicture turns into image coordinates by skipping the border.
 */
#include "TestFrame.h"

#include "frame/WindowBorder.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The status line's picture in its client coordinates (inside the one-pixel border).
class StatusLinePicture {
public:
    explicit StatusLinePicture(QWidget& line) : Image(line.grab().toImage()) {}
    QColor At(int x, int y) const { return QColor(Image.pixel(x + 1, y + 1)); }
    int Width() const { return Image.width() - 2; }
    int Height() const { return Image.height() - 2; }

private:
    QImage Image;
};

TEST(StatusLineTest, DrawsASunkenFrameAndClipsItsTextInsideIt) {
    TestFrame frame;
    frame.resize(400, 300);
    frame.show();
    zorv::StatusLine& line = *frame.StatusLine;
    // Eighty wide letters run past the end of a 400-pixel frame, so the clipping is really put to
    // work.
    line.SetText(std::string(80, 'W'));
    const StatusLinePicture picture(line);
    const int left = 4, top = 2, right = picture.Width() - 4, bottom = picture.Height() - 3;
    const QColor shadow(128, 128, 128), light(255, 255, 255);
    for (int y = top; y <= bottom; ++y)
        EXPECT_EQ(picture.At(left, y), shadow) << y;
    for (int x = left; x < right; ++x)
        EXPECT_EQ(picture.At(x, top), shadow) << x;
    // The loop bounds settle the corners: the lower left belongs to the shadow, the upper right
    // and lower right to the light lines.
    for (int y = top; y < bottom; ++y)
        EXPECT_EQ(picture.At(right, y), light) << y;
    for (int x = left + 1; x <= right; ++x)
        EXPECT_EQ(picture.At(x, bottom), light) << x;

    // The text starts at (8, 3) and is cut off two pixels before the right line.
    int textPixels = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Only fully black pixels count as text; softened edges of letters are passed over.
            if (picture.At(x, y) != QColor(Qt::black))
                continue;
            ++textPixels;
            EXPECT_GE(x, 8) << x << "," << y;
            EXPECT_LE(x, right - 3) << x << "," << y;
            EXPECT_GE(y, 3) << x << "," << y;
            EXPECT_LT(y, bottom) << x << "," << y;
        }
    EXPECT_GT(textPixels, 0);
    // The column just past the last one allowed for text still shows the background.
    EXPECT_EQ(picture.At(right - 2, bottom - 4), LightGreyBrush);
}

} // namespace
} // namespace zorv::test
