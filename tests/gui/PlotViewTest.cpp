// The plot window's view options: the picture fitted to the window or following its size,
// ranges from the kept states, the wheel's zoom and the left button's pan, the pointer's
// position in the status line, a step axis that scrolls with the run, and axes over the
// picture. All are off by default.

#include "views/PlotWindow.h"

#include "AppTestSupport.h"
#include "ViewsTestSupport.h"
#include "frame/StatusLine.h"
#include "views/picture/PlotZoom.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace zorv {
namespace {

using Tool = PlotWindow::Tool;

// Value v at column 10 + v and row 110 - v in a 220 x 120 window.
class PlotViewTest : public testing::Test {
protected:
    std::unique_ptr<PlotWindow> MakeWindow(QSize size, int16_t xVar = 1, float xFrom = 0,
                                           float xTo = 200) {
        auto window = std::make_unique<PlotWindow>(nullptr, *Model, xVar, 2, xFrom, xTo, 0, 100);
        window->resize(size);
        test::Screen(*window); // the paint that measures
        return window;
    }

    // Three engine calls of ten states on a spiral around (100, 50): steps 1..30.
    void Run(PlotWindow& window) {
        for (int call = 1; call <= 3; ++call) {
            std::vector<std::vector<float>> rows;
            for (int j = 1; j <= 10; ++j) {
                const int s = 10 * (call - 1) + j;
                rows.push_back({100.0f + 2.5f * s * std::cos(0.6f * s),
                                50.0f + 1.3f * s * std::sin(0.6f * s)});
            }
            test::SetStepResult(*Model, 10 * call, rows);
            SendMessage(&window, UM_UPDATE);
        }
    }

