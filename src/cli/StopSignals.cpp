#include "cli/StopSignals.h"

#include <array>
#include <csignal>

#include <signal.h>
#include <time.h>

namespace zorv {

namespace {

constexpr std::array<int, 3> CaughtSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t FirstSignal = 0;
// Set with FirstSignal; lock-free, so that the handler may set it.
std::atomic<bool> FirstSignalFlag = false;
static_assert(std::atomic<bool>::is_always_lock_free);
// The first signal caught before the work watched for signals, from the first line of main.
volatile std::sig_atomic_t EarlySignal = 0;
std::array<struct sigaction, CaughtSignals.size()> EarlierActions;

// Written by the handlers only, which never run at the same time.
int RememberedSignal = 0;
struct timespec RememberedAt = {};

constexpr long EchoNanoseconds = 100'000'000;

// Only async-signal-safe work: a flag for the first signal; for a later one, the default
// action back and the signal raised again, which ends the program.
extern "C" void OnStopSignal(int signal) {
    if (FirstSignal == 0) {
        FirstSignal = signal;
        FirstSignalFlag.store(true, std::memory_order_relaxed);
        RememberFirstSignal(signal);
        return;
    }
    EndByLaterSignal(signal);
}

extern "C" void OnEarlySignal(int signal) {
    if (EarlySignal == 0) {
        EarlySignal = signal;
        RememberFirstSignal(signal);
        return;
    }
    EndByLaterSignal(signal);
}

} // namespace

void CatchEarlySignals() {
    EarlySignal = 0;
    CatchStopSignals(OnEarlySignal);
    // A tool that handed the command over blocked them while this one's libraries loaded: one
    // that came meanwhile is delivered now, to the handler.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : CaughtSignals)
        sigaddset(&stops, signal);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

int TakeEarlySignal() {
    const int signal = EarlySignal;
    EarlySignal = 0;
    return signal;
}

void RememberFirstSignal(int signal) {
    clock_gettime(CLOCK_MONOTONIC, &RememberedAt);
    RememberedSignal = signal;
}

void EndByLaterSignal(int signal) {
    if (signal == RememberedSignal) {
        struct timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed = (now.tv_sec - RememberedAt.tv_sec) * 1'000'000'000LL +
                                  (now.tv_nsec - RememberedAt.tv_nsec);
        if (elapsed < EchoNanoseconds)
            return;
    }
    EndBySignal(signal);
}

void CatchStopSignals(void (*handler)(int), struct sigaction* earlier) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int signal : CaughtSignals)
        sigaddset(&action.sa_mask, signal);
    // SA_RESTART: a write or read the signal interrupts goes on, so no file operation fails
    // for it and no row is cut by it.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
        sigaction(CaughtSignals[i], &action, earlier != nullptr ? &earlier[i] : nullptr);
}

void EndBySignal(int signal) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

StopSignals::StopSignals() {
    FirstSignal = 0;
    FirstSignalFlag.store(false, std::memory_order_relaxed);
    // A signal caught before is the run's stop request; taken once the run's handler is in
    // place, so that none falls between the two.
    CatchStopSignals(OnStopSignal, EarlierActions.data());
    if (const int early = TakeEarlySignal(); early != 0 && FirstSignal == 0) {
        FirstSignal = early;
        FirstSignalFlag.store(true, std::memory_order_relaxed);
    }
    if (FirstSignal == 0)
        RememberedSignal = 0;
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
        sigaction(CaughtSignals[i], &EarlierActions[i], nullptr);
}

int StopSignals::Received() {
    return FirstSignal;
}

const std::atomic<bool>* StopSignals::Flag() {
    return &FirstSignalFlag;
}

} // namespace zorv
