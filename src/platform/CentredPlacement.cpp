/*
 * Finds the main window and places other windows relative to it or to the screen, working in
 * screen coordinates. The centring functions and KeepOnScreen both rely on MainWindowOf, the first
 * for a target, the second for frame margins to borrow. KeptWithin is arithmetic on rectangles
 * alone; KeepOnScreen measures its inputs and applies its result, size before place.
 */
#include "platform/CentredPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace zorv {

QWidget* MainWindowOf(QWidget* owner) {
    for (QWidget* window = owner; window != nullptr; window = window->parentWidget())
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            return window;
    // Unlike a parent found above, a main window found here must be visible.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible())
            return window;
    return nullptr;
}

void CentreOver(QWidget& window, const QWidget& over) {
    const QRect target = over.frameGeometry();
    QRect place(QPoint(0, 0), window.frameGeometry().size());
    place.moveCenter(target.center());
    // The frame's size around the client area stays: the client area moves with it.
    window.move(place.topLeft());
}

void CentreOverMainWindow(QWidget& window, QWidget* owner) {
    if (QWidget* main = MainWindowOf(owner); main != nullptr && main != &window)
        CentreOver(window, *main);
}

// The size is cut first, then right and bottom are corrected before left and top, so the top-left
// corner wins if the room is empty. With area 1920 by 1080 at (0, 0) and margins 4, 30, 4, 4, the
// room spans x 4 to 1915; a client 300 wide at x 1800 moves to 1616.
QRect KeptWithin(const QRect& client, const QMargins& frame, const QRect& area) {
    const QRect room = area.marginsRemoved(frame);
    QRect kept(client.topLeft(), client.size().boundedTo(room.size()));
    if (kept.right() > room.right())
        kept.moveRight(room.right());
    if (kept.bottom() > room.bottom())
        kept.moveBottom(room.bottom());
    if (kept.left() < room.left())
        kept.moveLeft(room.left());
    if (kept.top() < room.top())
        kept.moveTop(room.top());
    return kept;
}

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QMargins frame(4, 30, 4, 4);
    const QWidget* main = MainWindowOf(&window);
    const QWidget* framed = window.isVisible() ? &window : main;
    if (framed != nullptr && framed->isVisible() && framed->frameGeometry() != framed->geometry()) {
        const QRect outer = framed->frameGeometry();
        const QRect inner = framed->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect kept = KeptWithin(window.geometry(), frame, screen->availableGeometry());
    if (kept.size() != window.size())
        window.resize(kept.size());
    // A window never placed is left to the window manager, which puts what fits on the screen.
    const bool placed = window.isVisible() || window.testAttribute(Qt::WA_Moved);
    // QWidget::move places the frame's corner, while kept holds the client's, hence the
    // subtraction.
    if (placed && kept.topLeft() != window.geometry().topLeft())
        window.move(kept.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace zorv
