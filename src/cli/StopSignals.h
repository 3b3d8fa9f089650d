#pragma once
// SIGINT, SIGTERM and SIGHUP during a run: the first only asks the run to stop once the
// engine call in progress is over, as pressing "Break" does, so that every row computed so far
// is written out whole; a later one ends the program at once, by the signal's own action.

#include <signal.h>

#include <atomic>

namespace zorv {

class StopSignals {
public:
    // Catches the three signals from now on; the earlier actions come back at destruction.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal caught, or 0.
    static int Received();
    static bool StopRequested() { return Received() != 0; }
    // Set once StopRequested is true: for work that looks at it between engine calls.
    static const std::atomic<bool>* Flag();
};

// From the first line of main: the three signals are caught from then on, and let through
// where the tool that handed the command over (to draw its picture) blocked them, so that one that
// comes before the work watches for them is kept as a stop request rather than ending the tool by
// its default action. A later one within the same moment counts as one, a different one ends the
// tool at once, as during the work.
void CatchEarlySignals();
// The first signal caught since CatchEarlySignals and not yet taken, or 0; taken once.
int TakeEarlySignal();

// From a signal handler: the signal's default action back, and the signal raised again, which
// ends the program at once (async-signal-safe).
void EndBySignal(int signal);

// From a signal handler, for the first signal of a stop (async-signal-safe).
void RememberFirstSignal(int signal);
// From a signal handler, for a signal after the first: ends the program at once, unless it is
// the first signal again within a tenth of a second. Tools such as timeout send a signal to a
// program and to its process group at once, and the program gets it twice for one request.
void EndByLaterSignal(int signal);

// The signals that stop a run or a sweep, each blocked while the handler of any runs.
void CatchStopSignals(void (*handler)(int), struct sigaction* earlier = nullptr);

// 128 and the signal's number, as a shell reports a program that a signal ended: 130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP.
inline constexpr int ExitStatusOfSignal(int signal) {
    return 128 + signal;
}

} // namespace zorv
