#include "model/native/WorkerPool.h"

#include "model/native/NativeStepProgram.h"

#include <cstring>
#include <new>
#include <system_error>

namespace zorv::native {

namespace {

static_assert(FrameFailed % 8 == 0, "the inputs are whole words");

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

constexpr uint64_t ClaimOf(uint32_t generation, uint32_t unit) {
    return static_cast<uint64_t>(generation) << 32 | unit;
}

} // namespace

std::unique_ptr<WorkerPool> WorkerPool::Make(int workers) {
    auto pool = std::make_unique<WorkerPool>();
    try {
        pool->Threads.reserve(static_cast<std::size_t>(workers));
        for (int i = 0; i < workers; ++i)
            pool->Threads.emplace_back([raw = pool.get()] { raw->Work(); });
    } catch (const std::system_error&) {
        // The threads made so far are stopped and joined.
        return nullptr;
    } catch (const std::bad_alloc&) {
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

void WorkerPool::PublishInputs(const NativeFrame& frame) const {
    uint64_t words[InputWords];
    std::memcpy(words, &frame, sizeof words);
    for (std::size_t i = 0; i < InputWords; ++i)
        Inputs[i].store(words[i], std::memory_order_relaxed);
}

NativeFrame WorkerPool::ReadInputs() const {
    uint64_t words[InputWords];
    for (std::size_t i = 0; i < InputWords; ++i)
        words[i] = Inputs[i].load(std::memory_order_relaxed);
    NativeFrame frame{};
    // The frame is trivially copyable; only its leading inputs are replaced.
    std::memcpy(static_cast<void*>(&frame), words, sizeof words);
    return frame;
}

void WorkerPool::TakeUnits(uint32_t generation, const NativeFrame& inputs) const {
    const std::vector<WorkUnit>& units = *Units.load(std::memory_order_relaxed);
    const auto count = static_cast<uint32_t>(units.size());
    uint64_t claim = Claim.load(std::memory_order_acquire);
    for (;;) {
        const auto unit = static_cast<uint32_t>(claim);
        if (claim >> 32 != generation || unit >= count)
            return;
        if (!Claim.compare_exchange_weak(claim, ClaimOf(generation, unit + 1),
                                         std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        NativeFrame frame = inputs;
        frame.Failed = 0;
        frame.NewlyUndefined = 0;
        // A stopped call's units are taken and left undone: the call is abandoned.
        if (!frame.Stopped())
            RunUnit(units[unit], frame);
        if (frame.Failed != 0)
            AnyFailed.store(1, std::memory_order_relaxed);
        if (frame.NewlyUndefined != 0)
            NewlyUndefined.fetch_add(frame.NewlyUndefined, std::memory_order_relaxed);
        if (Completed.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
            Completed.notify_all();
        claim = Claim.load(std::memory_order_acquire);
    }
}

void WorkerPool::Work() {
    uint32_t seen = 0;
    for (;;) {
        WaitWhileEqual(Generation, seen);
        // Read before Quit: the generation the pool's end makes carries Quit with it, so a
        // thread that has seen it also sees Quit and does not wait for another.
        const uint32_t generation = Generation.load(std::memory_order_acquire);
        if (Quit.load(std::memory_order_acquire))
            return;
        seen = generation;
        // The inputs read after the claim showed this generation are its own, or a later one's;
        // a later one's take no unit of this generation, whose claim has then moved on.
        if (Claim.load(std::memory_order_acquire) >> 32 != generation)
            continue;
        TakeUnits(generation, ReadInputs());
    }
}

void WorkerPool::Run(const std::vector<WorkUnit>& units, NativeFrame& frame) const {
    std::unique_lock<std::mutex> lock(CallLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        for (const WorkUnit& unit : units) {
            if (frame.Stopped())
                return;
            RunUnit(unit, frame);
        }
        return;
    }
    const uint32_t generation = ++LastGeneration;
    Units.store(&units, std::memory_order_relaxed);
    PublishInputs(frame);
    Completed.store(0, std::memory_order_relaxed);
    AnyFailed.store(0, std::memory_order_relaxed);
    NewlyUndefined.store(0, std::memory_order_relaxed);
    Claim.store(ClaimOf(generation, 0), std::memory_order_release);
    Generation.store(generation, std::memory_order_release);
    Generation.notify_all();
    TakeUnits(generation, frame);
    const auto count = static_cast<uint32_t>(units.size());
    for (uint32_t done = Completed.load(std::memory_order_acquire); done != count;
         done = Completed.load(std::memory_order_acquire))
        WaitWhileEqual(Completed, done);
    if (AnyFailed.load(std::memory_order_relaxed) != 0)
        frame.Failed = 1;
    frame.NewlyUndefined += NewlyUndefined.load(std::memory_order_relaxed);
}

} // namespace zorv::native
