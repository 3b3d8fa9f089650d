#include "platform/CentredPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace zorv {

QWidget* MainWindowOf(QWidget* owner) {
    for (QWidget* window = owner; window != nullptr; window = window->parentWidget())
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            return window;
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

} // namespace zorv
