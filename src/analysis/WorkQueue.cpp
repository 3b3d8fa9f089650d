#include "analysis/WorkQueue.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace zorv {

namespace {

// Memory held back while the threads start. A block this large (above glibc's largest mmap
// threshold) is mapped on its own and given back to the system when freed, so the room is
// there again for the workers.
constexpr std::size_t StartReserve = std::size_t{64} << 20;

} // namespace

// A thread the system refuses (no memory for its stack, too many threads) leaves the sweep to
// half the workers started before it; with none, to the calling thread. The other half's
// stacks are given back, so that the work of those kept finds memory. Results never depend on
// the number of workers. The threads start while the queue holds back a reserve, given back
// once they are up, and where not even the reserve can be had no thread is started. Each
// thread is up, its exception state made, before the next is asked for, so that the next
// one's stack cannot take the memory that state needs.
WorkQueue::WorkQueue(unsigned threads) {
    threads = std::max(threads, 1u);
    std::unique_ptr<char[]> reserve(new (std::nothrow) char[StartReserve]);
    if (!reserve)
        return;
    bool refused = false;
    try {
        Threads.reserve(threads);
        for (unsigned w = 0; w < threads; ++w) {
            Threads.emplace_back([this, w] { WorkerLoop(w); });
            Started.wait(w);
        }
    } catch (const std::system_error&) {
        refused = true;
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    if (refused)
        KeepWorkers(static_cast<unsigned>(Threads.size() / 2));
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Closing = true;
    }
    WorkReady.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

unsigned WorkQueue::EveryCore() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Called with Lock held; waits while the chunk would run too far ahead of the deliveries.
bool WorkQueue::TakeChunk(Chunk& chunk, std::size_t& index, std::unique_lock<std::mutex>& guard) {
    for (;;) {
        if (Stopping || NextChunk >= ChunkCount)
            return false;
        if (Current->Ahead == 0 || NextChunk < DeliveredChunks + Current->Ahead)
            break;
        Delivered.wait(guard);
    }
    index = NextChunk++;
    const std::size_t size = std::max<std::size_t>(Current->ChunkSize, 1);
    chunk.First = index * size;
    chunk.End = std::min(Current->Count, chunk.First + size);
    return true;
}

// Nothing the work throws leaves the thread: memory that runs out stops the job, and any other
// exception stops it and goes to the caller.
void WorkQueue::WorkerLoop(unsigned worker) {
    // A throw needs the thread's exception state, which the C++ runtime of a library loaded
    // later (the Python module) makes at the first throw, and cannot make without memory: it
    // is made now, while there is room, so that a worker whose work runs out of memory can
    // throw.
    [[maybe_unused]] const volatile int pending = std::uncaught_exceptions();
    Started.fetch_add(1);
    Started.notify_one();
    unsigned long seen = 0;
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        WorkReady.wait(guard, [&] { return Closing || worker >= Kept || Generation != seen; });
        if (Closing || worker >= Kept)
            return;
        seen = Generation;
        Chunk chunk;
        std::size_t index = 0;
        while (TakeChunk(chunk, index, guard)) {
            const Job& job = *Current;
            guard.unlock();
            bool outOfMemory = false;
            std::exception_ptr failure;
            try {
                job.Work(chunk, worker);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            } catch (...) {
                failure = std::current_exception();
            }
            guard.lock();
            if (!outOfMemory && !failure) {
                Finished[index] = 1;
            } else {
                RanOutOfMemory = RanOutOfMemory || outOfMemory;
                if (failure && !Failure)
                    Failure = failure;
                Stopping = true;
                Delivered.notify_all();
            }
            ChunkDone.notify_all();
        }
        --Busy;
        ChunkDone.notify_all();
    }
}

