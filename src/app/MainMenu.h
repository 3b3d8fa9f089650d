#pragma once
// The menu "MainMenu": its popups and items in order, with their command ids.

#include <QString>

#include <span>

class QMenuBar;

namespace zorv {

struct MenuItemEntry {
    const char* Text; // nullptr: a separator
    int Id;
};

struct MenuPopupEntry {
    const char* Text; // a leading backspace puts the popup at the right end of the menu bar
    std::span<const MenuItemEntry> Items;
};

std::span<const MenuPopupEntry> MainMenuTable();

// Fills the menu bar from the table; every item's action carries its command id as data.
void BuildMainMenu(QMenuBar& menuBar);

} // namespace zorv
