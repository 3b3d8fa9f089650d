#pragma once
// The engine call in native code: the formulas of shared shapes over lanes, the others one by
// one, in chunks that threads can share.

#include "model/EngineOptions.h"
#include "model/StepProgram.h"
#include "model/native/ExecutableCode.h"
#include "model/native/FormulaPlan.h"
#include "model/native/NativeFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorv::native {

class WorkerPool;
struct AlignedTables;

// One piece of an iteration's work: a run of formulas, or some blocks of one lane class.
struct WorkUnit {
    ScalarCode Scalar = nullptr;
    LaneCode Lanes = nullptr;
    uint32_t Begin = 0;
    uint32_t End = 0;
};

class NativeStepProgram final : public StepProgram {
public:
    NativeStepProgram();
    ~NativeStepProgram() override;
    // None when code cannot be made (no executable memory, an emitter error).
    static std::unique_ptr<NativeStepProgram> Make(const FormulaSystem& model,
                                                   const NativeOptions& options);

    void Step(FormulaSystem& model) const override;
    // For a model of whole-call code with no variable undefined: the calls back to back, the
    // frame filled once and the run's tests made only where they can hold.
    int32_t StepCalls(FormulaSystem& model, int32_t calls,
                      const std::atomic<bool>* stop) const override;

    int LaneWidth() const { return Width; }
    int ThreadCount() const;
    // Formulas evaluated over lanes in calls that allow it.
    int LaneFormulaCount() const { return static_cast<int>(LaneVars.size()); }

private:
    // One iteration; frame.Failed tells whether a formula failed.
    void RunIteration(NativeFrame& frame, bool lanes) const;
    void RunUnits(NativeFrame& frame, bool lanes) const;
    void EvaluateLaneFormulas(NativeFrame& frame) const;
    // The whole call in one piece of code, for a model small enough for one.
    void StepWhole(FormulaSystem& model, NativeFrame& frame, bool undefinedAtStart) const;
    // The frame's arrays of the model that every call reads the same.
    void FillFrame(FormulaSystem& model, NativeFrame& frame) const;

    ExecutableCode Code;
    int VarCount = 0;
    bool Wide = false; // made for a double-precision model: its code works on doubles
    int Width = 1;
    std::vector<FormulaPlan> Plans; // [1..VarCount]
    std::vector<WorkUnit> Units;
    ScalarCode WholeCall = nullptr;
    // The whole call for a call that starts with no variable undefined and with every constant
    // its formulas read (at most WholeMaxConstIndex).
    ScalarCode DefinedWholeCall = nullptr;
    int WholeMaxConstIndex = 0;
    // DefinedWholeCall makes a run of calls in one piece of code (NativeFrame's CallLimit).
    bool DefinedRunsCalls = false;
    // The variables whose formulas run over lanes, and the block tables the lane code reads.
    std::vector<int> LaneVars;
    std::vector<std::vector<uint32_t>> BlockTables;
    std::vector<std::unique_ptr<AlignedTables>> Aligned;
    int LaneMaxConstIndex = 0;
    std::unique_ptr<WorkerPool> Pool;
};

} // namespace zorv::native
