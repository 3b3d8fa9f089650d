/*
 * Carries a numbered message to an object inside a custom Qt event and brings the handler's answer
 * back in the same event.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>

namespace zorv {

MessageEvent::MessageEvent(int message, quintptr wParam, qintptr lParam)
    : QEvent(EventType()), Message(message), WParam(wParam), LParam(lParam) {}

QEvent::Type MessageEvent::EventType() {
    // Registered once, since each registerEventType call would reserve a different number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

qintptr SendMessage(QObject* target, int message, quintptr wParam, qintptr lParam) {
    if (target == nullptr)
        return 0;
    MessageEvent event(message, wParam, lParam);
    // sendEvent returns after the handling and takes no ownership, so the event can be a local.
    QCoreApplication::sendEvent(target, &event);
    return event.Result;
}

} // namespace zorv
