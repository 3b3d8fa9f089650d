#pragma once
// The list of child windows at the end of the "&Windows" popup: a separator, then one item a
// child in the order they were made, "&1 " and its title, ids from 3841, the active child
// checked (only its item is checkable, so the others show no box). At most nine children are
// listed; with more, "More &windows…" (id 3850) follows, which opens a list of them all; its
// letter is not that of "&Minimize all".

#include <QList>

#include <functional>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;

namespace zorv {

class WindowList {
public:
    static constexpr int MaxListedWindows = 9;
    static constexpr int MoreWindowsId = 3850;

    // chosen: the command of an item, by its id; popup may be nullptr (no list).
    WindowList(QMenu* popup, QMdiArea& client, std::function<void(int)> chosen);

    // Builds the items anew from the client's children.
    void Update();
    std::vector<QAction*> Items() const;
    // Activates the child of the item with that id, restored when it is minimised; false when
    // there is none.
    bool Activate(int id);

private:
    QMenu* Popup;
    QMdiArea& Client;
    std::function<void(int)> Chosen;
    std::vector<QAction*> Entries; // the separator first, then the items
};

} // namespace zorv
