#pragma once
// The loaded dynamical system: names, compiled formulas, values, restrictions and run state.
//
// Arrays that are numbered from 1 are vectors with an unused slot 0, so that index i of the
// model is index i of the vector. An absent array is an empty vector. VarNames is the one
// array whose slot 0 is used: it holds "T", the time variable.

#include "model/CodeList.h"
#include "model/EngineOptions.h"
#include "model/StepProgram.h"
#include "model/StopAsked.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorv {

inline constexpr int MaxModelElements = 16000;
inline constexpr int StepBufferCount = 10;

struct Restriction {
    int16_t VarIndex = 0;
    float Low = 0.0f;
    float High = 0.0f;
    bool HasLow = false;
    bool HasHigh = false;
};

class FormulaSystem {
public:
    FormulaSystem();
    ~FormulaSystem();
    FormulaSystem(const FormulaSystem&) = delete;
    FormulaSystem& operator=(const FormulaSystem&) = delete;

    // Releases every owned part; the colour settings keep their values.
    void Clear();

    // An independent model with the same names, formulas, values, restrictions and run
    // state, for one worker of a family of runs: its steps change nothing of this one.
    std::unique_ptr<FormulaSystem> Copy() const;

    // Run state and the engine. PrepareRunState makes the six value arrays and the ten step
    // buffers (each VarCount + 1 entries), so that Step never allocates; an array of another
    // size counts as absent. The other operations leave a model without them alone:
    // ResetToInitialState and Step do nothing, VariableBecameUndefined is false and
    // AllVariablesUndefined true. In Step, the buffer entry of a variable whose formula
    // failed keeps what was last written there (0 at first), and StepCounter runs on modulo
    // 2^32 rather than overflowing.
    void PrepareRunState();
    void ZeroRunState();
    void ResetToInitialState();
    void Step();
    // Step for a caller that has seen HasRunState true and has changed no array's size since:
    // the same engine call without testing the arrays again (a run tests them once, not at
    // every call).
    void StepWithRunState();
    // StepWithRunState up to `calls` times (at least once) for a run that looks at nothing
    // between its calls: it ends after the first call at whose end a run's test holds (a
    // variable has become undefined, all are, an exit condition is reached), after a stopped
    // call, and before a further call once stop is set. The model is then exactly as after
    // that many calls, the last one's tally included. Gives the calls made.
    int32_t StepCalls(int32_t calls, const std::atomic<bool>* stop = nullptr);
    // The model's defining evaluation, item by item, whatever engine is selected; Step gives
    // exactly its result with every engine.
    void ReferenceStep();
    bool VariableBecameUndefined() const;
    bool AllVariablesUndefined() const;
    // Every value array and step buffer is there, sized for VarCount >= 1.
    bool HasRunState() const;
    // The step number of buffer k of the last engine call. Step numbers run on modulo 2^32,
    // as the engine counts them, so a call that passed the counter's end is numbered alike.
    int32_t StepOfBuffer(int k) const { return StepsAfter(StepCounter, k - BufferCount); }
    // The step count steps after step (count may be negative), modulo 2^32.
    static int32_t StepsAfter(int32_t step, int64_t count) {
        return static_cast<int32_t>(static_cast<uint32_t>(step) + static_cast<uint32_t>(count));
    }
    // How many steps lie from step from to step to, counted forwards modulo 2^32.
    static uint32_t StepsBetween(int32_t from, int32_t to) {
        return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
    }

    // The engine that makes the steps. A program is made from the formulas as they are when
    // the engine is selected, and only then: the formula file reader selects the engine it is
    // given for every model it builds, a model made otherwise runs the reference until an
    // engine is selected, and whoever changes Formulas afterwards selects again (a program
    // that no longer fits the model's counts makes Step fall back to the reference). Jit falls
    // back to Compiled where native code cannot be made; ActiveEngine says which of them runs.
    // Copies share the program, which is immutable.
    void SelectEngine(EngineKind kind, const NativeOptions& native = {});
    EngineKind ActiveEngine() const { return Engine; }
    // The options native code was asked for when the engine was selected.
    const NativeOptions& NativeChoices() const { return Native; }

    // The arithmetic of the steps, set before the run state is prepared and the engine
    // selected (the formula reader does both). In double precision the Double arrays below are
    // the state: every engine reads and writes them, and the float arrays of the same names
    // hold their values rounded to float after every call, for whoever only reads floats.
    // Whoever sets a start value or a constant, or a value of the state, sets it through
    // SetStartValue, SetConstValue or SetValue, which keep both.
    Precision Real = Precision::Single;
    bool IsDouble() const { return Real == Precision::Double; }
    void SetStartValue(int16_t index, double value);
    void SetConstValue(int16_t index, double value);
    void SetValue(int16_t index, double value);
    double StartValue(int16_t index) const;
    double ConstValue(int16_t index) const;
    double Value(int16_t index) const;
    double BufferValue(int k, int16_t index) const;

