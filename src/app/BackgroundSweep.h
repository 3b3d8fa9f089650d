#pragma once
// A sweep of the analysis layer on a thread of its own, so that the simulator's window stays
// responsive while the sweep's workers run: the sweep delivers its chunks in order on that
// thread, and the window looks at how many points are done (on a timer of its own) and reads
// their results, which no worker touches again once delivered.

#include "analysis/Sweeps.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace zorv {

class BackgroundSweep {
public:
    // The work: a sweep's Run with the control and delivery given.
    using Work = std::function<SweepOutcome(const SweepControl&, const DeliverChunk&)>;

    BackgroundSweep() = default;
    BackgroundSweep(const BackgroundSweep&) = delete;
    BackgroundSweep& operator=(const BackgroundSweep&) = delete;
    ~BackgroundSweep() { Cancel(); }

    // Starts the work on threads workers (0: every core); a sweep in work is cancelled first.
    void Start(unsigned threads, Work work);
    // Stops the work and waits for its thread: the runs in work end within a moment.
    void Cancel();
    // Waits until the work has ended by itself.
    void Wait();

    // The points delivered so far, from the first: their results may be read.
    std::size_t Delivered() const { return Done.load(std::memory_order_acquire); }
    // The work has ended (done, cancelled or out of memory).
    bool Finished() const { return Ended.load(std::memory_order_acquire); }
    bool Cancelled() const { return Stop.load(); }
    bool OutOfMemory() const { return Finished() && Outcome.OutOfMemory; }
    bool Running() const { return Thread.joinable() && !Finished(); }

    static unsigned EveryCore();

private:
    std::thread Thread;
    std::atomic<bool> Stop = false;
    std::atomic<bool> Ended = true;
    std::atomic<std::size_t> Done = 0;
    SweepOutcome Outcome; // written by the work's thread before Ended
};

} // namespace zorv
