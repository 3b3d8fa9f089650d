/*
 * Drives a frame window through menu commands, key presses and message broadcasts, then checks
 * which windows opened, closed, moved or were told something. Fixture tests share one pattern: a
 * shown frame, a recorder that collects message boxes instead of a user answering them, and
 * commands fired through the menu's own actions. Plain widgets serve as children where only
 * position or activation counts; Child is used where a refusal to close or the messages received
 * must be observed. Commands that run a modal dialog need their answer queued on a timer before
 * the command is triggered.
 */
#include "TestFrame.h"

#include "frame/WindowChoiceDialog.h"
#include "platform/HelpViewer.h"
#include "platform/RecordingDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The event goes straight to the target and is handled before sendEvent returns, so a test can
// check the result on the next line. It bypasses the window's shortcut handling.
void PressKey(QObject* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
}

// Members are built in order and destroyed in reverse, so the recorder exists before the frame and
// outlives it.
class FrameCommandTest : public testing::Test {
protected:
    FrameCommandTest() { frame.show(); }

    RecordingDialogs dialogs;
    TestFrame frame;
};

// Help mode lasts for one command. The first trigger of 1037 is swallowed and answered with a box,
// and the second one reaches the frame as an ordinary command.
TEST_F(FrameCommandTest, ShiftF1ThenAMenuCommandGivesHelpInsteadOfTheCommand) {
    PressKey(&frame, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(frame.HelpMode);
    EXPECT_TRUE(dialogs.Messages.empty()); // nothing shows that help mode is on

    frame.MenuAction(1037)->trigger();
    // ASSERT rather than EXPECT, because the next lines index the first message and must not run
    // on an empty list.
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "Help not available for this (1037) Menu Item");
    EXPECT_EQ(dialogs.Messages[0].Caption, std::nullopt);
    EXPECT_EQ(dialogs.Messages[0].Icon, BoxIcon::Information);
    EXPECT_EQ(dialogs.Messages[0].Buttons, BoxButtons::Ok);
    EXPECT_TRUE(frame.Commands.empty());
    EXPECT_FALSE(frame.HelpMode);

    frame.MenuAction(1037)->trigger();
    EXPECT_EQ(frame.Commands, std::vector<int>{1037});
    // The count is still one, so the second trigger added no help box.
    EXPECT_EQ(dialogs.Messages.size(), 1u);
}

TEST_F(FrameCommandTest, F1InAnOpenMenuAsksForHelpOnTheHighlightedItem) {
    QMenu* setup = frame.PopupAt(0);
    // popup() returns at once, unlike exec(), so the test can go on to highlight an item and press
    // the key while the menu is open.
    setup->popup(frame.mapToGlobal(QPoint(10, 10)));
    // F1 takes its subject from the highlighted item, so the highlight has to be set before the
    // key is sent.
    setup->setActiveAction(frame.MenuAction(1012));
    PressKey(setup, Qt::Key_F1);
    QCoreApplication::processEvents(); // the Enter key posted to the menu
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Help not available for this (1012) Menu Item"});
    EXPECT_TRUE(frame.Commands.empty()); // no file dialog: the command was not carried out
    EXPECT_FALSE(setup->isVisible());
    EXPECT_FALSE(frame.HelpMode);
}

TEST_F(FrameCommandTest, F1AndTheHelpCommandsOpenTheHelpPages) {
    // The viewer is made on the first request for help. Until then Help() is null, which is why it
    // is checked again after F1 before being used.
    EXPECT_EQ(frame.Help(), nullptr);
    PressKey(&frame, Qt::Key_F1);
    ASSERT_NE(frame.Help(), nullptr);
    EXPECT_TRUE(frame.Help()->isVisible());
    EXPECT_EQ(frame.Help()->CurrentPage(), HelpContentsPage);

    frame.MenuAction(302)->trigger();
    EXPECT_EQ(frame.Help()->CurrentPage(), UsingHelpPage);
    frame.MenuAction(301)->trigger();
    EXPECT_EQ(frame.Help()->CurrentPage(), HelpContentsPage);

    EXPECT_TRUE(frame.close()); // the frame's help goes with it
    // Help() is still used after the close, so the viewer has to be hidden with the frame and not
    // yet destroyed.
    EXPECT_FALSE(frame.Help()->isVisible());
}

TEST_F(FrameCommandTest, NextAndPreviousWindowCycleThroughTheChildren) {
    std::vector<QMdiSubWindow*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(frame.AddMdiChild(new QWidget));
    frame.MdiClient()->setActiveSubWindow(children[0]);
    // Each pair is a command and the index of the child active after it, continuing from the step
    // before. From child 0, next gives 1, then 2, then wraps to 0; previous wraps back to 2, then
    // gives 1.
    const std::vector<std::pair<int, int>> steps = {
        {CM_NEXTWINDOW, 1}, {CM_NEXTWINDOW, 2}, {CM_NEXTWINDOW, 0},
        {CM_PREVWINDOW, 2}, {CM_PREVWINDOW, 1},
    };
    for (const auto& [command, active] : steps) {
        frame.MenuAction(command)->trigger();
        EXPECT_EQ(frame.MdiClient()->activeSubWindow(), children[active]) << command;
    }
}

