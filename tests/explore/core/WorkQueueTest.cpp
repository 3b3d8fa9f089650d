#include "explore/core/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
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

// Work that runs out of memory on a worker stops the sweep; the failure reaches the caller as
// the same exception once every chunk in work has ended, and the queue takes the next job.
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
                throw std::bad_alloc();
            if (chunk.First > 500)
                ++after;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            --inWork;
        };
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            delivered.push_back(chunk.First);
            return true;
        };
        EXPECT_THROW(queue.Run(job), std::bad_alloc);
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
            throw std::bad_alloc();
    }),
                 std::bad_alloc);
    EXPECT_EQ(ran.load(), 5);
    std::vector<int> runs(5, 0);
    queue.OnEveryWorker([&](unsigned w) { ++runs[w]; });
    EXPECT_EQ(runs, std::vector<int>(5, 1));
}

} // namespace
} // namespace zorv
