#include "frame/WindowList.h"

#include "frame/FrameHints.h"
#include "frame/FrameMenu.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace zorv {

WindowList::WindowList(QMenu* popup, QMdiArea& client, std::function<void(int)> chosen)
    : Popup(popup), Client(client), Chosen(std::move(chosen)) {}

void WindowList::Update() {
    if (Popup == nullptr)
        return;
    // An item may be the one whose command is being carried out: it goes once that is done.
    for (QAction* entry : Entries) {
        Popup->removeAction(entry);
        entry->deleteLater();
    }
    Entries.clear();
    const QList<QMdiSubWindow*> children = Client.subWindowList(QMdiArea::CreationOrder);
    if (children.isEmpty())
        return;
    Entries.push_back(Popup->addSeparator());
    const int listed = std::min(static_cast<int>(children.size()), MaxListedWindows);
    for (int i = 0; i < listed; ++i) {
        QMdiSubWindow* child = children[i];
        QAction* item =
            Popup->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(child->windowTitle()));
        const int id = FirstWindowListId + i;
        item->setData(id);
        // Only the active child's item has a mark; the others show no box at all.
        const bool active = child == Client.activeSubWindow();
        item->setCheckable(active);
        item->setChecked(active);
        QObject::connect(item, &QAction::triggered, item, [this, item, id](bool checked) {
            KeepCheckMark(item, checked);
            Chosen(id);
        });
        Entries.push_back(item);
    }
    if (children.size() > MaxListedWindows) {
        QAction* more = Popup->addAction(QStringLiteral("More &windows…"));
        more->setData(MoreWindowsId);
        QObject::connect(more, &QAction::triggered, more, [this] { Chosen(MoreWindowsId); });
        Entries.push_back(more);
    }
}

std::vector<QAction*> WindowList::Items() const {
    std::vector<QAction*> items;
    for (QAction* entry : Entries)
        if (!entry->isSeparator())
            items.push_back(entry);
    return items;
}

bool WindowList::Activate(int id) {
    const QList<QMdiSubWindow*> children = Client.subWindowList(QMdiArea::CreationOrder);
    // Id 3843 gives index 2, the third child; the range is checked against the children present
    // now, not those listed.
    const int index = id - FirstWindowListId;
    if (index < 0 || index >= children.size())
        return false;
    QMdiSubWindow* child = children[index];
    // A window chosen from the list comes back from an icon, as it does under Windows.
    if (child->isMinimized())
        child->showNormal();
    Client.setActiveSubWindow(child);
    return true;
}

} // namespace zorv
