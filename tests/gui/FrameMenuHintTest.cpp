/*
 * Checks the status line hints that follow the menu highlight, and the menu itself. Highlighting
 * an item shows its hint, a popup's title shows a blank, and a separator or a closed menu brings
 * the banner back. Most tests open real popups so that the frame learns of the highlight through
 * the menu's own signals, while some call ShowMenuHint directly. Hints are held as Windows-1251
 * bytes and compared as Unicode text except where the bytes themselves are the subject.
 */
#include "TestFrame.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

class FrameMenuHintTest : public testing::Test {
protected:
    FrameMenuHintTest() { frame.show(); }

    // Opens the popup and highlights the item with that id, as the mouse or the keys do.
    void Highlight(int position, int id) {
        // Positions count from 0 at the left of the menu bar, and the id must belong to an item of
        // that popup.
        QMenu* popup = frame.PopupAt(position);
        popup->popup(frame.mapToGlobal(QPoint(10, 10)));
        popup->setActiveAction(frame.MenuAction(id));
    }

    TestFrame frame;
};

TEST_F(FrameMenuHintTest, ItemsShowTheFramesHintFirstThenTheWindowsOwn) {
    struct Case {
        int Popup;
        int Id;
        QString Hint;
    };
    // The numbered items of the test frame come first in the search; commands it has no text for
    // fall back to the window's own hints.
    const Case cases[] = {
        {0, 1042, "New text for code = 1042"},
        {0, 1012, "Load RHS vector from the file"},
        {2, CM_NEXTWINDOW, "Следующее окно"},
        {2, CM_PREVWINDOW, "Предыдующее окно"},
        {2, CM_CLOSECHILDREN, "Закрыть все окна"},
        {2, CM_TILECHILDREN, "Разместить окна без перекрытий"},
        {0, CM_EXIT, "Закончить работу с программой"},
        {3, 301, "Zorv system help context"},
        {0, 1100, QString(79, 'x')}, // cut to 79 characters
    };
    for (const Case& c : cases) {
        Highlight(c.Popup, c.Id);
        EXPECT_EQ(frame.StatusText(), c.Hint) << c.Id;
        // The popup is closed before the next case, so each hint replaces the banner and not the
        // hint of the case before.
        frame.PopupAt(c.Popup)->hide();
        EXPECT_EQ(frame.StatusText(), Banner) << "closing the menu brings the banner back";
    }
}

TEST_F(FrameMenuHintTest, HintsAreStoredInWindows1251) {
    frame.ShowMenuHint(frame.MenuAction(CM_CASCADECHILDREN));
    EXPECT_EQ(frame.StatusLine->Text, Utf8ToCp1251("Сложить окна в стопочку"));
    EXPECT_EQ(frame.GetCommandHint(SC_TASKLIST, HintSize),
              Utf8ToCp1251("Переключиться на другую задачу"));
    // The size counts one place more than the text may fill, so 5 leaves four characters. The cut
    // is made in Windows-1251, where each of these letters is one byte; in UTF-8 it would keep
    // only two.
    EXPECT_EQ(frame.GetCommandHint(CM_ARRANGEICONS, 5), Utf8ToCp1251("Расс"));
}

