#pragma once
// Threads made once with a program, that share out the work of each iteration with the calling
// thread. Each formula is computed by exactly one thread into its own entries, so the results
// do not depend on how the work is shared.

#include "model/native/NativeFrame.h"

#include <atomic>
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

    // Runs every unit once with the frame's inputs; frame.Failed is set when a formula failed.
    // Copies of a model share the program: while one call uses the threads, a call from
    // another thread does all its work itself.
    void Run(const std::vector<WorkUnit>& units, NativeFrame& frame) const;

private:
    void Work();
    // Takes units until none is left; the frame's Failed and NewlyUndefined gather theirs.
    void TakeUnits(NativeFrame& frame) const;

    mutable std::mutex CallLock;
    mutable std::atomic<uint32_t> Generation{0};
    mutable std::atomic<uint32_t> NextUnit{0};
    mutable std::atomic<int> Busy{0};
    mutable std::atomic<uint32_t> AnyFailed{0};
    mutable std::atomic<uint32_t> NewlyUndefined{0};
    mutable const std::vector<WorkUnit>* Units = nullptr;
    mutable NativeFrame Inputs;
    std::atomic<bool> Quit{false};
    std::vector<std::thread> Threads;
};

} // namespace zorv::native
