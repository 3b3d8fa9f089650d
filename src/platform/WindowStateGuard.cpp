/*
 * Takes back window states that a window's flags do not offer. The event filter reacts to each
 * state change of a widget and hands it to the function, which clears the refused bits and then
 * lets the event pass on as usual.
 */
#include "platform/WindowStateGuard.h"

#include <QEvent>
#include <QWidget>

namespace zorv {

bool UndoRefusedWindowState(QWidget& window) {
    Qt::WindowStates refused = Qt::WindowFullScreen;
    if (!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint))
        refused |= Qt::WindowMinimized;
    if (!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        refused |= Qt::WindowMaximized;
    if (!(window.windowState() & refused))
        return false;
    // Climbs one top-level window per round: clearing only the minimised bit leaves an owner's
    // maximised state alone.
    for (QWidget* owner = window.parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
        QWidget* top = owner->window();
        if (top->isMinimized())
            top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
        owner = top;
    }
    window.setWindowState(window.windowState() & ~refused);
    return true;
}

bool WindowStateGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
        UndoRefusedWindowState(*static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace zorv