TEST_F(FrameMenuHintTest, PopupTitlesShowABlankAndSeparatorsTheBanner) {
    for (int position = 0; position < 4; ++position) {
        QMenu* popup = frame.PopupAt(position);
        popup->popup(frame.mapToGlobal(QPoint(10, 10))); // its title is highlighted
        EXPECT_EQ(frame.StatusText(), " ") << position;
        popup->hide();
    }

    // A real item is highlighted first, so the status line holds its hint and the banner below has
    // to be a change.
    Highlight(0, 1012);
    QMenu* setup = frame.PopupAt(0);
    QAction* separator = setup->actions().at(3);
    // The place of the separator is fixed by the menu's description. If the items are rearranged,
    // the test stops here and does not go on to hover over an ordinary item.
    ASSERT_TRUE(separator->isSeparator());
    const QPoint onSeparator = setup->actionGeometry(separator).center();
    QMouseEvent move(QEvent::MouseMove, onSeparator, setup->mapToGlobal(onSeparator), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The separator is reached by a mouse move over its centre, sent straight to the popup, so the
    // real pointer plays no part.
    QCoreApplication::sendEvent(setup, &move);
    EXPECT_EQ(frame.StatusText(), Banner);
    setup->hide();
}

TEST_F(FrameMenuHintTest, WindowListItemsShowTheirOwnHint) {
    auto* first = new QWidget;
    first->setWindowTitle("Plot 1");
    frame.AddMdiChild(first);
    // This child has no title; it still gets an item in the list.
    frame.AddMdiChild(new QWidget);
    QMenu* windows = frame.PopupAt(2);
    windows->popup(frame.mapToGlobal(QPoint(10, 10)));
    const std::vector<QAction*> items = frame.WindowListItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), "&1 Plot 1");
    // The items take consecutive ids from 3841 on, in the order in which the children were added.
    EXPECT_EQ(items[0]->data().toInt(), 3841);
    EXPECT_EQ(items[1]->data().toInt(), 3842);
    windows->setActiveAction(items[1]);
    EXPECT_EQ(frame.StatusText(), "Активизировать данное окно");
    windows->hide();

    items[0]->trigger();
    EXPECT_EQ(frame.MdiClient()->activeSubWindow()->widget(), first);
}

TEST_F(FrameMenuHintTest, AMaximisedChildsSystemMenuComesFirst) {
    QMdiSubWindow* child = frame.AddMdiChild(new QWidget);
    frame.MdiClient()->setActiveSubWindow(child);
    child->showMaximized();
    QMenu* system = child->systemMenu();
    ASSERT_NE(system, nullptr);
    // The system menu's own title is treated like that of any other popup and gives a blank.
    frame.ShowMenuHint(system->menuAction());
    EXPECT_EQ(frame.StatusText(), " ");
    // The item is found by its English text, with the mnemonic mark removed from a copy, and only
    // the beginning is compared because more may follow. If none matches, the blank from before
    // stays and the check below fails.
    for (QAction* action : system->actions())
        if (action->text().remove('&').startsWith("Move"))
            frame.ShowMenuHint(action);
    EXPECT_EQ(frame.StatusText(), "Передвинуть окно");
    // The menu bar's popups move one place on: "&Setup" is now popup 1, still a blank.
    frame.ShowMenuHint(frame.PopupAt(0)->menuAction());
    EXPECT_EQ(frame.StatusText(), " ");
}

TEST_F(FrameMenuHintTest, CheckMarksChangeOnlyWhenTheProgramSetsThem) {
    EXPECT_FALSE(frame.IsMenuItemChecked(1012));
    frame.CheckMenuItem(1012, true);
    EXPECT_TRUE(frame.IsMenuItemChecked(1012));
    // Triggering an item sends its command but must not toggle the mark. It is tried with the mark
    // set and again with it cleared, since toggling would show differently in each state.
    frame.MenuAction(1012)->trigger();
    EXPECT_TRUE(frame.IsMenuItemChecked(1012));
    EXPECT_EQ(frame.Commands, std::vector<int>{1012});
    frame.CheckMenuItem(1012, false);
    frame.MenuAction(1012)->trigger();
    EXPECT_FALSE(frame.IsMenuItemChecked(1012));
}

TEST_F(FrameMenuHintTest, TheMenuIsBuiltFromItsDescription) {
    EXPECT_EQ(frame.PopupAt(0)->title(), "&Setup");
    EXPECT_EQ(frame.PopupAt(3)->title(), "&Help"); // at the right end of the menu bar
    // A position past the last popup gives null, so 0 to 3 are the valid ones here.
    EXPECT_EQ(frame.PopupAt(4), nullptr);
    EXPECT_EQ(frame.MenuAction(CM_EXIT)->text(), "&Quit\tEsc,Alt+F4");
    // The keys after the tab are only text for the user to read; the action carries no shortcut of
    // its own.
    EXPECT_EQ(frame.MenuAction(CM_EXIT)->shortcut(), QKeySequence()); // no key is bound
    // Separators are counted as actions too, such as the one at index 3.
    EXPECT_EQ(frame.PopupAt(0)->actions().size(), 5);
}

} // namespace
} // namespace zorv::test
