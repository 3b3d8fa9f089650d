// The menu "MainMenu": its popups and items, their ids and order, the help popup at the right
// end of the menu bar, the check marks, and the status-line hints of the commands.

#include "AppTestSupport.h"
#include "frame/StatusLine.h"
#include "platform/Cp1251.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// One menu entry as the tests compare it. Whole lists are compared at once, so a wrong text, a
// wrong id, a missing entry and a changed order all show up in the same check.
struct Item {
    std::string Text; // empty: a separator
    int Id;
    bool operator==(const Item&) const = default;
};

// Separators are reduced to an empty text and id 0, whatever the action itself holds, so expected
// lists can write them as {"", 0}.
std::vector<Item> ItemsOf(const QMenu& menu) {
    std::vector<Item> items;
    for (const QAction* action : menu.actions())
        items.push_back(action->isSeparator()
                            ? Item{"", 0}
                            : Item{action->text().toStdString(), action->data().toInt()});
    return items;
}

// The popups in menu-bar order.
std::vector<QMenu*> PopupsOf(QMenuBar& bar) {
    std::vector<QMenu*> popups;
    for (QAction* action : bar.actions())
        if (action->menu() != nullptr)
            popups.push_back(action->menu());
    return popups;
}

// What the popup shows in front of an item's text: its check mark, its box, or nothing.
QImage CheckColumnOf(QMenu& popup, QAction* item) {
    // grab() draws the popup into an image without it having to be on the screen. Only the first
    // 20 pixels of the row are kept, so that rows with different texts can still be compared for
    // their marks.
    const QRect row = popup.actionGeometry(item);
    return popup.grab().toImage().copy(QRect(row.left(), row.top(), 20, row.height()));
}

