#include "analysis/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zorv {
namespace {

// Items finish in any order on any thread; they are delivered in order, whole chunks only.
TEST(WorkQueue, DeliversChunksInOrderOnAnyNumberOfThreads) {
    for (unsigned threads : {1u, 2u, 7u}) {
        WorkQueue queue(threads);
        EXPECT_EQ(queue.ThreadCount(), threads);
        std::vector<int> results(1000, -1);
        std::vector<std::size_t> starts;
        WorkQueue::Job job;
        job.Count = results.size();
        job.ChunkSize = 13;
        job.Work = [&](WorkQueue::Chunk chunk, unsigned worker) {
            EXPECT_LT(worker, threads);
            for (std::size_t i = chunk.First; i < chunk.End; ++i) {
                if (i % 97 == 0)
                    std::this_thread::yield();
                results[i] = static_cast<int>(i * i % 1009);
            }
        };
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            starts.push_back(chunk.First);
            for (std::size_t i = chunk.First; i < chunk.End; ++i)
                EXPECT_EQ(results[i], static_cast<int>(i * i % 1009));
            return true;
        };
        EXPECT_EQ(queue.Run(job), 1000u);
        ASSERT_EQ(starts.size(), 77u); // 76 chunks of 13 and one of 12
        for (std::size_t k = 0; k < starts.size(); ++k)
            EXPECT_EQ(starts[k], k * 13);
        // The same pool takes the next job.
        EXPECT_EQ(queue.Run(job), 1000u);
    }
}

TEST(WorkQueue, StopsWhenDeliveryOrTheCallerSaysSo) {
    WorkQueue queue(4);
    std::atomic<int> worked{0};
    WorkQueue::Job job;
    job.Count = 100000;
    job.ChunkSize = 10;
    job.Work = [&](WorkQueue::Chunk chunk, unsigned) {
        worked += static_cast<int>(chunk.End - chunk.First);
    };
    job.Deliver = [](WorkQueue::Chunk chunk) { return chunk.End < 50; };
    EXPECT_EQ(queue.Run(job), 50u);

    job.Deliver = {};
    job.Work = [](WorkQueue::Chunk, unsigned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    job.KeepGoing = [] { return false; };
    EXPECT_LT(queue.Run(job), 100000u);

    WorkQueue::Job empty;
    EXPECT_EQ(queue.Run(empty), 0u);
}

// Every worker runs the task once, on its own thread.
TEST(WorkQueue, OnEveryWorkerRunsOncePerWorker) {
    WorkQueue queue(6);
    std::vector<int> runs(6, 0);
    std::vector<std::thread::id> ids(6);
    queue.OnEveryWorker([&](unsigned w) {
        ++runs[w];
        ids[w] = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, std::vector<int>(6, 1));
    for (unsigned a = 0; a < 6; ++a) {
        EXPECT_NE(ids[a], std::this_thread::get_id());
        for (unsigned b = a + 1; b < 6; ++b)
            EXPECT_NE(ids[a], ids[b]);
    }
}

// Memory that runs out in the work, a delivery or the caller's check stops the job as a false
// delivery does, on the calling thread; nothing leaves a worker thread. The next job is whole.
TEST(WorkQueue, RunningOutOfMemoryStopsTheJobAndTellsSo) {
    enum class Where { Work, Deliver, KeepGoing };
    for (const Where where : {Where::Work, Where::Deliver, Where::KeepGoing}) {
        for (unsigned threads : {1u, 4u}) {
            WorkQueue queue(threads);
            WorkQueue::Job job;
            job.Count = 400;
            job.ChunkSize = 10;
            job.Work = [&](WorkQueue::Chunk chunk, unsigned) {
                if (where == Where::Work && chunk.First == 200)
                    throw std::bad_alloc();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            };
            job.Deliver = [&](WorkQueue::Chunk chunk) {
                if (where == Where::Deliver && chunk.First == 100)
                    throw std::bad_alloc();
                return true;
            };
            job.KeepGoing = [&] {
                if (where == Where::KeepGoing)
                    throw std::bad_alloc();
                return true;
            };
            // The caller's check may come after the last delivery: then all are delivered.
            const std::size_t delivered = queue.Run(job);
            EXPECT_EQ(delivered % 10, 0u);
            EXPECT_TRUE(queue.OutOfMemory());
            if (where == Where::Work) {
                EXPECT_LE(delivered, 200u);
            }
            // The chunk whose delivery failed counts, as one whose delivery said false.
            if (where == Where::Deliver) {
                EXPECT_EQ(delivered, 110u);
            }

            job.Work = [](WorkQueue::Chunk, unsigned) {};
            job.Deliver = {};
            job.KeepGoing = {};
            EXPECT_EQ(queue.Run(job), 400u);
            EXPECT_FALSE(queue.OutOfMemory());
        }
    }
}

// With a bound on how far the work runs ahead, a ring of that many chunks holds every result
// until it is delivered.
TEST(WorkQueue, WorkRunsNoFurtherAheadOfTheDeliveriesThanAsked) {
    constexpr std::size_t Ahead = 3;
    constexpr std::size_t Size = 7;
    for (unsigned threads : {1u, 2u, 6u}) {
        WorkQueue queue(threads);
        std::vector<std::size_t> ring(Ahead * Size, 0);
        std::atomic<std::size_t> delivered{0}; // chunks
        std::atomic<bool> tooFar{false};
        WorkQueue::Job job;
        job.Count = 1000;
        job.ChunkSize = Size;
        job.Ahead = Ahead;
        job.Work = [&](WorkQueue::Chunk chunk, unsigned) {
            if (chunk.First / Size >= delivered.load() + Ahead)
                tooFar = true;
            for (std::size_t i = chunk.First; i < chunk.End; ++i) {
                if (i % 5 == 0)
                    std::this_thread::yield();
                ring[i % ring.size()] = i * 31 + 7;
            }
        };
        std::size_t wrong = 0;
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            for (std::size_t i = chunk.First; i < chunk.End; ++i)
                wrong += ring[i % ring.size()] != i * 31 + 7;
            ++delivered;
            return true;
        };
        EXPECT_EQ(queue.Run(job), 1000u);
        EXPECT_EQ(wrong, 0u) << threads << " threads";
        EXPECT_FALSE(tooFar) << threads << " threads";
    }
}

// Where a worker's work space does not fit, the queue keeps half the workers before it; where
// none is left, the calling thread works with worker 0's, made there when it must be.
TEST(WorkQueue, WorkSpacesThatDoNotFitLeaveFewerWorkers) {
    struct Case {
        unsigned RefusedFrom; // the first worker whose work space the memory refuses
        unsigned Workers;     // what is left
    };
    for (const Case c : {Case{6, 6}, Case{4, 2}, Case{1, 1}, Case{0, 1}}) {
        WorkQueue queue(6);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::thread::id> makers(6);
        auto spaces = queue.MakeOnEveryWorker([&](unsigned w) {
            if (w >= c.RefusedFrom && std::this_thread::get_id() != caller)
                throw std::bad_alloc();
            makers[w] = std::this_thread::get_id();
            return std::make_unique<unsigned>(100 + w);
        });
        ASSERT_EQ(queue.ThreadCount(), c.Workers) << c.RefusedFrom;
        ASSERT_EQ(spaces.size(), c.Workers);
        for (unsigned w = 0; w < c.Workers; ++w)
            EXPECT_EQ(*spaces[w], 100 + w);
        // Made on the calling thread only where no worker could make it.
        EXPECT_EQ(makers[0] == caller, c.RefusedFrom == 0);
        std::vector<int> results(100, 0);
        WorkQueue::Job job;
        job.Count = results.size();
        job.ChunkSize = 3;
        job.Work = [&](WorkQueue::Chunk chunk, unsigned worker) {
            ASSERT_LT(worker, c.Workers);
            EXPECT_EQ(*spaces[worker], 100 + worker);
            for (std::size_t i = chunk.First; i < chunk.End; ++i)
                results[i] = static_cast<int>(i);
        };
        EXPECT_EQ(queue.Run(job), 100u);
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i], static_cast<int>(i));
    }
}

