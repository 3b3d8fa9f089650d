#pragma once
// The progress line of a long command, and the stop asked by Ctrl-C or SIGTERM.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace zorv {

// Set by SIGINT, SIGTERM or SIGHUP once WatchForInterrupts was called; a second of them ends
// the program at once.
extern std::atomic<bool> InterruptRequested;
void WatchForInterrupts();

// "done / total, rate, time left" on one line of err, rewritten in place, shown only while
// the work has run for more than a second, err is a terminal and it is wanted.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool wanted, std::string what, uint64_t total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Tells how far the work is; false when an interrupt asks it to stop.
    bool Update(uint64_t done);
    // Clears the line, if one was shown.
    void Finish();
    // For work whose size grows as it goes (rounds of starts).
    void SetTotal(uint64_t total) { Total = total; }

private:
    std::ostream& Err;
    bool Shown = false;
    bool Wanted;
    std::string What;
    uint64_t Total;
    std::chrono::steady_clock::time_point Start;
    std::chrono::steady_clock::time_point LastShown;
};

} // namespace zorv
