// The main window on its frame: help mode, the speed bar issuing the menu's commands, the
// window commands and the keys named in the menu.

#include "AppTestSupport.h"
#include "frame/SpeedBar.h"
#include "frame/SpeedButton.h"
#include "frame/StatusLine.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QShortcut>

#include <map>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

// Shift+F1 arms help mode for one command. The first 1037 is answered with a box and starts no
// run; the second, with the mode used up, starts it.
TEST(MainFrame, HelpModeAnswersTheNextMenuCommandInsteadOfCarryingItOut) {
    AppFixture app;
    app.LoadPredPrey();
    // Throws away the entries made by loading, so that the log below holds just what the command
    // produced.
    app.Dialogs.TakeLog();
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    QCoreApplication::sendEvent(app.Window.get(), &shiftF1);
    app.Command(1037);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              Log{"box: Help not available for this (1037) Menu Item | <none> | information"});
    EXPECT_FALSE(app.Window->RunDialog);
    app.Command(1037);
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
    EXPECT_TRUE(app.Window->RunDialog);
}

TEST(MainFrame, TheSpeedBarHasItsThirteenButtonsInOrder) {
    AppFixture app;
    ASSERT_NE(app.Window->SpeedBar, nullptr);
    const zorv::SpeedBar& bar = *app.Window->SpeedBar;
    ASSERT_EQ(bar.ButtonCount, 13);
    // Pairs of command id and left edge. Neighbours are 21 apart and a new group begins after 26:
    // 49 + 21 = 70, then 70 + 26 = 96.
    const std::vector<std::pair<int, int>> expected = {
        {301, 2},    {1012, 28}, {1013, 49}, {1015, 70},  {1041, 96},   {1042, 117}, {1037, 138},
        {1035, 159}, {992, 185}, {991, 206}, {1040, 227}, {24338, 248}, {24340, 274}};
    // Left edges counted from the bar's inside, where the first button stands at 2.
    const int origin = bar.Buttons[0]->x() - 2;
    // Positions are taken relative to the first button, so a border around the bar does not shift
    // the expected numbers.
    std::vector<std::pair<int, int>> buttons;
    for (int i = 0; i < bar.ButtonCount; ++i)
        buttons.emplace_back(bar.Buttons[i]->Id(), bar.Buttons[i]->x() - origin);
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(bar.BarHeight, 26);
}

// A button is carried out by the same handler as the menu item, help mode or not.
TEST(MainFrame, ASpeedButtonRunsTheMenusCommand) {
    AppFixture app;
    app.LoadPredPrey();
    app.Dialogs.TakeLog();
    // Set directly instead of through Shift+F1. Were the button subject to help mode, the log
    // would hold a help box and no run would open.
    app.Window->HelpMode = true;
    app.Window->SpeedBar->Button(1037)->click();
    app.Flush();
    EXPECT_TRUE(app.Dialogs.TakeLog().empty());
    ASSERT_TRUE(app.Window->RunDialog);
    EXPECT_EQ(app.Window->RunDialog->ProgressText(), "step 10");
}

TEST(MainFrame, MinimizeAllMinimisesEveryChild) {
    AppFixture app;
    app.LoadPredPrey();
    // Gives the frame a second child beside the values window, so the loop has more than one
    // window to check.
    app.AddProbe();
    app.Command(1040);
    for (QMdiSubWindow* child : app.Window->MdiClient()->subWindowList())
        EXPECT_TRUE(child->isMinimized());
}

TEST(MainFrame, CloseAllClosesTheValuesWindowAndThePlots) {
    AppFixture app;
    app.LoadPredPrey();
    app.AddProbe();
    app.Command(24338);
    EXPECT_TRUE(app.Window->MdiClient()->subWindowList().isEmpty());
    // The values window is a child like the plots, so closing all of them also empties the main
    // window's pointer to it.
    EXPECT_FALSE(app.Window->ValuesWindow);
}

TEST(MainFrame, NextAndPreviousWindowCycleTheChildren) {
    AppFixture app;
    app.LoadPredPrey();
    app.AddProbe();
    QMdiArea* client = app.Window->MdiClient();
    // Creation order stays fixed while the active window changes, so the indexes keep their
    // meaning through both commands.
    const QList<QMdiSubWindow*> children = client->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 2);
    client->setActiveSubWindow(children[0]);
    app.Command(991);
    EXPECT_EQ(client->activeSubWindow(), children[1]);
    app.Command(992);
    EXPECT_EQ(client->activeSubWindow(), children[0]);
}

// The keys the menu names for them; Esc, named for "&Quit", is not bound.
TEST(MainFrame, F7AndF8AreBoundAndEscIsNot) {
    AppFixture app;
    app.LoadPredPrey();
    app.AddProbe();
    QMdiArea* client = app.Window->MdiClient();
    const QList<QMdiSubWindow*> children = client->subWindowList(QMdiArea::CreationOrder);
    client->setActiveSubWindow(children[0]);
    // Keyed by the first key of the sequence, so that a shortcut can be looked up without relying
    // on the order in which findChildren returns them.
    std::map<int, QShortcut*> shortcuts;
    for (QShortcut* shortcut : app.Window->findChildren<QShortcut*>())
        shortcuts[shortcut->key()[0].key()] = shortcut;
    ASSERT_EQ(shortcuts.size(), 2u);
    // Emitting the signal runs the connected handler without a real key press, which would need
    // the window to have the keyboard focus.
    emit shortcuts.at(Qt::Key_F7)->activated();
    EXPECT_EQ(client->activeSubWindow(), children[1]);
    emit shortcuts.at(Qt::Key_F8)->activated();
    EXPECT_EQ(client->activeSubWindow(), children[0]);
    // The menu text mentions Esc, but pressing it must not end the program, so no shortcut may
    // exist for it.
    EXPECT_EQ(shortcuts.count(Qt::Key_Escape), 0u);
}

TEST(MainFrame, TheBannerEndsWithTheVersion) {
    AppFixture app;
    EXPECT_EQ(app.Window->StatusLine->DefaultText, "Zorv MS Windows version 0.01");
}

TEST(MainFrame, QuitClosesTheMainWindow) {
    AppFixture app;
    app.Command(24340);
    EXPECT_FALSE(app.Window->isVisible());
}

} // namespace
} // namespace zorv::test