    // What the last engine call counted as it ran, so that the run's tests right after it need
    // not scan every variable; Known is false when its engine does not count (then ask
    // AllVariablesUndefined and VariableBecameUndefined). Valid only until something else
    // changes the flags.
    struct CallTally {
        bool Known = false;
        int32_t UndefinedCount = 0;   // variables 1..VarCount whose flag is set
        bool BecameUndefined = false; // as VariableBecameUndefined
    };
    CallTally LastCallTally;
    // AllVariablesUndefined right after an engine call, from its tally where it kept one.
    bool AllUndefinedAfterCall() const {
        return LastCallTally.Known ? LastCallTally.UndefinedCount >= VarCount
                                   : AllVariablesUndefined();
    }
    // When set, an engine call looks at it between formulas (native code that makes the whole
    // call of a few short formulas at once, which takes a moment only, before the call) and
    // ends there once it is true, with BufferCount 0; the run state then holds nothing of use
    // until ResetToInitialState (the run is abandoned). For work that must stop within a
    // moment however long one call takes. Not copied: a copy runs without one.
    const std::atomic<bool>* CallStop = nullptr;
    bool CallStopped() const { return StopAsked(CallStop); }
    // The selected program's working memory, sized when it is selected.
    std::vector<float> ProgramScratch;

    // Exit conditions: -1 none, 0 the step limit, i restriction record i.
    int16_t ExitConditionIndex() const;
    bool ExitConditionReached() const;
    // False when there is no exit condition to test (no step limit, no restriction): then
    // ExitConditionReached is false whatever the state.
    bool HasExitConditions() const { return StepLimitSet || RestrictionCount > 0; }
    int16_t RestrictionOfVariable(int16_t varIndex) const;
    std::string RestrictionText(int16_t condition) const;

    int16_t VarCount = 0;
    int16_t ConstCount = 0;
    uint8_t ColorCount = 1;
    // Any number of steps the step counter can count: a run makes ten steps a tick, so long
    // intervals are useful.
    int32_t ColorStepInterval = 0;
    std::vector<std::string> VarNames;   // [0..VarCount], [0] = "T"
    std::vector<std::string> ConstNames; // [0..ConstCount], [0] empty; absent when none
    std::vector<CodeList> Formulas;      // [1..VarCount]
    std::vector<float> InitialValues;    // [1..VarCount]
    std::vector<float> ConstValues;      // [1..ConstCount]
    int32_t StartStep = 0;
    int32_t StepLimit = 0;
    bool StepLimitSet = false;
    int16_t RestrictionCount = 0;
    std::vector<Restriction> Restrictions; // [1..RestrictionCount]
    std::vector<float> PrevValues;         // [1..VarCount]
    std::vector<uint8_t> PrevUndefined;    // [1..VarCount], 0 or 1
    int32_t StepCounter = 0;
    std::vector<float> Values;                                   // [1..VarCount]
    std::vector<uint8_t> Undefined;                              // [1..VarCount], 0 or 1
    std::array<std::vector<float>, StepBufferCount + 1> Buffers; // [1..10], each [1..VarCount]
    int16_t BufferCount = 0;

    // Double precision only (see Real); otherwise empty.
    std::vector<std::vector<double>> Numerals; // [1..VarCount]: a formula's numerals in double
    std::vector<double> DoubleInitialValues;   // [1..VarCount]
    std::vector<double> DoubleConstValues;     // [1..ConstCount]
    std::vector<double> DoublePrevValues;      // [1..VarCount]
    std::vector<double> DoubleValues;          // [1..VarCount]
    std::array<std::vector<double>, StepBufferCount + 1> DoubleBuffers; // as Buffers
    // The selected program's working memory in double precision.
    std::vector<double> DoubleProgramScratch;

    // Rounds the double state of the last engine call to the float arrays.
    void RoundStateToFloat();

private:
    // The selected program was made for this model's counts.
    bool ProgramFits() const {
        return Program != nullptr && ProgramVarCount == VarCount &&
               ProgramFormulaCount == Formulas.size();
    }
    // After an engine call: a run would end or ask now, or the call was stopped.
    bool CallEndsRunOfCalls() const;
    void ReferenceStepWithRunState();
    void DoubleReferenceStep();
    std::vector<double> DoubleStack;

    // Reused by every engine call, so that a call allocates nothing.
    CodeList EvaluationStack;
    EngineKind Engine = EngineKind::Reference;
    NativeOptions Native;
    std::shared_ptr<const StepProgram> Program; // none for the reference
    // The counts the program was made for; a model changed since runs the reference.
    int16_t ProgramVarCount = 0;
    std::size_t ProgramFormulaCount = 0;
};

} // namespace zorv
