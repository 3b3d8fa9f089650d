#include "views/VarValsWindow.h"

#include "QtPrinters.h"
#include "model/FormulaSystem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Stands in for the main window: keeps the messages it is sent.
class MessageSink : public QWidget {
public:
    std::vector<int> Messages;

protected:
    bool event(QEvent* event) override {
        if (event->type() == MessageEvent::EventType()) {
            // The cast is valid only because the event type was checked first. Returning true
            // marks the message as handled.
            Messages.push_back(static_cast<MessageEvent*>(event)->Message);
            return true;
        }
        return QWidget::event(event);
    }
};

// The window with every painted line recorded: its index (from its position) and its text.
class RecordingValuesWindow : public VarValsWindow {
public:
    using VarValsWindow::VarValsWindow;
    std::vector<int> PaintedLines;
    std::vector<QString> PaintedTexts;

protected:
    void PaintLine(QPainter& painter, int y, const QString& text) override {
        // y is relative to the visible area, so the scroll offset is added back. With lines of 16
        // pixels and an offset of 168, a line cut off at the top has y = -8 and gives 160 / 16 =
        // 10.
        PaintedLines.push_back((y + verticalScrollBar()->value()) / GetLineHeight());
        PaintedTexts.push_back(text);
        VarValsWindow::PaintLine(painter, y, text);
    }
};

// A model of count variables X1, X2, ... with values 1.5, 2.5, ... (or none yet).
std::unique_ptr<FormulaSystem> Lattice(int count, bool withValues) {
    auto model = std::make_unique<FormulaSystem>();
    model->VarCount = static_cast<int16_t>(count);
    // Takes index 0, so that variable Xi stands at index i in the names as well as in the values.
    model->VarNames.push_back("T");
    for (int i = 1; i <= count; ++i)
        model->VarNames.push_back("X" + std::to_string(i));
    // Without this step both arrays stay empty, and the window must then show the variables as
    // undefined.
    if (withValues) {
        model->Values.assign(count + 1, 0.0f);
        model->Undefined.assign(count + 1, 0);
        for (int i = 1; i <= count; ++i)
            model->Values[i] = static_cast<float>(i) + 0.5f;
    }
    return model;
}

// Main comes first because Area is created as its child. The windows made with new belong to their
// Qt parents and go when Main goes.
struct Host {
    MessageSink Main;
    QMdiArea* Area = new QMdiArea(&Main);
    RecordingValuesWindow* Window = nullptr;
    QMdiSubWindow* Frame = nullptr;

    Host(FormulaSystem* model, int clientHeight) {
        Main.resize(600, 800);
        Area->resize(600, 800);
        Window = new RecordingValuesWindow(&Main, model);
        Frame = Area->addSubWindow(Window);
        Main.show();
        Frame->show();
        QApplication::processEvents();
        // Frame height less viewport height is what the decoration takes, and it is added to the
        // height wanted: 200 - 170 = 30, so a client of 100 needs a frame of 130. The events
        // before this give the windows their real sizes.
        Frame->resize(300, clientHeight + Frame->height() - Window->viewport()->height());
        QApplication::processEvents();
    }

    // Paints the whole client area once and gives what was drawn.
    std::vector<QString> PaintAll() {
        // The record is emptied first so that it holds this one painting; repaint() draws before
        // it returns, where update() would only ask for it.
        Window->PaintedTexts.clear();
        Window->PaintedLines.clear();
        Window->viewport()->repaint();
        return Window->PaintedTexts;
    }
};

TEST(VarValsWindow, ListsTheStepEveryVariableAndTheRestrictionHeading) {
    auto model = Lattice(3, false);
    Host host(model.get(), 400);
    EXPECT_EQ(host.Window->windowTitle(), "Current variable values");
    const std::vector<QString> before = {"t=0", "X1=undefined", "X2=undefined", "X3=undefined",
                                         "Restrictions on variables:"};
    EXPECT_EQ(host.PaintAll(), before);

    model->Values = {0.0f, 1.5f, -12.25f, 0.0f};
    // The flag decides, not the number: X3 has the value 0 but shows as undefined. Defined values
    // take ten characters with six decimals.
    model->Undefined = {0, 0, 0, 1};
    model->StepCounter = 20;
    const std::vector<QString> after = {"t=20", "X1=  1.500000", "X2=-12.250000", "X3=undefined",
                                        "Restrictions on variables:"};
    EXPECT_EQ(host.PaintAll(), after);
}

TEST(VarValsWindow, SizesItselfToEveryLineAndLeavesRoomForBounds) {
    auto model = Lattice(3, false);
    Host host(model.get(), 400);
    const int line = host.Window->GetLineHeight();
    const int w = host.Window->fontMetrics().horizontalAdvance("0123456789");
    const QSize extra(8, 30);
    // One line for t and three for the variables. With the two for restrictions and three spare,
    // the first height is 4 + 2 + 3 = 9 lines plus the extra 30 pixels.
    EXPECT_EQ(host.Window->GetVarsHeight(), 4 * line);
    EXPECT_EQ(host.Window->GetRestrictionsHeight(), 2 * line);
    // No restriction records yet: three more lines.
    EXPECT_EQ(host.Window->InitialSize(extra, 10000), QSize(8 + 3 * w, 30 + 9 * line));
    // The second argument is the greatest height allowed, and it wins over the lines.
    EXPECT_EQ(host.Window->InitialSize(extra, 100).height(), 100);

    model->RestrictionCount = 1;
    // Records count from 1 like the variables, so one record needs two elements. The height is
    // then 4 + 2 + 1 = 7 lines, with none spare.
    model->Restrictions.resize(2);
    host.Window->SetModel(model.get());
    EXPECT_EQ(host.Window->InitialSize(extra, 10000).height(), 30 + 7 * line);
}

