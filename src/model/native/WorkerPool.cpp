#include "model/native/WorkerPool.h"

#include "model/native/NativeStepProgram.h"

#include <system_error>

namespace zorv::native {

namespace {

// Between the iterations of one call the threads wait by spinning; between calls they sleep.
constexpr int SpinRounds = 20000;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

template <typename T> void WaitWhileEqual(const std::atomic<T>& value, T old) {
    for (int round = 0; round < SpinRounds; ++round) {
        if (value.load(std::memory_order_acquire) != old)
            return;
        Pause();
    }
    while (value.load(std::memory_order_acquire) == old)
        value.wait(old, std::memory_order_acquire);
}

void RunUnit(const WorkUnit& unit, NativeFrame& frame) {
    if (unit.Scalar)
        unit.Scalar(&frame);
    else
        unit.Lanes(&frame, unit.Begin, unit.End);
}

} // namespace

std::unique_ptr<WorkerPool> WorkerPool::Make(int workers) {
    auto pool = std::make_unique<WorkerPool>();
    pool->Threads.reserve(static_cast<std::size_t>(workers));
    try {
        for (int i = 0; i < workers; ++i)
            pool->Threads.emplace_back([raw = pool.get()] { raw->Work(); });
    } catch (const std::system_error&) {
        // The threads made so far are stopped and joined.
        return nullptr;
    }
    return pool;
}

WorkerPool::~WorkerPool() {
    Quit.store(true, std::memory_order_release);
    Generation.fetch_add(1, std::memory_order_acq_rel);
    Generation.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

void WorkerPool::TakeUnits(NativeFrame& frame) const {
    const std::vector<WorkUnit>& units = *Units;
    for (uint32_t unit = NextUnit.fetch_add(1, std::memory_order_relaxed); unit < units.size();
         unit = NextUnit.fetch_add(1, std::memory_order_relaxed))
        RunUnit(units[unit], frame);
}

void WorkerPool::Work() {
    uint32_t seen = 0;
    for (;;) {
        WaitWhileEqual(Generation, seen);
        seen = Generation.load(std::memory_order_acquire);
        if (Quit.load(std::memory_order_acquire))
            return;
        NativeFrame frame = Inputs;
        frame.Failed = 0;
        frame.NewlyUndefined = 0;
        TakeUnits(frame);
        if (frame.Failed != 0)
            AnyFailed.store(1, std::memory_order_relaxed);
        NewlyUndefined.fetch_add(frame.NewlyUndefined, std::memory_order_relaxed);
        if (Busy.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Busy.notify_one();
    }
}

void WorkerPool::Run(const std::vector<WorkUnit>& units, NativeFrame& frame) const {
    std::unique_lock<std::mutex> lock(CallLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        for (const WorkUnit& unit : units)
            RunUnit(unit, frame);
        return;
    }
    Units = &units;
    Inputs = frame;
    NextUnit.store(0, std::memory_order_relaxed);
    AnyFailed.store(0, std::memory_order_relaxed);
    NewlyUndefined.store(0, std::memory_order_relaxed);
    Busy.store(static_cast<int>(Threads.size()), std::memory_order_relaxed);
    Generation.fetch_add(1, std::memory_order_acq_rel);
    Generation.notify_all();
    TakeUnits(frame);
    for (int busy = Busy.load(std::memory_order_acquire); busy != 0;
         busy = Busy.load(std::memory_order_acquire))
        WaitWhileEqual(Busy, busy);
    if (AnyFailed.load(std::memory_order_relaxed))
        frame.Failed = 1;
    frame.NewlyUndefined += NewlyUndefined.load(std::memory_order_relaxed);
}

} // namespace zorv::native
