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
#include <type_traits>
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
        // At most this many chunks are taken from the first not yet delivered on (0: no
        // bound), so that a caller can keep the results of that many chunks in one ring and
        // reuse a delivered chunk's place: chunk c then writes where chunk c - Ahead wrote.
        std::size_t Ahead = 0;
    };

    // threads workers (at least 1), started now and kept until the queue is destroyed; fewer
    // where the system refuses a thread (half of those it gave, for the memory their work
    // needs), and none (the calling thread works) where that leaves none or there is no
    // memory to spare for threads at all.
    explicit WorkQueue(unsigned threads);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // The workers, the calling thread counted as one where no thread could be started.
    unsigned ThreadCount() const { return std::max(static_cast<unsigned>(Threads.size()), 1u); }

    // Runs the job and returns once every chunk was delivered, or once it was stopped and the
    // chunks in work have finished (those are not delivered). Gives the number of items
    // delivered: always a whole number of chunks from the start of the sweep. Work or a
    // delivery that runs out of memory (std::bad_alloc) stops the job as a false delivery
    // does, and OutOfMemory() tells so until the next job. Any other exception that a chunk's
    // work throws on a worker stops the job too, and is thrown again here, on the calling
    // thread, once the chunks in work have finished.
    std::size_t Run(const Job& job);
    bool OutOfMemory() const { return RanOutOfMemory; }

    // Runs task(worker) once on every worker thread, each with its own number, and returns
    // when all have finished. Work space made here comes from the worker's own allocations,
    // away from the other workers' (which keeps threads from sharing cache lines). Gives the
    // number of workers, from the first, up to the first whose task ran out of memory: all
    // of them when none did.
    unsigned OnEveryWorker(const std::function<void(unsigned worker)>& task);

    // Ends the worker threads from number workers on; with none left, the calling thread
    // works as worker 0. For a memory too small for every worker's work space.
    void KeepWorkers(unsigned workers);

    // make(worker) on every worker thread, as OnEveryWorker: one work space per worker. Where
    // the memory does not hold every worker's, the queue keeps half the workers before the
    // first refused one (so that their work finds memory); where that leaves none, the calling
    // thread works alone, with worker 0's work space, made there where worker 0 could not
    // (std::bad_alloc when not even that one fits).
    template <typename Make> auto MakeOnEveryWorker(Make&& make) {
        std::vector<std::invoke_result_t<Make&, unsigned>> spaces(ThreadCount());
        const unsigned made = OnEveryWorker([&](unsigned w) { spaces[w] = make(w); });
        if (made < spaces.size()) {
            KeepWorkers(made / 2);
            spaces.resize(ThreadCount());
            if (made == 0)
                spaces[0] = make(0u);
        }
        return spaces;
    }

    // The number of threads a machine's every core gives: at least 1.
    static unsigned EveryCore();

private:
    void WorkerLoop(unsigned worker);
    std::size_t RunHere(const Job& job);
    bool TakeChunk(Chunk& chunk, std::size_t& index, std::unique_lock<std::mutex>& guard);

    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable WorkReady; // a job started, or the queue closes
    std::condition_variable ChunkDone; // a chunk finished, or a worker left the job
    std::condition_variable Delivered; // a chunk was delivered, or the job stops
    std::atomic<unsigned> Started = 0; // workers up

    // The job in progress, guarded by Lock.
    const Job* Current = nullptr;
    unsigned long Generation = 0;
    std::size_t NextChunk = 0;
    std::size_t ChunkCount = 0;
    std::size_t DeliveredChunks = 0;
    std::vector<unsigned char> Finished;
    unsigned Busy = 0; // workers still inside the current job
    bool Stopping = false;
    bool Closing = false;
    bool RanOutOfMemory = false;
    std::exception_ptr Failure; // the first other exception a chunk's work threw on a worker
    unsigned Kept = ~0u;        // workers from this number on leave
};

} // namespace zorv
