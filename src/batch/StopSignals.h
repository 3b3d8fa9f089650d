#pragma once
// SIGINT, SIGTERM and SIGHUP during a run: the first only asks the run to stop once the
// engine call in progress is over, as pressing "Break" does, so that every row computed so far
// is written out whole; a second ends the program at once, by the signal's own action.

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
};

// From a signal handler: the signal's default action back, and the signal raised again, which
// ends the program at once (async-signal-safe).
void EndBySignal(int signal);

// 128 and the signal's number, as a shell reports a program that a signal ended: 130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP.
inline constexpr int ExitStatusOfSignal(int signal) {
    return 128 + signal;
}

} // namespace zorv