TEST(VarValsWindow, ScrollsByPixelsOverWhatDoesNotFit) {
    auto model = Lattice(30, true);
    Host host(model.get(), 100);
    const int line = host.Window->GetLineHeight();
    const int client = host.Window->viewport()->height();
    // One line for t, 30 variables and two for restrictions make 33; only what exceeds the client
    // height can be scrolled.
    EXPECT_EQ(host.Window->ScrollRange(), 33 * line - client);
    EXPECT_EQ(host.Window->verticalScrollBar()->singleStep(), line);
    EXPECT_EQ(host.Window->verticalScrollBar()->pageStep(), client);

    // Bounds with a step limit and two records: two lines more to scroll.
    model->StepLimitSet = true;
    model->StepLimit = 500;
    model->RestrictionCount = 2;
    // Each record adds a line, 33 + 2 = 35, while the step limit adds nothing to the range.
    model->Restrictions.resize(3);
    host.Window->SetModel(model.get());
    EXPECT_EQ(host.Window->ScrollRange(), 35 * line - client);

    // The keys scroll by a line and by a page.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(host.Window, &down);
    EXPECT_EQ(host.Window->verticalScrollBar()->value(), line);
    QCoreApplication::sendEvent(host.Window, &pageDown);
    EXPECT_EQ(host.Window->verticalScrollBar()->value(), line + client);

    host.Window->verticalScrollBar()->setValue(10 * line);
    const std::vector<QString> painted = host.PaintAll();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front(), "X10= 10.500000");
}

TEST(VarValsWindow, HasNothingToScrollWhenEveryLineFits) {
    auto model = Lattice(2, true);
    Host host(model.get(), 400);
    EXPECT_EQ(host.Window->ScrollRange(), 0);
}

TEST(VarValsWindow, UpdateRepaintsOnlyTheValueLines) {
    auto model = Lattice(3, true);
    // Puts a bound below the values, so the test can see that an update leaves the restriction
    // lines alone.
    model->StepLimitSet = true;
    model->StepLimit = 100;
    Host host(model.get(), 400);
    host.PaintAll();
    host.Window->PaintedLines.clear();
    // The painting is over when SendMessage returns, so the record can be read without running the
    // event loop.
    SendMessage(host.Window, UM_UPDATE);
    EXPECT_EQ(host.Window->PaintedLines, (std::vector<int>{0, 1, 2, 3}));

    // A minimised window has nothing to show, and an update must not paint a line.
    host.Frame->showMinimized();
    QApplication::processEvents();
    host.Window->PaintedLines.clear();
    SendMessage(host.Window, UM_UPDATE);
    EXPECT_TRUE(host.Window->PaintedLines.empty());
}

// A tick of a run of a big lattice must cost the lines in view, not the lines of the model.
TEST(VarValsWindow, UpdateOfAThousandVariablesPaintsOnlyTheVisibleLines) {
    auto model = Lattice(1000, true);
    Host host(model.get(), 200);
    const int line = host.Window->GetLineHeight();
    // Whole lines that fit, plus one that may be cut off at the top and one at the bottom.
    const int visible = host.Window->viewport()->height() / line + 2;
    host.Window->verticalScrollBar()->setValue(500 * line);
    host.Window->PaintedLines.clear();
    SendMessage(host.Window, UM_UPDATE);
    ASSERT_FALSE(host.Window->PaintedLines.empty());
    EXPECT_LE(static_cast<int>(host.Window->PaintedLines.size()), visible);
    EXPECT_EQ(host.Window->PaintedLines.front(), 500);
}

TEST(VarValsWindow, WithoutAModelShowsNoLines) {
    auto model = Lattice(40, true);
    Host host(model.get(), 100);
    // The window must let go of the model before it is destroyed; the painting and the update
    // below would otherwise read freed memory.
    host.Window->SetModel(nullptr);
    model.reset();
    EXPECT_TRUE(host.PaintAll().empty());
    EXPECT_EQ(host.Window->ScrollRange(), 0);
    SendMessage(host.Window, UM_UPDATE);
    EXPECT_TRUE(host.Window->PaintedTexts.empty());
}

TEST(VarValsWindow, TellsTheMainWindowWhenItCloses) {
    auto model = Lattice(1, true);
    Host host(model.get(), 100);
    // It is the MDI frame that is closed, not the window inside, and the main window must still
    // hear of it exactly once.
    EXPECT_TRUE(host.Frame->close());
    EXPECT_EQ(host.Main.Messages, (std::vector<int>{UM_VALUESCLOSED}));
}

} // namespace
} // namespace zorv
