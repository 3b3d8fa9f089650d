/*
 * Drives a plot window through the messages, mouse events and paints it gets in use, and judges it
 * by its pixels and public state. A test puts states into the shared model, sends UM_UPDATE, and
 * then reads a fresh paint, the window's stored picture or the pixels already on the screen. The
 * order matters: a paint measures the window and the first update makes the picture at that size,
 * so tests that look for plotted pixels paint or show the window before they update it.
 */
#include "views/PlotWindow.h"

#include "ViewsTestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace zorv {
namespace {

using test::Black;
using test::Grey;
using test::PixelAt;
using test::Screen;
using test::White;

// The window with its paints counted.
class CountingPlotWindow : public PlotWindow {
public:
    using PlotWindow::PlotWindow;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        // The base class still has to paint, because its paint also takes the measure for the next
        // picture.
        PlotWindow::paintEvent(event);
    }
};

// Delivers the event straight to the window, so its handler has run on return. A move has no
// button of its own and is given Qt::NoButton, while held still reports the right button as down.
void SendMouse(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton;
    QMouseEvent event(type, QPointF(at), window.mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

class PlotWindowTest : public testing::Test {
protected:
    PlotWindowTest() : Model(test::MakeModel({"X", "Y"})) {}

    // Y against X, value v at column 10 + v and row 110 - v in a 220 x 120 window.
    std::unique_ptr<CountingPlotWindow> MakeWindow() {
        // The variable numbers count T as 0, so 1 is X and 2 is Y. Ten pixels on each side leave
        // 200 x 100 for the ranges 0..200 and 0..100, one pixel to a unit: the state (50, 50) lies
        // at column 60, row 60.
        auto window = std::make_unique<CountingPlotWindow>(nullptr, *Model, 1, 2, 0, 200, 0, 100);
        window->resize(220, 120);
        return window;
    }

    QRgb WindowColour(QWidget& window) { return window.palette().color(QPalette::Base).rgb(); }

    // The windows read this model at their updates, so it has to outlive them. Those from
    // MakeWindow are locals of the test bodies and go before the fixture does.
    std::unique_ptr<FormulaSystem> Model;
};

TEST_F(PlotWindowTest, TheTitleNamesTheVerticalVariableFirst) {
    EXPECT_EQ(PlotWindow(nullptr, *Model, 1, 2, 0, 1, 0, 1).windowTitle(), "Y/X");
    EXPECT_EQ(PlotWindow(nullptr, *Model, 0, 1, 0, 1, 0, 1).windowTitle(), "X/T");
    Model->VarNames[1] = "\xc0\xe1"; // Windows-1251 for the Cyrillic A and be
    EXPECT_EQ(PlotWindow(nullptr, *Model, 0, 1, 0, 1, 0, 1).windowTitle(),
              QString::fromUtf8("\xd0\x90\xd0\xb1/T"));
}

TEST_F(PlotWindowTest, BeforeTheFirstUpdateEveryPaintDrawsTheBackgroundAtTheWindowsSize) {
    auto window = MakeWindow();
    QImage screen = Screen(*window);
    EXPECT_EQ(PixelAt(screen, 210, 50), Grey);
    EXPECT_EQ(PixelAt(screen, 100, 50), WindowColour(*window));
    EXPECT_FALSE(window->Picture().PictureActive);

    window->resize(320, 220);
    screen = Screen(*window);
    // The plot takes the window's width less both margins, 320 - 20 = 300, which moves the right
    // frame from column 210 to 310.
    EXPECT_EQ(window->Picture().PlotWidth, 300);
    EXPECT_EQ(PixelAt(screen, 310, 50), Grey);
    EXPECT_NE(PixelAt(screen, 210, 50), Grey);
}

TEST_F(PlotWindowTest, AnUpdateShowsThePictureWhichThenKeepsItsSize) {
    auto window = MakeWindow();
    Screen(*window); // the paint that measures
    test::SetStepResult(*Model, 2, {{50, 50}, {60, 50}});
    EXPECT_EQ(SendMessage(window.get(), UM_UPDATE), 0);
    ASSERT_TRUE(window->Picture().PictureActive);
    EXPECT_EQ(window->Picture().Picture().size(), QSize(220, 120));
    QImage screen = Screen(*window);
    EXPECT_EQ(PixelAt(screen, 100, 50), White);
    EXPECT_EQ(PixelAt(screen, 60, 60), Black);

    window->resize(400, 300);
    screen = Screen(*window);
    EXPECT_EQ(window->Picture().Picture().size(), QSize(220, 120));
    EXPECT_EQ(PixelAt(screen, 210, 50), Grey); // the frame stays where it was
    EXPECT_EQ(PixelAt(screen, 300, 200), WindowColour(*window));
}

TEST_F(PlotWindowTest, ClearOfAPictureWaitsForTheNextPaintAndWithoutOneRepaintsAtOnce) {
    auto window = MakeWindow();
    window->show();
    // The queued show and paint events are handled first, or they would be counted among the
    // paints that the messages cause.
    QApplication::processEvents();
    const int paints = window->Paints;
    SendMessage(window.get(), UM_CLEAR); // no picture yet: the window repaints now
    // No events are processed in between, so the extra paint must have happened inside
    // SendMessage.
    EXPECT_EQ(window->Paints, paints + 1);

    test::SetStepResult(*Model, 2, {{50, 50}, {60, 50}});
    SendMessage(window.get(), UM_UPDATE);
    QApplication::processEvents();
    const int afterUpdate = window->Paints;
    SendMessage(window.get(), UM_CLEAR);
    QApplication::processEvents();
    EXPECT_EQ(window->Paints, afterUpdate); // the screen keeps the old picture
    EXPECT_FALSE(window->Picture().HasLastPoint);
    EXPECT_EQ(PixelAt(Screen(*window), 60, 60), White); // the next paint shows the cleared one

    test::SetStepResult(*Model, 3, {{150, 20}});
    SendMessage(window.get(), UM_UPDATE);
    const QImage screen = Screen(*window);
    EXPECT_EQ(PixelAt(screen, 160, 90), Black);
    // The old last state (60, 50) lay at pixel (70, 60) and the new one lies at (160, 90). A line
    // between them would pass through (100, 70), since 60 + 30 * 30 / 90 = 70.
    EXPECT_EQ(PixelAt(screen, 100, 70), White); // no line from the old last point
}

// What the screen shows of the window: what the window system has been given, without a
// fresh paint.
QImage OnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    const QPoint at = window.mapToGlobal(QPoint(0, 0));
    // Window number 0 stands for the whole screen, hence the global position of the window's
    // corner.
    return screen->grabWindow(0, at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Another window covered the plot and went away: the window system asks for the area again.
void Uncover(QWidget& window) {
    // Synchronous delivery has the expose handled before the call returns; whatever it queues is
    // processed just after.
    QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle(), QRegion(QRect(QPoint(0, 0), window.size())));
    QApplication::processEvents();
}

TEST_F(PlotWindowTest, AClearedPictureShowsWhenTheWindowIsUncovered) {
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    test::SetStepResult(*Model, 2, {{50, 50}, {60, 50}});
    SendMessage(window.get(), UM_UPDATE);
    QApplication::processEvents();
    ASSERT_EQ(PixelAt(OnScreen(*window), 60, 60), Black);

    SendMessage(window.get(), UM_CLEAR);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(OnScreen(*window), 60, 60), Black); // untouched until it is painted
    Uncover(*window);
    EXPECT_EQ(PixelAt(OnScreen(*window), 60, 60), White);
    EXPECT_EQ(PixelAt(OnScreen(*window), 10, 50), Grey);
}

// An update repaints only what it changed; the screen must still show the whole picture
// after every update, a marker dragged in between included.
TEST_F(PlotWindowTest, AfterEveryUpdateTheScreenShowsThePicture) {
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    Model->ColorCount = 5;
    Model->ColorStepInterval = 3;
    const auto picture = [&] { return window->Picture().Picture(); };
    const auto screenMatches = [&](int call) {
        const QImage shown = OnScreen(*window);
        // The lambda returns the image by value, and binding that temporary to a const reference
        // keeps it alive to the end of this scope.
        const QImage& drawn = picture();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (PixelAt(shown, x, y) != PixelAt(drawn, x, y)) {
                    // The failure is not fatal and the return leaves just this lambda, so a bad
                    // call reports its first differing pixel and the later calls still run.
                    ADD_FAILURE() << "call " << call << " at (" << x << "," << y << ")";
                    return;
                }
    };
    uint32_t seed = 12345;
    const auto next = [&seed](float from, float to) {
        // A linear congruential generator with a fixed seed, so each run plots the same states;
        // the unsigned arithmetic wraps. Its upper 24 bits divided by 2^24 give a fraction from 0
        // to just under 1: a half turns next(-20, 220) into 100.
        seed = seed * 1664525u + 1013904223u;
        return from + (to - from) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int32_t step = 0;
    for (int call = 0; call < 30; ++call) {
        std::vector<std::vector<float>> rows;
        for (int k = 0; k < 1 + call % 4; ++k) {
            // Some states lie up to a million units away, so that lines leave the plot steeply or
            // far. Call 0 has such a state in its first row, call 6 in its second.
            const bool far = (call + k) % 7 == 0;
            rows.push_back({far ? next(-1e6f, 1e6f) : next(-20, 220), next(-20, 120)});
        }
        // SetStepResult takes the step number of the last row, so the row counts are summed: 1, 3,
        // 6 and 10 after the first four calls.
        step += static_cast<int32_t>(rows.size());
        test::SetStepResult(*Model, step, rows);
        // The drag starts before the update of call 10 and ends before that of call 12. From call
        // 12 on, the comparison also proves that an update wipes the released marker off the
        // screen.
        if (call == 10) {
            SendMouse(*window, QEvent::MouseButtonPress, {30, 40}, Qt::RightButton);
            SendMouse(*window, QEvent::MouseMove, {120, 90}, Qt::NoButton);
            QApplication::processEvents();
        }
        if (call == 12)
            SendMouse(*window, QEvent::MouseButtonRelease, {120, 90}, Qt::RightButton);
        SendMessage(window.get(), UM_UPDATE);
        QApplication::processEvents();
        if (call != 10 && call != 11) // the marker is on the screen while it is dragged
            screenMatches(call);
    }
}

TEST_F(PlotWindowTest, TheMarkerIsDrawnOnTheWindowOnlyAndStaysUntilTheNextUpdate) {
    auto window = MakeWindow();
    Screen(*window);
    // The state lies at column 160, row 30, outside the area searched below, so the marker is what
    // is black there.
    test::SetStepResult(*Model, 1, {{150, 80}});
    SendMessage(window.get(), UM_UPDATE);

    SendMouse(*window, QEvent::MouseButtonPress, {30, 40}, Qt::RightButton);
    EXPECT_TRUE(window->MarkerActive);
    SendMouse(*window, QEvent::MouseMove, {80, 90}, Qt::NoButton);
    SendMouse(*window, QEvent::MouseMove, {60, 70}, Qt::NoButton);
    EXPECT_EQ(window->MarkerRect.Left, 30);
    EXPECT_EQ(window->MarkerRect.Bottom, 70);
    QImage screen = Screen(*window);
    const QRect outline = test::BoundsOf(screen, Black, QRect(25, 25, 80, 60));
    EXPECT_EQ(outline, QRect(QPoint(30, 40), QPoint(59, 69))); // right and bottom left out
    EXPECT_EQ(PixelAt(screen, 45, 55), White);                 // hollow
    EXPECT_EQ(PixelAt(screen, 79, 89), White);                 // the earlier outline is gone
    // The stored picture is still white at the marker's corner, which is why an update can make
    // the marker vanish.
    EXPECT_EQ(PixelAt(window->Picture().Picture(), 30, 40), White);

    SendMouse(*window, QEvent::MouseButtonRelease, {60, 70}, Qt::RightButton);
    EXPECT_FALSE(window->MarkerActive);
    EXPECT_EQ(PixelAt(Screen(*window), 30, 40), Black);
    SendMouse(*window, QEvent::MouseMove, {90, 90}, Qt::NoButton); // inactive: nothing
    EXPECT_EQ(window->MarkerRect.Right, 60);

    test::SetStepResult(*Model, 2, {{150, 80}});
    SendMessage(window.get(), UM_UPDATE);
    EXPECT_EQ(PixelAt(Screen(*window), 30, 40), White);
}

TEST_F(PlotWindowTest, AMarkerDraggedBeyondTheLeftAndTopHasNegativeCorners) {
    auto window = MakeWindow();
    SendMouse(*window, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton);
    SendMouse(*window, QEvent::MouseButtonPress, {70, 70}, Qt::RightButton); // ignored
    SendMouse(*window, QEvent::MouseMove, {-20, -30}, Qt::NoButton);
    EXPECT_EQ(window->MarkerRect.Left, 50);
    EXPECT_EQ(window->MarkerRect.Right, -20);
    EXPECT_EQ(window->MarkerRect.Bottom, -30);
    const QImage screen = Screen(*window);
    // The corners are put in order for drawing, which gives columns -20..49 and rows -30..49. The
    // greater coordinate, 50, is left out just as in a drag to the right and down.
    EXPECT_EQ(PixelAt(screen, 49, 30), Black); // the rectangle's right edge
    EXPECT_EQ(PixelAt(screen, 30, 49), Black); // and its bottom edge
    EXPECT_NE(PixelAt(screen, 50, 30), Black);
}

TEST_F(PlotWindowTest, OpensAsAChildOfTheFrameAndClosesOnUmClose) {
    test::TestFrame frame;
    // Held by a plain pointer because closing deletes the window; the QPointer turns null when
    // that happens.
    auto* window = new PlotWindow(&frame, *Model, 1, 2, 0, 1, 0, 1);
    QPointer<PlotWindow> alive(window);
    window->ShowAsMdiChild();
    ASSERT_EQ(frame.MdiClient()->subWindowList().size(), 1);
    QMdiSubWindow* child = frame.MdiClient()->subWindowList().front();
    EXPECT_EQ(child->widget(), window);
    EXPECT_EQ(child->windowTitle(), "Y/X");
    EXPECT_FALSE(child->windowIcon().isNull());
    const std::vector<QWidget*> children = frame.ChildWindows();
    EXPECT_EQ(std::count(children.begin(), children.end(), window), 1);

    SendMessage(window, UM_CLOSE);
    // Deferred deletes wait for control to return to an event loop, which does not happen inside a
    // test body, so they are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(frame.MdiClient()->subWindowList().isEmpty());
}

TEST_F(PlotWindowTest, OtherMessagesAreNotItsOwn) {
    auto window = MakeWindow();
    qintptr result = 5;
    EXPECT_FALSE(window->HandleMessage(UM_RUNCLOSED, 0, 0, result));
    EXPECT_TRUE(window->HandleMessage(UM_UPDATE, 0, 0, result)); // before any paint: 19 x 19
    EXPECT_EQ(window->Picture().Picture().size(), QSize(19, 19));
}

} // namespace
} // namespace zorv
