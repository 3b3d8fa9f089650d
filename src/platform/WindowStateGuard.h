#pragma once
// Dialogs and message boxes offer no minimise or maximise box, but some window managers draw
// and obey them anyway, and take the owners down with a minimised dialog: with no taskbar
// nothing would bring the program back.

#include <QObject>

class QWidget;

namespace zorv {

// Undoes a minimised, maximised or full-screen state that the window's flags do not allow,
// bringing its minimised owners back first. True when something was undone.
bool UndoRefusedWindowState(QWidget& window);

// Does the same for the widget it filters, after every change of its window state.
class WindowStateGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zorv
