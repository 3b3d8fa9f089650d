#pragma once
// What every window object of the program adds to its widget: one handler for its window
// messages, chosen by number, and the may-close query asked before the window closes.
//
// A window object either derives from WindowWidget<QSomeWidget>, which routes the messages and
// the close query for it, or calls DispatchMessageEvent from its event() and AskBeforeClose
// from its closeEvent() itself.

#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWidget>

namespace zorv {

class WindowObject {
public:
    virtual ~WindowObject() = default;

    // Asked before the window closes, by a user close, "Close all" or the frame's closing.
    virtual bool CanClose() { return true; }
    // Handles message; false when the window does not act on it.
    virtual bool HandleMessage(int message, quintptr wParam, qintptr lParam, qintptr& result) {
        (void)message, (void)wParam, (void)lParam, (void)result;
        return false;
    }

protected:
    // For the widget's event(): true when event was a window message (handled or not).
    bool DispatchMessageEvent(QEvent* event) {
        if (event->type() != MessageEvent::EventType())
            return false;
        auto* message = static_cast<MessageEvent*>(event);
        HandleMessage(message->Message, message->WParam, message->LParam, message->Result);
        return true;
    }
    // For the widget's closeEvent(): refuses the close when CanClose() says no.
    void AskBeforeClose(QCloseEvent* event) {
        if (CanClose())
            event->accept();
        else
            event->ignore();
    }
};

// A widget that is a window object: class PlotWindow : public WindowWidget<QWidget> { ... }.
// Q_OBJECT may be used in the derived class as usual.
template <class Base> class WindowWidget : public Base, public WindowObject {
public:
    using Base::Base;

protected:
    bool event(QEvent* event) override { return DispatchMessageEvent(event) || Base::event(event); }
    void closeEvent(QCloseEvent* event) override { AskBeforeClose(event); }
};

// The window that keeps the list of its child window objects (the frame). Windows made with it
// as parent, or below it, enter that list so that its broadcasts and close queries reach them.
class ChildWindowHost {
public:
    virtual ~ChildWindowHost() = default;
    virtual void AddChildWindow(QWidget* child) = 0;
};

// Enters child into the list of the nearest ancestor that keeps one; false when none does.
inline bool JoinParentWindow(QWidget* child) {
    for (QWidget* parent = child->parentWidget(); parent != nullptr;
         parent = parent->parentWidget())
        if (auto* host = dynamic_cast<ChildWindowHost*>(parent)) {
            host->AddChildWindow(child);
            return true;
        }
    return false;
}

} // namespace zorv
