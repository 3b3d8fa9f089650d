#pragma once
// A window's timer: it runs with the id and interval the window gives it and calls the
// window's handler on every tick. Tests call the handler themselves instead of waiting.

#include <QObject>
#include <QTimer>

#include <functional>

namespace zorv {

class WindowTimer {
public:
    explicit WindowTimer(std::function<void()> handler);
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    // Starts (or restarts) the timer as a precise timer; false when it could not be started
    // (no event dispatcher), and then it does not run.
    [[nodiscard]] bool Start(int id, int intervalMs);
    void Stop();

    bool IsRunning() const { return Timer.isActive(); }
    // The id of the running timer, 0 when it does not run.
    int Id() const { return IsRunning() ? TimerId : 0; }
    int Interval() const { return Timer.interval(); }

private:
    QTimer Timer;
    int TimerId = 0;
};

} // namespace zorv
