#include "analysis/WorkQueue.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <new>
#include <system_error>

namespace zorv {

// A thread the system refuses (no memory for its stack, too many threads) leaves the sweep to
// the workers started before it; with none, to the calling thread. Results never depend on
// the number of workers.
WorkQueue::WorkQueue(unsigned threads) {
    threads = std::max(threads, 1u);
    try {
        Threads.reserve(threads);
        for (unsigned w = 0; w < threads; ++w)
            Threads.emplace_back([this, w] { WorkerLoop(w); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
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

// Called with Lock held.
bool WorkQueue::TakeChunk(Chunk& chunk, std::size_t& index) {
    if (Stopping || NextChunk >= ChunkCount)
        return false;
    index = NextChunk++;
    const std::size_t size = std::max<std::size_t>(Current->ChunkSize, 1);
    chunk.First = index * size;
    chunk.End = std::min(Current->Count, chunk.First + size);
    return true;
}

void WorkQueue::WorkerLoop(unsigned worker) {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        WorkReady.wait(guard, [&] { return Closing || Generation != seen; });
        if (Closing)
            return;
        seen = Generation;
        Chunk chunk;
        std::size_t index = 0;
        while (TakeChunk(chunk, index)) {
            const Job& job = *Current;
            guard.unlock();
            job.Work(chunk, worker);
            guard.lock();
            Finished[index] = 1;
            ChunkDone.notify_all();
        }
        --Busy;
        ChunkDone.notify_all();
    }
}

// As many chunks as workers, and no worker leaves its chunk before every worker has one: so
// each worker takes exactly one.
void WorkQueue::OnEveryWorker(const std::function<void(unsigned worker)>& task) {
    std::barrier<> everyone(static_cast<std::ptrdiff_t>(ThreadCount()));
    Job job;
    job.Count = ThreadCount();
    job.ChunkSize = 1;
    job.Work = [&](Chunk, unsigned worker) {
        task(worker);
        everyone.arrive_and_wait();
    };
    Run(job);
}

// Without a worker thread: chunk after chunk on the calling thread, as worker 0.
std::size_t WorkQueue::RunHere(const Job& job) {
    const std::size_t size = std::max<std::size_t>(job.ChunkSize, 1);
    std::size_t delivered = 0; // items
    while (delivered < job.Count) {
        const Chunk chunk{delivered, std::min(job.Count, delivered + size)};
        job.Work(chunk, 0);
        if (job.Deliver && !job.Deliver(chunk))
            return chunk.End;
        delivered = chunk.End;
        if (delivered < job.Count && job.KeepGoing && !job.KeepGoing())
            break;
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
    Finished.assign(chunks, 0);
    Busy = ThreadCount();
    Stopping = false;
    ++Generation;
    WorkReady.notify_all();

    std::size_t delivered = 0; // chunks
    while (delivered < chunks && !Stopping) {
        ChunkDone.wait_for(guard, std::chrono::milliseconds(100),
                           [&] { return Finished[delivered] != 0; });
        while (delivered < chunks && Finished[delivered] != 0 && !Stopping) {
            const Chunk chunk{delivered * size, std::min(job.Count, (delivered + 1) * size)};
            guard.unlock();
            const bool more = !job.Deliver || job.Deliver(chunk);
            guard.lock();
            ++delivered;
            Stopping = !more;
        }
        if (!Stopping && job.KeepGoing) {
            guard.unlock();
            const bool more = job.KeepGoing();
            guard.lock();
            Stopping = !more;
        }
    }
    Stopping = true;
    ChunkDone.wait(guard, [&] { return Busy == 0; });
    Current = nullptr;
    return std::min(job.Count, delivered * size);
}

} // namespace zorv
