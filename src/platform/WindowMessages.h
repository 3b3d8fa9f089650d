#pragma once
// Window messages: numbered messages delivered synchronously to a window object, the way
// the program's windows tell each other what happened.

#include <QEvent>
#include <QObject>

namespace zorv {

inline constexpr int WM_USER = 0x400;
inline constexpr int UM_UPDATE = WM_USER + 1;
inline constexpr int UM_CLEAR = WM_USER + 2;
inline constexpr int UM_CLOSE = WM_USER + 10;
inline constexpr int UM_RUNCLOSED = WM_USER + 98;
inline constexpr int UM_VALUESCLOSED = WM_USER + 99;

class MessageEvent : public QEvent {
public:
    MessageEvent(int message, quintptr wParam, qintptr lParam);
    static QEvent::Type EventType();

    int Message;
    quintptr WParam;
    qintptr LParam;
    qintptr Result = 0;
};

// Delivers the message to target at once and returns what its handler answered (0 when the
// target does not handle it).
qintptr SendMessage(QObject* target, int message, quintptr wParam = 0, qintptr lParam = 0);

} // namespace zorv
