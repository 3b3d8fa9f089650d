#pragma once
// A fixed pool of worker threads that works through a sweep of items in chunks, and hands
// the finished chunks back to the calling thread in the order of their items: whatever the
// number of threads, the caller sees the same results in the same order.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv {

class WorkQueue {
public:
    // Items [First, End) of one chunk.
    struct Chunk {
        std::size_t First = 0;
        std::size_t End = 0;
    };

    struct Job {
        std::size_t Count = 0;     // items 0..Count-1
        std::size_t ChunkSize = 1; // items a worker takes at a time (0 counts as 1)
        // Works through the items of a chunk on worker thread `worker` (0..ThreadCount()-1).
        // Chunks of one worker never run at the same time, so per-worker state needs no lock.
        std::function<void(Chunk chunk, unsigned worker)> Work;
        // On the calling thread, for every finished chunk in the order of the items, as soon
        // as it and every chunk before it are done. False stops the sweep.
        std::function<bool(Chunk chunk)> Deliver;
        // On the calling thread, at least every tenth of a second while the sweep runs;
        // false stops it. May be empty.
        std::function<bool()> KeepGoing;
    };

    // threads workers (at least 1), started now and kept until the queue is destroyed; fewer
    // where the system refuses a thread, and none (the calling thread works) where it refuses
    // the first or has no memory to spare for threads at all.
    explicit WorkQueue(unsigned threads);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // The workers, the calling thread counted as one where no thread could be started.
    unsigned ThreadCount() const { return std::max(static_cast<unsigned>(Threads.size()), 1u); }

    // Runs the job and returns once every chunk was delivered, or once it was stopped and the
    // chunks in work have finished (those are not delivered). Gives the number of items
    // delivered: always a whole number of chunks from the start of the sweep. An exception
    // that a chunk's work throws on a worker (std::bad_alloc) stops the sweep and is thrown
    // again here, on the calling thread, once the chunks in work have finished.
    std::size_t Run(const Job& job);

    // Runs task(worker) once on every worker thread, each with its own number, and returns
    // when all have finished. Work space made here comes from the worker's own allocations,
    // away from the other workers' (which keeps threads from sharing cache lines). An
    // exception of a task is thrown again here, as Run does, once every task has ended.
    void OnEveryWorker(const std::function<void(unsigned worker)>& task);

    // The number of threads a machine's every core gives: at least 1.
    static unsigned EveryCore();

private:
    void WorkerLoop(unsigned worker);
    std::size_t RunHere(const Job& job);
    bool TakeChunk(Chunk& chunk, std::size_t& index);

    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable WorkReady; // a job started, or the queue closes
    std::condition_variable ChunkDone; // a chunk finished, or a worker left the job
    std::atomic<unsigned> Started = 0; // workers up

    // The job in progress, guarded by Lock.
    const Job* Current = nullptr;
    unsigned long Generation = 0;
    std::size_t NextChunk = 0;
    std::size_t ChunkCount = 0;
    std::vector<unsigned char> Finished;
    unsigned Busy = 0; // workers still inside the current job
    bool Stopping = false;
    std::exception_ptr Failure; // the first exception a chunk's work threw on a worker
    bool Closing = false;
};

} // namespace zorv
