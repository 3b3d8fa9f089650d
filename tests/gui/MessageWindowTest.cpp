/*
 * Checks the small popup that shows a text one word to a line: its size, its place on the screen
 * and its painting. Each test opens a popup over the fixture's 400 x 300 client widget and closes
 * it again itself. Expected sizes are worked out from the client's font, so they hold for whatever
 * font the platform gives.
 */
#include "frame/MessageWindow.h"

#include <QFontMetrics>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

namespace zorv {
namespace {

class MessageWindowTest : public testing::Test {
protected:
    MessageWindowTest() {
        client.resize(400, 300);
        client.show();
    }
    QWidget client;
};

TEST_F(MessageWindowTest, SizesItselfToOneWordALine) {
    const QFontMetrics metrics(client.font());
    struct Case {
        const char* Text;
        int Lines;
        int Widest;
    };
    const Case cases[] = {
        {"Help", 1, metrics.horizontalAdvance("Help")},
        {"Create window with graphics", 4,
         std::max({metrics.horizontalAdvance("Create"), metrics.horizontalAdvance("window"),
                   metrics.horizontalAdvance("with"), metrics.horizontalAdvance("graphics")})},
    };
    for (const Case& c : cases) {
        MessageWindow* popup = ShowMessageWindow(&client, c.Text, QPoint(30, 40));
        // The point passed in is the top left corner. Four words make a box of 4 text lines plus 3
        // pixels in height, as wide as the widest word plus 13.
        EXPECT_EQ(popup->geometry(), QRect(30, 40, c.Widest + 13, c.Lines * metrics.height() + 3))
            << c.Text;
        CloseMessageWindow(popup);
        // Closing also clears the caller's pointer.
        EXPECT_EQ(popup, nullptr);
    }
}

TEST_F(MessageWindowTest, StaysWithinTheScreenRectangle) {
    const QRect screen = client.screen()->geometry();
    // Asks for a place 5 pixels from the right edge and 20 above the top, so the box has to move
    // left until it fits and down to row 0.
    MessageWindow* popup = ShowMessageWindow(&client, "Quit", QPoint(screen.width() - 5, -20));
    EXPECT_EQ(popup->X + popup->width(), screen.width());
    EXPECT_EQ(popup->Y, 0);
    EXPECT_EQ(popup->pos(), QPoint(popup->X, popup->Y));
    CloseMessageWindow(popup);
}

TEST_F(MessageWindowTest, PaintsABorderedYellowBox) {
    MessageWindow* popup = ShowMessageWindow(&client, "Help", QPoint(10, 10));
    const QImage picture = popup->grab().toImage();
    const int w = picture.width(), h = picture.height();
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(w - 1, h - 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(1, 1)), MessageWindow::Background);
    EXPECT_EQ(QColor(picture.pixel(w - 2, h - 2)), MessageWindow::Background);
    int textPixels = 0;
    // Skips the one-pixel border, so whatever differs from the background is text.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            textPixels += QColor(picture.pixel(x, y)) != MessageWindow::Background;
    EXPECT_GT(textPixels, 0);
    CloseMessageWindow(popup);
}

} // namespace
} // namespace zorv