// As many chunks as workers, and no worker leaves its chunk before every worker has one: so
// each worker takes exactly one.
unsigned WorkQueue::OnEveryWorker(const std::function<void(unsigned worker)>& task) {
    const unsigned workers = ThreadCount();
    std::vector<unsigned char> failed(workers, 0);
    std::barrier<> everyone(static_cast<std::ptrdiff_t>(workers));
    Job job;
    job.Count = workers;
    job.ChunkSize = 1;
    // A worker whose task throws still arrives, so that the others do not wait for it.
    job.Work = [&](Chunk, unsigned worker) {
        try {
            task(worker);
        } catch (const std::bad_alloc&) {
            failed[worker] = 1;
        } catch (...) {
            everyone.arrive_and_wait();
            throw;
        }
        everyone.arrive_and_wait();
    };
    Run(job);
    return static_cast<unsigned>(std::find(failed.begin(), failed.end(), 1) - failed.begin());
}

void WorkQueue::KeepWorkers(unsigned workers) {
    if (workers >= Threads.size())
        return;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Kept = workers;
    }
    WorkReady.notify_all();
    for (std::size_t w = workers; w < Threads.size(); ++w)
        Threads[w].join();
    Threads.erase(Threads.begin() + workers, Threads.end());
}

// Without a worker thread: chunk after chunk on the calling thread, as worker 0.
std::size_t WorkQueue::RunHere(const Job& job) {
    const std::size_t size = std::max<std::size_t>(job.ChunkSize, 1);
    std::size_t delivered = 0; // items
    RanOutOfMemory = false;
    try {
        while (delivered < job.Count) {
            const Chunk chunk{delivered, std::min(job.Count, delivered + size)};
            job.Work(chunk, 0);
            if (job.Deliver && !job.Deliver(chunk))
                return chunk.End;
            delivered = chunk.End;
            if (delivered < job.Count && job.KeepGoing && !job.KeepGoing())
                break;
        }
    } catch (const std::bad_alloc&) {
        RanOutOfMemory = true;
    }
    return delivered;
}

std::size_t WorkQueue::Run(const Job& job) {
    if (Threads.empty())
        return RunHere(job);
    const std::size_t size = std::max<std::size_t>(job.ChunkSize, 1);
    const std::size_t chunks = (job.Count + size - 1) / size;
    std::unique_lock<std::mutex> guard(Lock);
    Current = &job;
    NextChunk = 0;
    ChunkCount = chunks;
    DeliveredChunks = 0;
    Finished.assign(chunks, 0);
    Busy = ThreadCount();
    Stopping = false;
    RanOutOfMemory = false;
    ++Generation;
    WorkReady.notify_all();

    // The caller's own steps, run without the lock; one that runs out of memory stops the job.
    const auto goOn = [&](const auto& step) {
        guard.unlock();
        bool more = false;
        bool outOfMemory = false;
        try {
            more = step();
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        guard.lock();
        if (outOfMemory)
            RanOutOfMemory = true;
        if (!more)
            Stopping = true;
    };
    std::size_t delivered = 0; // chunks
    while (delivered < chunks && !Stopping) {
        ChunkDone.wait_for(guard, std::chrono::milliseconds(100),
                           [&] { return Finished[delivered] != 0 || Stopping; });
        while (delivered < chunks && Finished[delivered] != 0 && !Stopping) {
            const Chunk chunk{delivered * size, std::min(job.Count, (delivered + 1) * size)};
            goOn([&] { return !job.Deliver || job.Deliver(chunk); });
            DeliveredChunks = ++delivered;
            Delivered.notify_all();
        }
        if (!Stopping && job.KeepGoing)
            goOn([&] { return job.KeepGoing(); });
    }
    Stopping = true;
    Delivered.notify_all();
    ChunkDone.wait(guard, [&] { return Busy == 0; });
    Current = nullptr;
    if (Failure) {
        const std::exception_ptr failure = std::exchange(Failure, nullptr);
        guard.unlock();
        std::rethrow_exception(failure);
    }
    return std::min(job.Count, delivered * size);
}

} // namespace zorv