// Returns the first entry with the id, or null if the popup has none. Search only for ids other
// than 0, as an action without data also reads as 0.
QAction* ItemOf(QMenu& popup, int id) {
    for (QAction* action : popup.actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

// A key as the window system delivers it, through the shortcuts of the window.
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Goes to the native window behind the widget, so that window must already exist. An event
    // sent directly to the widget would miss the shortcuts and the Alt keys of the menu bar.
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

TEST(MainMenu, HasEveryPopupAndItemInOrderWithTheirIds) {
    AppFixture app;
    const std::vector<QMenu*> popups = PopupsOf(*app.Window->menuBar());
    // The checks below index the four popups, so the test stops here if the number differs.
    ASSERT_EQ(popups.size(), 4u);
    std::vector<std::string> titles;
    for (const QMenu* popup : popups)
        titles.push_back(popup->title().toStdString());
    // Titles and items are compared with their "&" marks, so moving an access key to another
    // letter fails the test too.
    EXPECT_EQ(titles, (std::vector<std::string>{"&Setup", "&Run", "&Windows", "&Help"}));
    // The part after a tab is the key shown at the right of the entry, and it belongs to the text
    // compared here.
    EXPECT_EQ(ItemsOf(*popups[0]), (std::vector<Item>{{"&1. Load formulas", 1012},
                                                      {"&2. Load Initial State", 1013},
                                                      {"&3. Load bounds", 1015},
                                                      {"&4. Setup graphic(s)", 1041},
                                                      {"Setup &colors for graphics", 1042},
                                                      {"Do&uble precision", 1090},
                                                      {"", 0},
                                                      {"&Model window", 1050},
                                                      {"Co&nstants window", 1051},
                                                      {"Or&bit diagram…", 1080},
                                                      {"C&ycles…", 1081},
                                                      {"Cob&web…", 1082},
                                                      {"Parameter p&lane…", 1083},
                                                      {"", 0},
                                                      {"&Open model...\tCtrl+O", 1052},
                                                      {"R&eload\tF5", 1053},
                                                      {"Recent mo&dels", 1054},
                                                      {"&Save session...", 1055},
                                                      {"O&pen session...", 1056},
                                                      {"", 0},
                                                      {"&Quit\tEsc,Alt+F4", 24340}}));
    // The ids do not follow the order on the screen. The list fixes both separately, so reordering
    // the entries must not renumber them.
    EXPECT_EQ(ItemsOf(*popups[1]), (std::vector<Item>{{"(Re)start &run", 1037},
                                                      {"&Continue from last break", 1035},
                                                      {"", 0},
                                                      {"&Pause or continue", 1073},
                                                      {"Run N &steps…", 1071},
                                                      {"&One call", 1072},
                                                      {"&Fast", 1070}}));
    // No child window is open yet, so the popup ends with the two commands for switching windows
    // and has no window list below them.
    EXPECT_EQ(ItemsOf(*popups[2]), (std::vector<Item>{{"&Tile", 24336},
                                                      {"&Cascade", 24337},
                                                      {"Arrange &icons", 24335},
                                                      {"&Minimize all", 1040},
                                                      {"Close &all", 24338},
                                                      {"", 0},
                                                      {"&Next window\tF7", 991},
                                                      {"&Previous window\tF8", 992}}));
    EXPECT_EQ(
        ItemsOf(*popups[3]),
        (std::vector<Item>{
            {"&Contents", 301}, {"&Using help", 302}, {"", 0}, {"&About...\tShift+F1", 1014}}));
}

// A help title placed directly after Windows would fail the first check, which asks for a gap of
// more than 100 pixels. The second allows up to 10 pixels between the title and the end of the
// bar.
TEST(MainMenu, PutsTheHelpPopupAtTheRightEnd) {
    AppFixture app;
    QMenuBar& bar = *app.Window->menuBar();
    const QRect windows = bar.actionGeometry(app.Window->PopupAt(2)->menuAction());
    const QRect help = bar.actionGeometry(app.Window->PopupAt(3)->menuAction());
    EXPECT_GT(help.left(), windows.right() + 100);
    EXPECT_GE(help.right(), bar.width() - 10);
}

TEST(MainMenu, TheHelpPopupStaysInTheBarWhileAChildIsMaximised) {
    AppFixture app;
    app.AddProbe();
    QMdiSubWindow* child = app.Window->MdiClient()->subWindowList().front();
    child->showMaximized();
    // Lets the menu bar finish the layout changes caused by maximising before its geometry is
    // read.
    QCoreApplication::processEvents();
    QMenuBar& bar = *app.Window->menuBar();
    QMenu* helpPopup = app.Window->PopupAt(3);
    // Among the titles the bar shows, and within the bar, left of the child's buttons.
    QStringList shown;
    // A title counts as shown only if it has an area and lies wholly inside the bar, so one that
    // was pushed out for lack of room would be missing from the list.
    for (QAction* action : bar.actions())
        if (action->menu() != nullptr && !bar.actionGeometry(action).isEmpty() &&
            bar.rect().contains(bar.actionGeometry(action)))
            shown << action->text();
    EXPECT_EQ(shown, (QStringList{"&Setup", "&Run", "&Windows", "&Help"}));
    // Qt can place the buttons of a maximised child in this corner of the menu bar. Where there
    // are none, or they are hidden, there is nothing to overlap, so the check applies only when
    // they are visible.
    if (QWidget* buttons = bar.cornerWidget(Qt::TopRightCorner); buttons && buttons->isVisible()) {
        EXPECT_LT(bar.actionGeometry(helpPopup->menuAction()).right(), buttons->x());
    }
    // Alt+H opens it, and the keyboard goes on to it from the popup before.
    PressKey(*app.Window, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(helpPopup->isVisible());
    // Closed again so that the keyboard check below starts without the help popup open.
    helpPopup->hide();
    // The Right key moves on from the title that is active, so Windows, the one before Help, is
    // made active first.
    bar.setActiveAction(app.Window->PopupAt(2)->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Window->PopupAt(2), &right);
    EXPECT_EQ(bar.activeAction(), helpPopup->menuAction());
    // Takes the bar out of keyboard navigation before the hint is checked.
    bar.setActiveAction(nullptr);
    // Its items keep their hints.
    app.Window->ShowMenuHint(ItemOf(*helpPopup, 1014));
    EXPECT_EQ(app.Window->StatusLine->ShownText(), "About the system");
}

// A box that appeared only after an item's first use would shift the look of the menu. Comparing
// pictures catches this, which the checked state alone would not, as it is false both times.
TEST(MainMenu, TheLoadItemsShowTheSameBoxesBeforeAndAfterTheirFirstUse) {
    AppFixture app;
    QMenu& setup = *app.Window->PopupAt(0);
    std::vector<QImage> before;
    for (int id : {1012, 1013, 1015})
        before.push_back(CheckColumnOf(setup, ItemOf(setup, id)));
    app.CommandWithFile(1012, std::nullopt); // cancelled: all three unchecked again
    // k walks through the saved pictures in step with the ids, so this list must keep the same
    // order as the one above.
    for (int k = 0; int id : {1012, 1013, 1015})
        EXPECT_EQ(CheckColumnOf(setup, ItemOf(setup, id)), before[k++]) << id;
    // The same box for the two inner ones (the first row has the menu's edge above it); an
    // item that is never checked shows none.
    EXPECT_EQ(before[1], before[2]);
    // Item 1041 is the counterexample: if it looked the same, the pictures would not show the box
    // at all and the comparisons above would prove nothing.
    EXPECT_NE(CheckColumnOf(setup, ItemOf(setup, 1041)), before[1]);
}

// Compares what is drawn, not just the state: the two inactive windows must look like an entry
// without any mark.
TEST(MainMenu, TheWindowListMarksOnlyTheActiveWindow) {
    AppFixture app;
    for (int i = 0; i < 3; ++i)
        app.AddProbe()->setWindowTitle(QString("w%1").arg(i));
    QMenu& windows = *app.Window->PopupAt(2);
    const std::vector<QAction*> items = app.Window->WindowListItems();
    ASSERT_EQ(items.size(), 3u);
    // Serves as the picture of an empty column, taken from an entry of the same popup.
    const QImage nothing = CheckColumnOf(windows, ItemOf(windows, 24337)); // "&Cascade"
    EXPECT_EQ(CheckColumnOf(windows, items[0]), nothing);
    EXPECT_EQ(CheckColumnOf(windows, items[1]), nothing);
    EXPECT_NE(CheckColumnOf(windows, items[2]), nothing); // the last made is active
    EXPECT_TRUE(items[2]->isChecked());
}

// Covers every popup in the bar, so a command added later is included without changing the test.
// Even "&Continue from last break" is enabled before anything has been run.
TEST(MainMenu, NothingIsCheckedOrGrayedAtStartUp) {
    AppFixture app;
    for (QMenu* popup : PopupsOf(*app.Window->menuBar()))
        for (const QAction* action : popup->actions()) {
            // Separators are not commands and carry no id to report, so they are left out.
            if (action->isSeparator())
                continue;
            const int id = action->data().toInt();
            EXPECT_FALSE(action->isChecked()) << id;
            EXPECT_TRUE(action->isEnabled()) << id;
        }
}

TEST(MainMenu, GivesTheHintsOfTheApplicationsCommands) {
    AppFixture app;
    // Three kinds of answer are covered: a text of its own, a single blank for 1000 and 1004, and
    // a fallback that names the code. 1042 gets the fallback although it is an item of the Setup
    // popup, so being in the menu does not by itself give a command a hint.
    const std::vector<std::pair<int, std::string>> hints = {
        {301, "Zorv system help context"},
        {302, "How to use Windows help"},
        {1012, "Load RHS vector from the file"},
        {1013, "Load X0 vector from the file"},
        {1014, "About the system"},
        {1015, "Load named constants vector from the file"},
        {1035, "Run from the point of the interrupt"},
        {1037, "Run from X0"},
        {1040, "Minimize all windows"},
        {1041, "Create new visualization window"},
        {1000, " "},
        {1004, " "},
        {1042, "New text for code = 1042"},
        {1005, "New text for code = 1005"},
    };
    // The id is added to the output because several entries share a hint, and the text alone would
    // not tell which one failed.
    for (const auto& [id, hint] : hints)
        EXPECT_EQ(app.Window->GetCommandHint(id, 80), hint) << id;
    // The frame's own table is asked first.
    EXPECT_EQ(app.Window->GetCommandHint(991, 80), Utf8ToCp1251("Следующее окно"));
}

TEST(MainMenu, GivesTheHintsOfTheWorkbenchsCommands) {
    AppFixture app;
    // 1060 and 1067 share one hint, while 1068 gets the fallback that names its code, so the ids
    // with that hint stop at 1067. A change to that range has to be made here as well.
    const std::vector<std::pair<int, std::string>> hints = {
        {1050, "Edit the formulas, apply and save them"},
        {1051, "Set constants and start values with sliders"},
        {1052, "Load formulas with the values and bounds of the same name"},
        {1053, "Read the model's files again, keeping the plots"},
        {1054, "Open one of the models opened last"},
        {1055, "Save the files, plots and settings in a session file"},
        {1056, "Open the files, plots and settings of a session file"},
        {1060, "Open this model with the values and bounds of the same name"},
        {1067, "Open this model with the values and bounds of the same name"},
        {1068, "New text for code = 1068"},
        {1080, "Compute the orbit diagram of a constant; a click picks its value"},
        {1081, "Find the fixed points and cycles; a click on one starts a run there"},
        {1082, "Show the cobweb of the run over the graph of its map"},
        {1083, "Compute a measure over two constants; a click picks both"},
        {1090, "Read the next model in double precision"},
    };
    for (const auto& [id, hint] : hints)
        EXPECT_EQ(app.Window->GetCommandHint(id, 80), hint) << id;
}

} // namespace
} // namespace zorv::test
