#include "app/MainMenu.h"

#include "app/CommandIds.h"

#include <QMenu>
#include <QMenuBar>

namespace zorv {

namespace {

constexpr MenuItemEntry SetupItems[] = {
    {"&1. Load formulas", CmLoadFormulas},
    {"&2. Load Initial State", CmLoadInitialValues},
    {"&3. Load bounds", CmLoadBounds},
    {"&4. Setup graphic(s)", CmNewPlotWindow},
    {"Setup &colors for graphics", CmColors},
    {nullptr, 0},
    {"&Quit\tEsc,Alt+F4", CmExit},
};

constexpr MenuItemEntry RunItems[] = {
    {"(Re)start &run", CmRestart},
    {"&Continue from last break", CmContinue},
};

constexpr MenuItemEntry WindowItems[] = {
    {"&Tile", CmTile},
    {"&Cascade", CmCascade},
    {"Arrange &icons", CmArrangeIcons},
    {"&Minimize all", CmMinimizeAll},
    {"Close &all", CmCloseChildren},
    {nullptr, 0},
    {"&Next window\tF7", CmNextWindow},
    {"&Previous window\tF8", CmPreviousWindow},
};

constexpr MenuItemEntry HelpItems[] = {
    {"&Contents", CmHelpContents},
    {"&Using help", CmHelpUsing},
    {nullptr, 0},
    {"&About...\tShift+F1", CmAbout},
};

constexpr MenuPopupEntry Popups[] = {
    {"&Setup", SetupItems},
    {"&Run", RunItems},
    {"&Windows", WindowItems},
    {"\b&Help", HelpItems},
};

} // namespace

std::span<const MenuPopupEntry> MainMenuTable() {
    return Popups;
}

} // namespace zorv

namespace zorv {

namespace {

constexpr QChar RightAlignMark = u'\b';

QMenu* BuildPopup(const MenuPopupEntry& popup, const QString& title, QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    for (const MenuItemEntry& item : popup.Items) {
        if (item.Text == nullptr) {
            menu->addSeparator();
            continue;
        }
        // The text after the tab names a key at the right of the item; no key is bound by it.
        QAction* action = menu->addAction(QString::fromLatin1(item.Text));
        action->setData(item.Id);
    }
    return menu;
}

} // namespace

void BuildMainMenu(QMenuBar& menuBar) {
    for (const MenuPopupEntry& popup : MainMenuTable()) {
        QString title = QString::fromLatin1(popup.Text);
        if (!title.startsWith(RightAlignMark)) {
            menuBar.addMenu(BuildPopup(popup, title, &menuBar));
            continue;
        }
        // The menu bar's right corner holds the popups that belong at its right end.
        title.remove(0, 1);
        auto* corner = new QMenuBar(&menuBar);
        corner->addMenu(BuildPopup(popup, title, &menuBar));
        menuBar.setCornerWidget(corner, Qt::TopRightCorner);
    }
}

} // namespace zorv
