#pragma once
// Families of runs of one model: independent copies of the model, one per worker thread,
// values set by name, and a sweep of runs through a work queue whose results come back in
// the order of the runs, whatever the number of threads.

#include "analysis/WorkQueue.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zorv {

class RunFamily {
public:
    // threads copies of model (which must have its run state), and a queue of as many
    // workers; each worker makes its own copy. Where the memory does not hold every copy,
    // fewer workers (as where the system refuses a thread); std::bad_alloc when not even one
    // copy fits.
    RunFamily(const FormulaSystem& model, unsigned threads);

    // make(model) once on every worker thread with that worker's model, for the work space a
    // run needs beside the model (made there for the same reason): one per worker. Where the
    // memory does not hold every worker's, the family keeps fewer workers, as
    // WorkQueue::MakeOnEveryWorker does.
    template <typename Make> auto MakeOnEveryWorker(Make&& make) {
        auto spaces = Queue.MakeOnEveryWorker([&](unsigned w) { return make(*Copies[w]); });
        Copies.resize(Queue.ThreadCount());
        return spaces;
    }

    unsigned ThreadCount() const { return Queue.ThreadCount(); }
    // Worker w's own model.
    FormulaSystem& Worker(unsigned w) { return *Copies[w]; }

    // run(model, item, worker) for every item 0..count-1, on worker threads, with that
    // worker's model; the caller sets the item's values and resets the model itself.
    // deliver, keepGoing and ahead as in WorkQueue::Job. Gives the number of items delivered.
    template <typename Run>
    std::size_t Sweep(std::size_t count, std::size_t chunkSize, Run&& run,
                      const std::function<bool(WorkQueue::Chunk)>& deliver,
                      const std::function<bool()>& keepGoing = {}, std::size_t ahead = 0) {
        return SweepChunks(
            count, chunkSize,
            [&run](FormulaSystem& model, WorkQueue::Chunk chunk, unsigned worker) {
                for (std::size_t item = chunk.First; item < chunk.End; ++item)
                    run(model, item, worker);
            },
            deliver, keepGoing, ahead);
    }
    // Sweep a chunk at a time: run(model, chunk, worker) for every chunk of items.
    template <typename Run>
    std::size_t SweepChunks(std::size_t count, std::size_t chunkSize, Run&& run,
                            const std::function<bool(WorkQueue::Chunk)>& deliver,
                            const std::function<bool()>& keepGoing = {}, std::size_t ahead = 0) {
        WorkQueue::Job job;
        job.Count = count;
        job.ChunkSize = chunkSize;
        job.Work = [this, &run](WorkQueue::Chunk chunk, unsigned worker) {
            run(*Copies[worker], chunk, worker);
        };
        job.Deliver = deliver;
        job.KeepGoing = keepGoing;
        job.Ahead = ahead;
        return Queue.Run(job);
    }
    // The last sweep was stopped because its work or a delivery ran out of memory.
    bool OutOfMemory() const { return Queue.OutOfMemory(); }

private:
    std::vector<std::unique_ptr<FormulaSystem>> Copies;
    WorkQueue Queue;
};

// A chunk size that gives every worker several chunks (so that uneven items even out) and
// keeps each chunk big enough to be worth handing over, and at most `most` items.
inline constexpr std::size_t MostChunkItems = 256;
std::size_t ChunkSizeFor(std::size_t count, unsigned threads, std::size_t most = MostChunkItems);

} // namespace zorv
