// The menu "MainMenu": its popups and items, their ids and order, the help popup at the right
// end of the menu bar, the check marks, and the status-line hints of the commands.

#include "AppTestSupport.h"
#include "platform/Cp1251.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The defaulted comparison lets a whole popup be checked as one vector, so a wrong text, id or
// position fails alike.
struct Item {
    std::string Text; // empty: a separator
    int Id;
    bool operator==(const Item&) const = default;
};

// The command id travels in the data of the action. Separators are reduced to an empty text and id
// 0, which keeps their position in the comparison.
std::vector<Item> ItemsOf(const QMenu& menu) {
    std::vector<Item> items;
    for (const QAction* action : menu.actions())
        items.push_back(action->isSeparator()
                            ? Item{"", 0}
                            : Item{action->text().toStdString(), action->data().toInt()});
    return items;
}

// The popups in menu-bar order: those of the bar, then the one in its right corner.
std::vector<QMenu*> PopupsOf(QMenuBar& bar) {
    std::vector<QMenu*> popups;
    for (QAction* action : bar.actions())
        popups.push_back(action->menu());
    // The corner widget is a menu bar of its own, so its popups are missing from the actions of
    // the main bar. Appending them puts "&Help" last, at index 3.
    if (auto* corner = qobject_cast<QMenuBar*>(bar.cornerWidget(Qt::TopRightCorner)))
        for (QAction* action : corner->actions())
            popups.push_back(action->menu());
    return popups;
}

TEST(MainMenu, HasEveryPopupAndItemInOrderWithTheirIds) {
    AppFixture app;
    // The fixture must outlive these pointers, since the popups belong to its window.
    const std::vector<QMenu*> popups = PopupsOf(*app.Window->menuBar());
    ASSERT_EQ(popups.size(), 4u);
    std::vector<std::string> titles;
    for (const QMenu* popup : popups)
        titles.push_back(popup->title().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&Setup", "&Run", "&Windows", "&Help"}));
    // Texts are compared with their ampersands and with the part after the tab, which Qt shows as
    // the key column. That part is a label; the binding of the keys is a separate matter.
    EXPECT_EQ(ItemsOf(*popups[0]), (std::vector<Item>{{"&1. Load formulas", 1012},
                                                      {"&2. Load Initial State", 1013},
                                                      {"&3. Load bounds", 1015},
                                                      {"&4. Setup graphic(s)", 1041},
                                                      {"Setup &colors for graphics", 1042},
                                                      {"", 0},
                                                      {"&Quit\tEsc,Alt+F4", 24340}}));
    EXPECT_EQ(ItemsOf(*popups[1]),
              (std::vector<Item>{{"(Re)start &run", 1037}, {"&Continue from last break", 1035}}));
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

TEST(MainMenu, PutsTheHelpPopupAtTheRightEnd) {
    AppFixture app;
    QMenuBar& bar = *app.Window->menuBar();
    QWidget* corner = bar.cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(corner, nullptr);
    // Action 2 is "&Windows", the last popup in the left group, so its right edge is where the
    // help popup would begin if it simply followed.
    const QRect windows = bar.actionGeometry(bar.actions().at(2));
    // A gap of more than 100 pixels tells a right-aligned popup from one that is merely next in
    // line; the following check allows up to 10 pixels of margin at the window's edge.
    EXPECT_GT(corner->geometry().left(), windows.right() + 100);
    EXPECT_GE(corner->geometry().right(), bar.width() - 10);
}

TEST(MainMenu, NothingIsCheckedOrGrayedAtStartUp) {
    AppFixture app;
    for (QMenu* popup : PopupsOf(*app.Window->menuBar()))
        for (const QAction* action : popup->actions()) {
            // Separators carry no command, so neither a check mark nor an enabled state means
            // anything for them.
            if (action->isSeparator())
                continue;
            const int id = action->data().toInt();
            EXPECT_FALSE(action->isChecked()) << id;
            EXPECT_TRUE(action->isEnabled()) << id;
        }
}

TEST(MainMenu, GivesTheHintsOfTheApplicationsCommands) {
    AppFixture app;
    // Covers three kinds of answer: a text of its own, a single blank for 1000 and 1004, and a
    // text built from the number for 1042 and 1005. The blank is a real hint and differs from an
    // empty string.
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
    for (const auto& [id, hint] : hints)
        EXPECT_EQ(app.Window->GetCommandHint(id, 80), hint) << id;
    // The frame's own table is asked first.
    EXPECT_EQ(app.Window->GetCommandHint(991, 80), Utf8ToCp1251("Следующее окно"));
}

} // namespace
} // namespace zorv::test
