#include "explore/Progress.h"

#include "cli/StopSignals.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace zorv {

std::atomic<bool> InterruptRequested{false};

namespace {

// Only async-signal-safe work: the flag for the first signal; for a later one, the default
// action back and the signal raised again, which ends the program at once.
extern "C" void RequestInterrupt(int signal) {
    if (!InterruptRequested.exchange(true)) {
        RememberFirstSignal(signal);
        return;
    }
    EndByLaterSignal(signal);
}

std::string Duration(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    if (whole < 60)
        return std::to_string(whole) + " s";
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

} // namespace

void WatchForInterrupts() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    CatchStopSignals(RequestInterrupt);
    // A signal before, from the first line of main on, is the stop request of the work.
    if (TakeEarlySignal() != 0)
        InterruptRequested.store(true);
}

ProgressLine::ProgressLine(std::ostream& err, bool wanted, std::string what, uint64_t total)
    : Err(err), Wanted(wanted && isatty(STDERR_FILENO) != 0), What(std::move(what)), Total(total),
      Start(std::chrono::steady_clock::now()), LastShown(Start) {}

ProgressLine::~ProgressLine() {
    Finish();
}

bool ProgressLine::Update(uint64_t done) {
    if (InterruptRequested.load())
        return false;
    if (!Wanted)
        return true;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - Start).count();
    if (elapsed < 1.0 || (Shown && now - LastShown < std::chrono::milliseconds(200)))
        return true;
    LastShown = now;
    const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
    std::string line = What + ": " + std::to_string(done) + " / " + std::to_string(Total);
    char figures[64];
    std::snprintf(figures, sizeof figures, ", %.0f/s", rate);
    line += figures;
    if (rate > 0.0 && done < Total)
        line += ", " + Duration(static_cast<double>(Total - done) / rate) + " left";
    Err << '\r' << line << "\033[K" << std::flush;
    Shown = true;
    return true;
}

void ProgressLine::Finish() {
    if (Shown)
        Err << "\r\033[K" << std::flush;
    Shown = false;
}

} // namespace zorv
