#pragma once
// The sweep that orbit, lyapunov and plane share: one run per item on every worker, under a
// progress line, with each finished chunk's CSV rows written in item order.

#include "analysis/RunFamily.h"
#include "explore/ExploreSession.h"
#include "explore/Progress.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace zorv {

// The items a worker takes at a time in a sweep of count items.
inline std::size_t SweepChunkSize(const RunFamily& family, std::size_t count) {
    return ChunkSizeFor(count, family.ThreadCount());
}

// run(model, item, worker) makes the run of one item on the worker's model; rows(first, end)
// gives the CSV text of the items from first up to end. ahead as in WorkQueue::Job: with it,
// the results of a ring of ahead chunks of SweepChunkSize items are enough. The status:
// interrupted when items were left undone, 66 when the memory ran out, else that of closing
// the CSV.
template <typename Run, typename Rows>
int SweepRuns(const CommandContext& context, RunFamily& family, std::string what, std::size_t count,
              std::unique_ptr<CsvOutput>& csv, Run&& run, Rows&& rows, std::size_t ahead = 0) {
    ProgressLine progress(context.Err, !context.Options.Quiet, std::move(what), count);
    std::size_t done = 0;
    const std::size_t delivered = family.Sweep(
        count, SweepChunkSize(family, count),
        [&](FormulaSystem& model, std::size_t k, unsigned worker) {
            // After an interrupt nothing more is delivered: the rest of the chunk is skipped.
            if (InterruptRequested.load(std::memory_order_relaxed))
                return;
            run(model, k, worker);
        },
        [&](WorkQueue::Chunk chunk) {
            // A chunk finished after an interrupt may hold skipped runs.
            if (!progress.Update(done))
                return false;
            // A write that fails stops the sweep: the file keeps its whole rows.
            if (csv && !csv->Write(rows(chunk.First, chunk.End)))
                return false;
            done = chunk.End;
            return progress.Update(done);
        },
        [&] { return progress.Update(done); }, ahead);
    progress.Finish();
    if (family.OutOfMemory())
        return context.CloseCsv(csv, context.NotEnoughMemory());
    // A chunk that the stop kept from being written counts as delivered to the queue.
    if (delivered < count || done < count)
        return context.CloseCsv(csv, ExitStatus::Interrupted);
    return context.CloseCsv(csv, ExitStatus::Done);
}

} // namespace zorv