    std::unique_ptr<FormulaSystem> Model = test::MakeModel({"X", "Y"});
};

void SendMouse(QWidget& window, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, at, window.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

TEST_F(PlotViewTest, TheOptionsAreOffByDefault) {
    auto window = MakeWindow({220, 120});
    const PlotViewOptions options = window->ViewOptions();
    EXPECT_FALSE(options.FollowSize);
    EXPECT_FALSE(options.Axes);
    EXPECT_FALSE(options.PointerPosition);
    EXPECT_FALSE(options.ScrollWithStep);
    for (const Tool tool : {Tool::FollowSize, Tool::Axes, Tool::PointerPosition})
        EXPECT_FALSE(window->ToolAction(tool)->isChecked());
    EXPECT_FALSE(window->ToolAction(Tool::ScrollWithStep)->isEnabled()); // not against the step
    // Without Follow, a resize after the first update leaves the picture as it was.
    Run(*window);
    const QImage before = window->Picture().Picture();
    window->resize(300, 200);
    EXPECT_EQ(window->Picture().Picture(), before);
}

// Fit, and Follow on a resize: the picture of a fresh window of the new size that drew the
// same states.
TEST_F(PlotViewTest, FitAndFollowDrawWhatAFreshWindowOfTheNewSizeDraws) {
    auto fresh = MakeWindow({300, 200});
    Run(*fresh);
    auto fitted = MakeWindow({220, 120});
    Run(*fitted);
    fitted->resize(300, 200);
    fitted->ToolAction(Tool::FitToWindow)->trigger();
    EXPECT_EQ(fitted->Picture().Picture().size(), QSize(300, 200));
    EXPECT_EQ(fitted->Picture().Picture(), fresh->Picture().Picture());

    auto following = MakeWindow({220, 120});
    Run(*following);
    following->ToolAction(Tool::FollowSize)->trigger();
    EXPECT_TRUE(following->ViewOptions().FollowSize);
    following->resize(300, 200);
    EXPECT_EQ(test::Screen(*following), test::Screen(*fresh)); // the resize is delivered
    EXPECT_EQ(following->Picture().Picture(), fresh->Picture().Picture());
}

TEST_F(PlotViewTest, RangesFromTheKeptStatesHoldThemAll) {
    auto window = MakeWindow({220, 120});
    Run(*window);
    float xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    const PlottedStates& states = window->Picture().States();
    for (std::size_t i = 0; i < states.Size(); ++i) {
        xLow = std::min(xLow, states[i].X);
        xHigh = std::max(xHigh, states[i].X);
        yLow = std::min(yLow, states[i].Y);
        yHigh = std::max(yHigh, states[i].Y);
    }
    window->ShowToolsMenu({10, 10});
    EXPECT_TRUE(window->ToolAction(Tool::RangesFromKeptStates)->isEnabled());
    window->ToolsMenu()->hide();
    window->ToolAction(Tool::RangesFromKeptStates)->trigger();
    const PlotRanges ranges = window->Ranges();
    const double xMargin = (double{xHigh} - xLow) / 20;
    const double yMargin = (double{yHigh} - yLow) / 20;
    EXPECT_EQ(ranges.XFrom, static_cast<float>(xLow - xMargin));
    EXPECT_EQ(ranges.XTo, static_cast<float>(xHigh + xMargin));
    EXPECT_EQ(ranges.YFrom, static_cast<float>(yLow - yMargin));
    EXPECT_EQ(ranges.YTo, static_cast<float>(yHigh + yMargin));
    // The picture is that of the zoom to the same ranges.
    auto zoomed = MakeWindow({220, 120}, 1, ranges.XFrom, ranges.XTo);
    Run(*zoomed);
    EXPECT_NE(window->Picture().Picture(), zoomed->Picture().Picture()); // other Y range
}

TEST_F(PlotViewTest, TheWheelZoomsAboutThePointerAndALeftDragPans) {
    auto window = MakeWindow({220, 120});
    Run(*window);
    const QPointF at(60, 30); // X 50, Y 80
    QWheelEvent up(at, window->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &up);
    PlotRanges ranges = window->Ranges();
    EXPECT_EQ(ranges.XFrom, 10.0f); // 50 - 50 * 0.8
    EXPECT_EQ(ranges.XTo, 170.0f);  // 50 + 150 * 0.8
    EXPECT_EQ(ranges.YFrom, 16.0f); // 80 - 80 * 0.8
    EXPECT_EQ(ranges.YTo, 96.0f);   // 80 + 20 * 0.8
    EXPECT_FLOAT_EQ(ColumnValue(window->Picture(), at.x()), 50.0f);
    EXPECT_FLOAT_EQ(RowValue(window->Picture(), at.y()), 80.0f);

    // 20 pixels right and 10 down: 16 along X (160 over 200 pixels) and 8 along Y.
    SendMouse(*window, QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*window, QEvent::MouseMove, {120, 60}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*window, QEvent::MouseButtonRelease, {120, 60}, Qt::LeftButton, Qt::NoButton);
    ranges = window->Ranges();
    EXPECT_FLOAT_EQ(ranges.XFrom, -6.0f);
    EXPECT_FLOAT_EQ(ranges.XTo, 154.0f);
    EXPECT_FLOAT_EQ(ranges.YFrom, 24.0f);
    EXPECT_FLOAT_EQ(ranges.YTo, 104.0f);
    EXPECT_FALSE(window->MarkerActive); // the right button's marker is untouched
    EXPECT_FALSE(window->MarkedRectangle().has_value());
}

TEST(PlotViewStatusLine, ThePointerPositionShowsInTheStatusLineWhenAsked) {
    test::AppFixture app;
    app.LoadPredPrey();
    auto* window = new PlotWindow(app.Window.get(), *app.Window->Model, 1, 2, 0, 200, 0, 100);
    window->ShowAsMdiChild();
    window->resize(220, 120);
    test::Screen(*window);
    const QString banner = app.Window->StatusLine->ShownText();
    SendMouse(*window, QEvent::MouseMove, {60, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(app.Window->StatusLine->ShownText(), banner); // off by default
    window->ToolAction(Tool::PointerPosition)->trigger();
    SendMouse(*window, QEvent::MouseMove, {60, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(app.Window->StatusLine->ShownText(), "X=50  Y=80");
    SendMouse(*window, QEvent::MouseMove, {5, 30}, Qt::NoButton, Qt::NoButton); // in the margin
    EXPECT_EQ(app.Window->StatusLine->ShownText(), banner);
}

TEST_F(PlotViewTest, AStepAxisScrollsWithTheRunHalfARangeAtATime) {
    auto window = MakeWindow({220, 120}, 0, 0, 12);
    ASSERT_TRUE(window->ToolAction(Tool::ScrollWithStep)->isEnabled());
    window->ToolAction(Tool::ScrollWithStep)->trigger();
    Run(*window); // steps 1..10 fit; 20 moves the range by 12, 30 by 6 more
    EXPECT_EQ(window->Ranges().XFrom, 18.0f);
    EXPECT_EQ(window->Ranges().XTo, 30.0f);
    EXPECT_EQ(window->Picture().States().Size(), 30u);
}

TEST_F(PlotViewTest, AxesLieOverThePictureWhichStaysAsDrawn) {
    auto window = MakeWindow({220, 120});
    Run(*window);
    const QImage picture = window->Picture().Picture();
    EXPECT_EQ(test::Screen(*window), picture.convertToFormat(QImage::Format_RGB32));
    window->ToolAction(Tool::Axes)->trigger();
    EXPECT_TRUE(window->ViewOptions().Axes);
    EXPECT_EQ(window->Picture().Picture(), picture);
    EXPECT_NE(test::Screen(*window), picture.convertToFormat(QImage::Format_RGB32));
    window->ToolAction(Tool::Axes)->trigger();
    EXPECT_EQ(test::Screen(*window), picture.convertToFormat(QImage::Format_RGB32));
}

// A window on a screen of two device pixels per window pixel.
class HighDensityPlot : public PlotWindow {
public:
    using PlotWindow::PlotWindow;

protected:
    qreal ScreenPixelRatio() const override { return 2; }
};

// With axes the picture holds the screen's pixels: it is the picture a window of twice the
// size draws without them; without axes the ratio changes nothing.
TEST_F(PlotViewTest, WithAxesThePictureIsDrawnAtTheScreensPixelRatio) {
    auto large = MakeWindow({440, 240});
    Run(*large);
    HighDensityPlot plain(nullptr, *Model, 1, 2, 0, 200, 0, 100);
    plain.resize(220, 120);
    test::Screen(plain);
    Run(plain);
    EXPECT_EQ(plain.Picture().Picture().size(), QSize(220, 120));

    HighDensityPlot crisp(nullptr, *Model, 1, 2, 0, 200, 0, 100);
    crisp.resize(220, 120);
    crisp.ToolAction(Tool::Axes)->trigger();
    test::Screen(crisp); // the paint that measures, in device pixels
    Run(crisp);
    EXPECT_EQ(crisp.Picture().Picture(), large->Picture().Picture());
    // Turned on after the run, the picture is made anew at the ratio; off again, at one.
    plain.ToolAction(Tool::Axes)->trigger();
    EXPECT_EQ(plain.Picture().Picture(), large->Picture().Picture());
    plain.ToolAction(Tool::Axes)->trigger();
    auto small = MakeWindow({220, 120});
    Run(*small);
    EXPECT_EQ(plain.Picture().Picture(), small->Picture().Picture());
}

} // namespace
} // namespace zorv
