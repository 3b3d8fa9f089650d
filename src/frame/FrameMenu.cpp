/*
 * Turns what a popup highlights into one signal. Report remembers the last action, and the pointer
 * events compare with it, so that a separator or the way back to the title is signalled once and
 * not on every event. KeepCheckMark stands apart and undoes the flip of a triggered item.
 */
#include "frame/FrameMenu.h"

#include <QKeyEvent>

namespace zorv {

FrameMenu::FrameMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    connect(this, &QMenu::hovered, this, &FrameMenu::Report);
    connect(this, &QMenu::aboutToShow, this, [this] { Report(menuAction()); });
}

void FrameMenu::Report(QAction* action) {
    Reported = action;
    emit Highlighted(action);
}

// QMenu makes a separator under the pointer its active action without telling anyone.
bool FrameMenu::NothingHighlighted() const {
    const QAction* active = activeAction();
    return active == nullptr || active->isSeparator();
}

void FrameMenu::mouseMoveEvent(QMouseEvent* event) {
    // QMenu goes first, since it updates the active action that the test below reads.
    QMenu::mouseMoveEvent(event);
    if (NothingHighlighted() && Reported != nullptr)
        Report(nullptr);
}

void FrameMenu::leaveEvent(QEvent* event) {
    QMenu::leaveEvent(event);
    if (NothingHighlighted() && Reported != menuAction())
        Report(menuAction());
}

void FrameMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit HelpKeyPressed();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

void KeepCheckMark(QAction* action, bool checkedByTrigger) {
    // A trigger state of true means the mark was off before, so it is set to false; setChecked
    // does not emit triggered, so no command repeats.
    if (action->isCheckable())
        action->setChecked(!checkedByTrigger);
}

} // namespace zorv