// A child window that counts how often it is asked to close, answers with a preset value, and
// keeps the messages it gets in order of arrival.
class Child : public WindowWidget<QWidget> {
public:
    explicit Child(bool mayClose = true) : MayClose(mayClose) {}
    bool CanClose() override {
        ++Asked;
        return MayClose;
    }
    bool HandleMessage(int message, quintptr, qintptr, qintptr&) override {
        Received.push_back(message);
        return true;
    }
    // Public and changeable, so one test can make the same child refuse first and agree later.
    bool MayClose;
    int Asked = 0;
    std::vector<int> Received;
};

// Closing all children is all or nothing: the question goes round before a window is closed, so
// one refusal keeps even those that agreed.
TEST_F(FrameCommandTest, CloseAllClosesNoneWhenOneRefuses) {
    auto* first = new Child;
    auto* refusing = new Child(false);
    auto* last = new Child;
    for (Child* child : {first, refusing, last})
        frame.AddMdiChild(child);

    frame.MenuAction(CM_CLOSECHILDREN)->trigger();
    EXPECT_EQ(frame.MdiClient()->subWindowList().size(), 3);
    // The first child was asked and agreed, yet is still among the three above, so agreeing does
    // not close it on the spot.
    EXPECT_EQ(first->Asked, 1);
    EXPECT_EQ(refusing->Asked, 1);

    refusing->MayClose = true;
    frame.MenuAction(CM_CLOSECHILDREN)->trigger();
    EXPECT_TRUE(frame.MdiClient()->subWindowList().isEmpty());
    // The window list in the menu must empty together with the MDI area, or it would offer
    // children that are gone.
    EXPECT_TRUE(frame.WindowListItems().empty());
}

TEST_F(FrameCommandTest, AMinimisedChildChosenFromTheWindowListIsRestored) {
    frame.show();
    QMdiSubWindow* first = frame.AddMdiChild(new Child);
    QMdiSubWindow* second = frame.AddMdiChild(new Child);
    first->showMinimized();
    // Activating the second child keeps the first from being active already, so the later check
    // proves that the menu item switched to it.
    frame.MdiClient()->setActiveSubWindow(second);
    const std::vector<QAction*> items = frame.WindowListItems();
    ASSERT_EQ(items.size(), 2u);
    items[0]->trigger();
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(frame.MdiClient()->activeSubWindow(), first);
    items[1]->trigger(); // a normal child only becomes the active one
    EXPECT_FALSE(second->isMinimized());
    EXPECT_FALSE(second->isMaximized());
    EXPECT_EQ(frame.MdiClient()->activeSubWindow(), second);
}

// With eleven children the menu has room for nine titles and a last entry that opens a dialog
// listing all eleven.
TEST_F(FrameCommandTest, PastNineChildrenMoreWindowsListsThemAllToChooseFrom) {
    std::vector<QMdiSubWindow*> children;
    for (int i = 1; i <= 11; ++i) {
        auto* child = new Child;
        child->setWindowTitle(QString("Plot %1").arg(i));
        children.push_back(frame.AddMdiChild(child));
    }
    // The child chosen later is minimised and lies beyond the ninth entry, so choosing it tests
    // both the dialog and the restoring.
    children[10]->showMinimized();
    frame.MdiClient()->setActiveSubWindow(children[0]);
    QMenu* windows = frame.PopupAt(2);
    // Stands in for the user opening the menu, without putting it on the screen.
    emit windows->aboutToShow();
    QStringList shown;
    for (QAction* action : windows->actions())
        if (action->data().toInt() >= 3841 && action->data().toInt() <= 3850)
            shown << action->text();
    EXPECT_EQ(shown,
              (QStringList{"&1 Plot 1", "&2 Plot 2", "&3 Plot 3", "&4 Plot 4", "&5 Plot 5",
                           "&6 Plot 6", "&7 Plot 7", "&8 Plot 8", "&9 Plot 9", "More &windows…"}));
    QAction* more = windows->actions().back();
    EXPECT_EQ(more->data().toInt(), 3850);
    frame.ShowMenuHint(more);
    EXPECT_EQ(frame.StatusLine->Text, WindowListHint());

    QStringList listed;
    // Queued before the trigger because the dialog is modal: trigger() does not return until it
    // ends, so the answer must come from a timer running in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<WindowChoiceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->ListBox(WindowChoiceDialog::IdWindows);
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        EXPECT_EQ(list->currentRow(), 0); // the active one
        // Rows count from zero, so row 10 is the eleventh child, "Plot 11".
        list->setCurrentRow(10);
        dialog->Command(IdOk);
    });
    more->trigger();
    // Also proves that the timer's code ran, since the list is filled only there.
    EXPECT_EQ(listed.size(), 11);
    EXPECT_EQ(listed.back(), "Plot 11");
    EXPECT_EQ(frame.MdiClient()->activeSubWindow(), children[10]);
    EXPECT_FALSE(children[10]->isMinimized());
}

