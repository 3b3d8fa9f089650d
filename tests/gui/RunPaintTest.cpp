// What a run tick costs the values window: the lines in view, not the lines of the model.

#include "AppTestSupport.h"
#include "views/VarValsWindow.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>

namespace zorv::test {
namespace {

// The values window with every painted line counted.
class CountingValuesWindow : public VarValsWindow {
public:
    using VarValsWindow::VarValsWindow;
    int PaintedLines = 0;

protected:
    void PaintLine(QPainter& painter, int y, const QString& text) override {
        ++PaintedLines;
        VarValsWindow::PaintLine(painter, y, text);
    }
};

class CountingMainWindow : public MainWindow {
public:
    CountingValuesWindow* Counting = nullptr;

protected:
    VarValsWindow* MakeValuesWindow() override {
        Counting = new CountingValuesWindow(this, Model.get());
        return Counting;
    }
};

// A ring of n cells, each the mean of its neighbours: n variables, no constants.
std::string Lattice(int n) {
    std::string formulas;
    for (int i = 1; i <= n; ++i) {
        const int left = i == 1 ? n : i - 1;
        const int right = i == n ? 1 : i + 1;
        formulas += "dX" + std::to_string(i) + "/dt= (X" + std::to_string(left) + " + X" +
                    std::to_string(right) + ")/2;\n";
    }
    return formulas;
}

std::string LatticeValues(int n) {
    std::string values;
    for (int i = 1; i <= n; ++i)
        values += "X" + std::to_string(i) + " = " + std::to_string(i % 7) + "\n";
    return values;
}

TEST(RunPaint, ATickOfAThousandVariablesPaintsOnlyTheVisibleLines) {
    CountingMainWindow* main = nullptr;
    AppFixture app([&] {
        auto window = std::make_unique<CountingMainWindow>();
        main = window.get();
        return window;
    });
    app.CommandWithFile(1012, app.Write("lattice.frm", Lattice(1000)));
    app.CommandWithFile(1013, app.Write("lattice.val", LatticeValues(1000)));
    ASSERT_NE(main->Counting, nullptr);
    CountingValuesWindow& values = *main->Counting;
    values.parentWidget()->resize(300, 300);
    values.verticalScrollBar()->setValue(400 * values.GetLineHeight());
    const int visible = values.viewport()->height() / values.GetLineHeight() + 2;
    // The window is put on the screen before the run starts, so that it paints at all.
    QCoreApplication::processEvents();

    app.Command(1037);
    ASSERT_TRUE(app.Window->RunDialog);
    values.PaintedLines = 0;
    app.Window->RunDialog->TimerTick();
    EXPECT_GT(values.PaintedLines, 0);
    EXPECT_LE(values.PaintedLines, visible);
    EXPECT_EQ(app.Window->Model->StepCounter, 20);
}

} // namespace
} // namespace zorv::test
