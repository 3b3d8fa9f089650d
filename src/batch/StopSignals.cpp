#include "batch/StopSignals.h"

#include <array>
#include <csignal>

#include <signal.h>

namespace zorv {

namespace {

constexpr std::array<int, 3> CaughtSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t FirstSignal = 0;
std::array<struct sigaction, CaughtSignals.size()> EarlierActions;

// Only async-signal-safe work: a flag for the first signal; for a second, the default action
// back and the signal raised again, which ends the program.
extern "C" void OnStopSignal(int signal) {
    if (FirstSignal == 0) {
        FirstSignal = signal;
        return;
    }
    EndBySignal(signal);
}

} // namespace

void EndBySignal(int signal) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// SA_RESTART: a write or read the signal interrupts goes on, so no file operation fails for it.
StopSignals::StopSignals() {
    FirstSignal = 0;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
        sigaction(CaughtSignals[i], &action, &EarlierActions[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
        sigaction(CaughtSignals[i], &EarlierActions[i], nullptr);
}

int StopSignals::Received() {
    return FirstSignal;
}

} // namespace zorv
