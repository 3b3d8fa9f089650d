#include "RecordedRun.h"

#include "model/RunController.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zorv::python {

namespace {

// No more fields than this are reserved before the run shows how long it is; reserved
// memory that the run does not reach is never touched.
constexpr int64_t MaxReservedFields = int64_t{1} << 27;

class Recorder : public RunHooks {
public:
    Recorder(const FormulaSystem& model, RecordedRun& run, bool answer)
        : Model(model), Run(run), Answer(answer) {}

    void Reserve(int64_t states) {
        const auto n = static_cast<std::size_t>(Model.VarCount);
        Run.Steps.Reserve(static_cast<std::size_t>(states));
        if (Model.IsDouble())
            Run.DoubleValues.Reserve(static_cast<std::size_t>(states) * n);
        else
            Run.Values.Reserve(static_cast<std::size_t>(states) * n);
        Run.Undefined.Reserve(static_cast<std::size_t>(states) * n);
    }
    // A double-precision model's rows are its double state.
    void AddCurrentState() {
        if (Model.IsDouble())
            AddRow(Model.StepCounter, Model.DoubleValues, Run.DoubleValues, true);
        else
            AddRow(Model.StepCounter, Model.Values, Run.Values, true);
    }
    void AfterStep() override {
        for (int16_t k = 1; k <= Model.BufferCount; ++k) {
            const std::size_t slot = static_cast<std::size_t>(k);
            if (Model.IsDouble())
                AddRow(Model.StepOfBuffer(k), Model.DoubleBuffers[slot], Run.DoubleValues,
                       k == Model.BufferCount);
            else
                AddRow(Model.StepOfBuffer(k), Model.Buffers[slot], Run.Values,
                       k == Model.BufferCount);
        }
    }
    bool AskContinue(const RunMessage&) override {
        ++Run.Questions;
        return Answer;
    }

private:
    // Only the last iteration of a call can have failed, so only its row has undefined fields.
    // A row is the buffer's entries 1..VarCount, which lie side by side.
    template <typename Real>
    void AddRow(int32_t step, const std::vector<Real>& values, GrowingArray<Real>& rows,
                bool lastRow) {
        const auto n = static_cast<std::size_t>(Model.VarCount);
        Run.Steps.Push(step);
        Real* row = rows.Extend(n);
        std::memcpy(row, values.data() + 1, n * sizeof(Real));
        uint8_t* flags = Run.Undefined.Extend(n);
        if (lastRow) {
            for (std::size_t v = 0; v < n; ++v) {
                flags[v] = Model.Undefined[v + 1] != 0 ? 1 : 0;
                if (flags[v])
                    row[v] = std::numeric_limits<Real>::quiet_NaN();
            }
        } else {
            std::memset(flags, 0, n);
        }
        ++Run.States;
    }

    const FormulaSystem& Model;
    RecordedRun& Run;
    bool Answer;
};

bool LimitReached(const FormulaSystem& model, const RunRequest& request, int32_t calls,
                  int32_t startStep) {
    if (calls >= request.Calls)
        return true;
    return request.Steps && FormulaSystem::StepsBetween(startStep, model.StepCounter) >=
                                static_cast<uint32_t>(*request.Steps);
}

// Every call makes at most ten steps; a steps limit ends the run within nine steps past it.
int64_t MostStates(const RunRequest& request) {
    int64_t states = 1 + int64_t{StepBufferCount} * request.Calls;
    if (request.Steps)
        states = std::min<int64_t>(states, 1 + int64_t{*request.Steps} + StepBufferCount - 1);
    return states;
}

} // namespace

// As "(Re)start &run": back to the initial state, the start checks, then engine calls until
// the run ends by itself or a limit pauses it, the limits tested after the run's own tests.
RecordedRun RecordRun(FormulaSystem& model, bool initialStateDefined, const RunRequest& request,
                      const std::atomic<bool>* stop) {
    RecordedRun run;
    model.ResetToInitialState();
    if (auto refusal = CheckRunStart(&model, initialStateDefined)) {
        run.Refusal = refusal->Text;
        return run;
    }
    Recorder recorder(model, run, request.ContinueOnUndefined);
    const int64_t fieldsPerState = std::max<int64_t>(1, model.VarCount);
    recorder.Reserve(std::min(MostStates(request), MaxReservedFields / fieldsPerState));
    recorder.AddCurrentState();
    int16_t status = RunStatusValue::None;
    RunController controller(model, status);
    const int32_t startStep = model.StepCounter;
    for (int32_t calls = 1;; ++calls) {
        if (controller.Tick(recorder))
            break;
        if (LimitReached(model, request, calls, startStep)) {
            status = RunStatusValue::Paused;
            break;
        }
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            run.Stopped = true;
            break;
        }
    }
    run.Status = status;
    if (const auto message = controller.ClosingMessage())
        run.Message = message->Text;
    return run;
}

} // namespace zorv::python
