/*
 * Wraps a QTimer whose timeout runs the given handler; the id is only a label kept beside the
 * timer, and starting needs an event dispatcher.
 */
#include "platform/WindowTimer.h"

#include <QAbstractEventDispatcher>

namespace zorv {

WindowTimer::WindowTimer(std::function<void()> handler) {
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, std::move(handler));
}

bool WindowTimer::Start(int id, int intervalMs) {
    if (QAbstractEventDispatcher::instance() == nullptr)
        return false;
    TimerId = id;
    Timer.start(intervalMs);
    return Timer.isActive();
}

void WindowTimer::Stop() {
    Timer.stop();
}

} // namespace zorv
