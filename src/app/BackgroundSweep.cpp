/*
 * Runs a sweep on a thread of its own. Start joins the previous thread before it resets the shared
 * state, which the new thread then writes.
 */
#include "app/BackgroundSweep.h"

#include <algorithm>

namespace zorv {

unsigned BackgroundSweep::EveryCore() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void BackgroundSweep::Start(unsigned threads, Work work) {
    Cancel();
    Stop = false;
    Ended = false;
    Done = 0;
    Outcome = {};
    Thread = std::thread([this, threads, work = std::move(work)] {
        SweepControl control;
        control.Threads = threads == 0 ? EveryCore() : threads;
        control.Stop = &Stop;
        const SweepOutcome outcome = work(control, [this](const SweepChunk& chunk) {
            Done.store(chunk.End, std::memory_order_release);
            return true;
        });
        // Outcome is not atomic: it must be complete before the release store of Ended lets
        // readers look at it.
        Outcome = outcome;
        Ended.store(true, std::memory_order_release);
    });
}

void BackgroundSweep::Cancel() {
    Stop = true;
    Wait();
}

void BackgroundSweep::Wait() {
    if (Thread.joinable())
        Thread.join();
}

} // namespace zorv
