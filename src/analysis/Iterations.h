#pragma once
// The iterations of a run one by one, read from the step buffers of the model's engine
// calls: an engine call makes up to ten iterations, and an iteration-exact orbit needs each.

#include "model/FormulaSystem.h"
#include "model/StopAsked.h"

#include <atomic>
#include <cstdint>

namespace zorv {

// One iteration of a run, lent for the duration of the visit. Arrays are the model's own,
// numbered from 1.
struct Iteration {
    uint64_t Number = 0;                      // 1 for the first iteration of the run
    int32_t Step = 0;                         // the step number it produced
    const float* Source = nullptr;            // the state it started from
    const float* Values = nullptr;            // the state it produced
    const uint8_t* SourceUndefined = nullptr; // flags of the source: the call's start flags
    const uint8_t* Undefined = nullptr;       // flags after it: a variable flagged has no value
    // A double-precision model's states (Source and Values hold them rounded to float);
    // null in single precision.
    const double* DoubleSource = nullptr;
    const double* DoubleValues = nullptr;
};

// Makes engine calls on model (at the state it is in) until count iterations were visited,
// visit(const Iteration&) returns false, every variable is undefined, or stop (when given) is
// set: it is looked at before every iteration and, as the model's CallStop, between the
// formulas of every engine call, so that a run stops within a moment however long one call
// takes. The last call may make iterations past count; they are not visited. Gives the
// number of iterations visited.
// The run state is looked for once, and whether every variable is undefined read from each
// call's tally: visit reads the iteration and changes nothing of the model.
template <typename Visit>
uint64_t Iterate(FormulaSystem& model, uint64_t count, Visit&& visit,
                 const std::atomic<bool>* stop = nullptr) {
    // Without its arrays no variable of the model has a value.
    if (!model.HasRunState())
        return 0;
    const std::atomic<bool>* const before = model.CallStop;
    model.CallStop = stop;
    uint64_t made = 0;
    bool allUndefined = model.AllVariablesUndefined();
    while (made < count && !allUndefined && !StopAsked(stop)) {
        model.StepWithRunState();
        allUndefined = model.AllUndefinedAfterCall();
        const int filled = model.BufferCount;
        if (filled < 1)
            break;
        for (int k = 1; k <= filled && made < count; ++k) {
            if (StopAsked(stop))
                break;
            Iteration it;
            it.Number = ++made;
            it.Step = model.StepOfBuffer(k);
            it.Source = k == 1 ? model.PrevValues.data() : model.Buffers[k - 1].data();
            it.Values = model.Buffers[k].data();
            if (model.IsDouble()) {
                it.DoubleSource =
                    k == 1 ? model.DoublePrevValues.data() : model.DoubleBuffers[k - 1].data();
                it.DoubleValues = model.DoubleBuffers[k].data();
            }
            it.SourceUndefined = model.PrevUndefined.data();
            // Only the last iteration of a call can have made a variable undefined.
            it.Undefined = k == filled ? model.Undefined.data() : model.PrevUndefined.data();
            if (!visit(static_cast<const Iteration&>(it))) {
                model.CallStop = before;
                return made;
            }
        }
    }
    model.CallStop = before;
    return made;
}

} // namespace zorv
