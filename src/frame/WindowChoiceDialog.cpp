/*
 * Offers the client area's child windows in a list and activates the chosen one. SetupWindow fills
 * the list and Ok reads the children again; both ask for creation order, so a row number serves as
 * the index of its child. A double click sends the OK command and so needs no handling of its own.
 */
#include "frame/WindowChoiceDialog.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace zorv {

namespace {

const DialogTemplate WindowChoiceTemplate{
    QStringLiteral("WindowChoiceDlg"),
    QStringLiteral("Select Window"),
    {30, 30, 160, 104},
    true,
    {
        {WindowChoiceDialog::IdWindows,
         ControlKind::ListBox,
         QString(),
         {6, 6, 148, 72},
         ControlStyle::Bordered | ControlStyle::VerticalScroll},
        {IdOk, ControlKind::DefaultPushButton, QStringLiteral("OK"), {30, 84, 40, 14}},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Cancel"), {90, 84, 40, 14}},
    },
};

} // namespace

WindowChoiceDialog::WindowChoiceDialog(QWidget* parent, QMdiArea& client)
    : TemplateDialog(WindowChoiceTemplate, parent), Client(client) {}

// The active child is chosen at first.
void WindowChoiceDialog::SetupWindow() {
    QListWidget* list = ListBox(IdWindows);
    const QList<QMdiSubWindow*> children = Client.subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children)
        list->addItem(child->windowTitle());
    // With no active child indexOf gives -1, which max turns into row 0.
    list->setCurrentRow(std::max<int>(0, children.indexOf(Client.activeSubWindow())));
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { Command(IdOk); });
}

void WindowChoiceDialog::Ok() {
    const QList<QMdiSubWindow*> children = Client.subWindowList(QMdiArea::CreationOrder);
    const int row = ListBox(IdWindows)->currentRow();
    // An empty list has current row -1; no child is touched then, and the base class's Ok still
    // runs.
    if (row >= 0 && row < children.size()) {
        QMdiSubWindow* child = children[row];
        if (child->isMinimized())
            child->showNormal();
        Client.setActiveSubWindow(child);
    }
    TemplateDialog::Ok();
}

} // namespace zorv
