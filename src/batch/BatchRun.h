#pragma once
// A whole batch run in the order of the simulator's commands: load formulas, every initial
// values file, every bounds file, the checks of "(Re)start &run", the run, and what is asked
// to be printed. Messages go one a line to err, as the simulator would show them in boxes.

#include "batch/BatchOptions.h"
#include "batch/CsvWriter.h"
#include "cli/ExitStatus.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>

namespace zorv {

class BatchPlot;
class CycleWatch;

struct RunLimits {
    int32_t Calls = 100;          // engine calls at most
    std::optional<int32_t> Steps; // stop once the step has advanced this far
    bool ContinueOnUndefined = true;
    // Asked after every engine call, after the run's own tests: true pauses the run, as
    // "Break" does (a signal has come).
    bool (*StopRequested)() = nullptr;
    // The same request as a flag (set once StopRequested is true, or alone): a run that writes
    // and draws nothing after each engine call makes its calls back to back, looking at the
    // flag between them, where it has one or no StopRequested.
    const std::atomic<bool>* StopFlag = nullptr;
};

// Runs a model that has passed the start checks until the run ends by itself or a limit
// is reached (which pauses it, as "Break" does); writes the rows to csv and draws them into
// plot when given, and prints the question and the closing message to err. A failed write of
// the CSV pauses the run at once; cycles, when given, is shown every iteration. Gives the run
// status.
int16_t RunModel(FormulaSystem& model, const RunLimits& limits, CsvWriter* csv, std::ostream& err,
                 BatchPlot* plot = nullptr, CycleWatch* cycles = nullptr);

// Everything zorv-batch does after the command line was read; gives the exit status.
int RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace zorv
