#pragma once
// Threads made once with a program, that share out the work of each iteration with the calling
// thread. Each formula is computed by exactly one thread into its own entries, so the results
// do not depend on how the work is shared.
//
// An iteration is a generation: the caller publishes its inputs and the generation, and every
// thread takes units until none is left. A unit is taken only together with the generation
// whose inputs its taker read, so a thread that wakes late (on a busy machine it may wait long
// for a processor) takes nothing of a later iteration with earlier inputs, and the caller waits
// for the units to be done, never for a thread that took none.

#include "model/native/NativeFrame.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv::native {

struct WorkUnit;

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // None when the system refuses a thread: the program then runs on the caller's alone.
    static std::unique_ptr<WorkerPool> Make(int workers);
    int ThreadCount() const { return static_cast<int>(Threads.size()) + 1; }

    // Runs every unit once with the frame's inputs; frame.Failed and frame.NewlyUndefined
    // gather the units'. Copies of a model share the program: while one call uses the
    // threads, a call from another thread does all its work itself.
    void Run(const std::vector<WorkUnit>& units, NativeFrame& frame) const;

private:
    // The inputs a unit reads: the frame up to its results, as 64-bit words.
    static constexpr std::size_t InputWords = FrameFailed / 8;

    void Work();
    // Takes units of `generation` until none is left or the generation has passed.
    void TakeUnits(uint32_t generation, const NativeFrame& inputs) const;
    void PublishInputs(const NativeFrame& frame) const;
    NativeFrame ReadInputs() const;

    mutable std::mutex CallLock;
    mutable uint32_t LastGeneration = 0; // the caller's, under CallLock
    // The generation (high half) and the next unit to take (low half).
    mutable std::atomic<uint64_t> Claim{0};
    mutable std::atomic<uint32_t> Generation{0};
    mutable std::atomic<uint32_t> Completed{0};
    mutable std::atomic<uint32_t> AnyFailed{0};
    mutable std::atomic<uint32_t> NewlyUndefined{0};
    mutable std::array<std::atomic<uint64_t>, InputWords> Inputs{};
    mutable std::atomic<const std::vector<WorkUnit>*> Units{nullptr};
    std::atomic<bool> Quit{false};
    std::vector<std::thread> Threads;
};

} // namespace zorv::native
