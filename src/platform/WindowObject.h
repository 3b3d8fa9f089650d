#pragma once
// What every window object of the program adds to its widget: one handler for its window
// messages, chosen by number, and the may-close query asked before the window closes.

#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QEvent>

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

} // namespace zorv
