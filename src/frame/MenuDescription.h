#pragma once
// A menu bar as a table: the popups in order, each with its items. A window declares its menu
// as data and the frame builds it:
//
//     const MenuDescription MainMenu{"MainMenu",
//         {{"&Setup", {{"&1. Load formulas", 1012}, MenuSeparator, {"&Quit\tEsc,Alt+F4", 24340}}},
//          {"\b&Help", {{"&Contents", 301}}}},
//         /*WindowListPopup=*/1};
//
// A tab in an item's text sets the key name apart at the right of the item (no key is bound
// by it); a popup whose text begins with a backspace stands at the right end of the menu bar.

#include <QString>

#include <vector>

namespace zorv {

struct MenuItem {
    QString Text; // empty: a separator
    int Id = 0;
    bool Checkable = false; // an item the program checks and unchecks
};

inline const MenuItem MenuSeparator{};

struct MenuPopup {
    QString Text;
    std::vector<MenuItem> Items;
};

struct MenuDescription {
    QString Name;
    std::vector<MenuPopup> Popups;
    // The popup, counted from 0, to which the list of child windows is appended; -1 for none.
    int WindowListPopup = -1;
};

} // namespace zorv
