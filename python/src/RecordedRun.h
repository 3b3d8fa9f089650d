#pragma once
// A run from the initial state, as zorv-batch makes it, with every state kept in memory: the
// state the run starts from, then one row per iteration of every engine call, taken from the
// step buffers as the CSV writer takes them.

#include "GrowingArray.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv::python {

struct RunRequest {
    int32_t Calls = 100;          // engine calls at most
    std::optional<int32_t> Steps; // stop once the step has advanced this far
    bool ContinueOnUndefined = true;
};

struct RecordedRun {
    GrowingArray<int64_t> Steps;       // [states]
    GrowingArray<float> Values;        // [states][VarCount], row by row; single precision
    GrowingArray<double> DoubleValues; // the same for a double-precision model
    GrowingArray<uint8_t> Undefined;   // [states][VarCount], 0 or 1
    int64_t States = 0;
    int16_t Status = 0;    // a RunStatusValue
    std::string Message;   // the closing message of the run dialog
    int32_t Questions = 0; // how often the undefined-variable question was asked
    // Set when the run could not start: the start check's message; nothing was recorded.
    std::optional<std::string> Refusal;
    bool Stopped = false; // asked to stop before the run ended
};

// An undefined field (a flagged variable in the last row of an engine call, as the CSV leaves
// it empty) holds a quiet NaN in Values and 1 in Undefined. model must have its run state.
// stop, when given, is looked at after every engine call.
RecordedRun RecordRun(FormulaSystem& model, bool initialStateDefined, const RunRequest& request,
                      const std::atomic<bool>* stop = nullptr);

} // namespace zorv::python