// Work that throws anything but a refused allocation on a worker stops the sweep; the
// exception reaches the caller once every chunk in work has ended, and the queue takes the
// next job.
TEST(WorkQueue, WorkThatThrowsOnAWorkerThrowsOnTheCaller) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        WorkQueue queue(threads);
        std::atomic<int> inWork{0};
        std::atomic<int> after{0};
        std::vector<std::size_t> delivered;
        WorkQueue::Job job;
        job.Count = 10000;
        job.ChunkSize = 10;
        job.Work = [&](WorkQueue::Chunk chunk, unsigned) {
            ++inWork;
            if (chunk.First == 500)
                throw std::runtime_error("chunk 50");
            if (chunk.First > 500)
                ++after;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            --inWork;
        };
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            delivered.push_back(chunk.First);
            return true;
        };
        EXPECT_THROW(queue.Run(job), std::runtime_error);
        EXPECT_FALSE(queue.OutOfMemory());
        EXPECT_EQ(inWork.load(), 1);      // only the chunk that threw never ended
        EXPECT_LT(after.load(), 1000);    // the sweep stopped, far from its end
        ASSERT_LE(delivered.size(), 50u); // nothing at or after the chunk that threw
        for (std::size_t k = 0; k < delivered.size(); ++k)
            EXPECT_EQ(delivered[k], k * 10);

        job.Work = [](WorkQueue::Chunk, unsigned) {};
        job.Deliver = {};
        EXPECT_EQ(queue.Run(job), 10000u);
    }
}

// A task that throws on one worker does not leave the others waiting for it.
TEST(WorkQueue, ATaskThatThrowsOnOneWorkerThrowsOnTheCaller) {
    WorkQueue queue(5);
    std::atomic<int> ran{0};
    EXPECT_THROW(queue.OnEveryWorker([&](unsigned w) {
        ++ran;
        if (w == 3)
            throw std::runtime_error("worker 3");
    }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 5);
    std::vector<int> runs(5, 0);
    queue.OnEveryWorker([&](unsigned w) { ++runs[w]; });
    EXPECT_EQ(runs, std::vector<int>(5, 1));
}

} // namespace
} // namespace zorv