// Qt's own cascade sized every window by its size hint and left plot windows bare title bars.
TEST_F(FrameCommandTest, CascadeGivesEveryWindowTheDefaultSizeOneCaptionApart) {
    frame.resize(900, 700);
    QMdiSubWindow* first = frame.AddMdiChild(new QWidget);
    QMdiSubWindow* second = frame.AddMdiChild(new QWidget);
    // Both windows start far too small, so the cascade has to resize them and not merely move
    // them.
    first->resize(120, 20);
    second->resize(120, 20);
    frame.HandleCommand(24337);
    const QSize area = frame.MdiClient()->viewport()->size();
    // Whole-number arithmetic: a viewport of 870 by 601 would give windows of 652 by 450.
    const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
    // The caption height comes from the style in use, so the expected offset holds whatever style
    // the tests run under.
    const int caption = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
    EXPECT_EQ(first->geometry(), QRect(QPoint(0, 0), size));
    EXPECT_EQ(second->geometry(), QRect(QPoint(caption, caption), size));
}

// Two children have used up cascade positions before all are closed. The next one must start at
// the corner again and not at the third position.
TEST_F(FrameCommandTest, ANewChildStartsTheCascadeAgainOnceNoneIsLeft) {
    frame.AddMdiChild(new QWidget);
    frame.AddMdiChild(new QWidget)->close();
    frame.MdiClient()->closeAllSubWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.AddMdiChild(new QWidget)->pos(), QPoint(0, 0));
}

TEST_F(FrameCommandTest, BroadcastsReachEveryChildWindowInTurn) {
    auto* plot = new Child;
    frame.AddMdiChild(plot);
    // Lives on the stack and is registered as a plain child window, not in the MDI area. It is
    // destroyed before the fixture's frame.
    Child dialog;
    frame.AddChildWindow(&dialog);
    frame.BroadcastToChildren(UM_UPDATE);
    EXPECT_EQ(plot->Received, std::vector<int>{UM_UPDATE});
    EXPECT_EQ(dialog.Received, std::vector<int>{UM_UPDATE});
    const std::vector<QWidget*> children = frame.ChildWindows();
    ASSERT_EQ(children.size(), 4u); // status line, speed bar, the plot, the dialog
    EXPECT_EQ(children[0], frame.StatusLine);
    EXPECT_EQ(children[1], frame.SpeedBar);

    frame.MenuAction(CM_CLOSECHILDREN)->trigger(); // a child gone is left out
    frame.BroadcastToChildren(UM_CLEAR);
    // The dialog is not an MDI child, so closing the MDI children leaves it registered and it gets
    // the second broadcast too.
    EXPECT_EQ(dialog.Received, (std::vector<int>{UM_UPDATE, UM_CLEAR}));
    EXPECT_EQ(frame.ChildWindows().size(), 3u);
}

TEST_F(FrameCommandTest, TheFrameClosesOnlyWhenEveryChildAgrees) {
    // The refusal comes from a window outside the MDI area, which shows that such windows are
    // asked as well when the frame closes.
    Child dialog(false);
    frame.AddChildWindow(&dialog);
    frame.MenuAction(CM_EXIT)->trigger();
    EXPECT_TRUE(frame.isVisible());
    dialog.MayClose = true;
    frame.MenuAction(CM_EXIT)->trigger();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(FrameCommandTest, LayoutKeepsTheBarsHeightsAndFillsTheRestWithTheClient) {
    for (const QSize size : {QSize(600, 400), QSize(320, 200)}) {
        frame.resize(size);
        const QWidget* client = frame.centralWidget();
        const int w = client->width(), h = client->height();
        const int status = frame.StatusLine->BarHeight;
        // The bars overhang the client area by a pixel so that their outer borders are cut off.
        // With w = 600, h = 380 and a bar height of 20, the status line is at (-1, 360), 602 wide
        // and 21 high, one pixel past the left, right and bottom edges.
        EXPECT_EQ(frame.StatusLine->geometry(), QRect(-1, h - status, w + 2, status + 1));
        EXPECT_EQ(frame.SpeedBar->geometry(), QRect(0, -1, w + 1, 26));
        // The speed bar starts at -1 and is 26 high, so it covers rows 0 to 24 and the MDI area
        // begins at 25. With h = 380 and a status line of 20, 335 rows remain.
        EXPECT_EQ(frame.MdiClient()->geometry(), QRect(0, 25, w, h - status - 25));
    }
}

// Builds its own frame, as the fixture's has a speed bar. With no button rows there is no bar
// object at all, and the MDI area takes the space from row 0.
TEST(FrameWithoutSpeedBarTest, TheClientStartsAtTheTop) {
    TestFrame frame(std::vector<SpeedButtonRow>{});
    frame.resize(400, 300);
    frame.show();
    EXPECT_EQ(frame.SpeedBar, nullptr);
    const QWidget* client = frame.centralWidget();
    EXPECT_EQ(frame.MdiClient()->geometry(),
              QRect(0, 0, client->width(), client->height() - frame.StatusLine->BarHeight));
    EXPECT_EQ(frame.StatusText(), Banner);
}

} // namespace
} // namespace zorv::test
