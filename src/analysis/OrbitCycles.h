#pragma once
// Rounding cycles: a model's state is a finite set of numbers, so every long orbit of a map that
// does not read the step number must at last come back exactly to a state it had, and from
// there on it repeats itself; every figure taken after that describes the cycle, not the map.
// A CycleWatch looks for that while a run is made (Brent's algorithm: one state held, one
// comparison per iteration); CycleLocator then finds where the cycle begins by running the
// orbit again on two copies of the model.

#include "analysis/Iterations.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Two whole states of a model with n variables (arrays numbered from 1) are the same: the same
// undefined flags, and the same bits in every defined value. The one place that says what a
// state is, for both kinds of value: a double-precision model's state is its doubles (its
// floats, rounded from them, may repeat where the doubles do not).
bool SameState(int n, const float* values, const uint8_t* undefined, const float* otherValues,
               const uint8_t* otherUndefined);
bool SameState(int n, const double* values, const uint8_t* undefined, const double* otherValues,
               const uint8_t* otherUndefined);

// The model's formulas read the step number t: a state that comes back does not make such an
// orbit repeat, so nothing is looked for.
bool ReadsStepNumber(const FormulaSystem& model);

// An orbit that repeats itself from iteration From (0: the start state) with period Period.
struct OrbitCycle {
    uint64_t From = 0;
    uint64_t Period = 0;
    int32_t FromStep = 0; // the step number of the state at iteration From
};

// A state of a run the watch held: arrays numbered from 1 (the values in the model's precision:
// Values in single, Doubles in double, the other null), the iteration that made it (0: the
// start state) and its step number.
struct HeldState {
    const float* Values = nullptr;
    const uint8_t* Undefined = nullptr;
    uint64_t Number = 0;
    int32_t Step = 0;
    const double* Doubles = nullptr;
};

// Brent's cycle detection over the iterations of one run, fed one iteration after another from
// the run's first (Iteration::Number 1). Holds two states (the one compared with, and the one
// held before it, from which the cycle's start can often be looked for): allocated once,
// reused by every run. A double-precision model's states are its doubles.
class CycleWatch {
public:
    explicit CycleWatch(const FormulaSystem& model);

    // Forgets the last run.
    void Restart();
    // Looks at the state the iteration produced; cheap, and nothing once a period is known.
    // Most states differ from the held one in one value, the probe, as a float (the rounding of
    // a double-precision value, which the same double rounds alike): the first variable the
    // held state has defined, which a state the same must have defined with the same bits.
    // Only those whose bits are the same, and the iterations due a hold or a mark, do more; all
    // of that, and the start of a run, is kept out of the run's loop.
    void Observe(const Iteration& it) {
        if (it.Number == NextEvent || Bits(it.Values[Probe]) == HeldFirst) [[unlikely]] {
            // The fields, not the iteration, so that the run's own needs no place in memory.
            if (Mode == Starting)
                Begin(it.Source, it.DoubleSource, it.SourceUndefined, it.Step);
            Notice(it.Number, it.Step, it.Values, it.DoubleValues, it.Undefined);
        }
    }
    // Observe for every iteration of the model's last engine call, numbered on from the
    // iterations observed so far (for a run made call by call, not through Iterate).
    void ObserveCall(const FormulaSystem& model);
    // The least period, once the run has come back to a state it had.
    std::optional<uint64_t> Period() const {
        return Found ? std::optional<uint64_t>(Length) : std::nullopt;
    }
    // The step number of the run's start state.
    int32_t StartStep() const { return Start; }
    // Once a period is known, the state held before the last one when the cycle must begin
    // after it: compared with the states after it for as many iterations as the period, it
    // would have found the cycle had it already been on it.
    std::optional<HeldState> StateBeforeCycle() const;
    // The latest state the watch kept (the held ones and the marks between them) of an
    // iteration from first to last, to run a copy on from there.
    std::optional<HeldState> KeptState(uint64_t first, uint64_t last) const;

private:
    static int32_t StepsBefore(int32_t step) { return FormulaSystem::StepsAfter(step, -1); }
    static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
    // A quiet NaN's bits, which no defined value has: no probe is taken for the held state
    // while nothing is held.
    static constexpr uint32_t NoFirst = 0x7fc00001u;
    // Iteration numbers start at 1: no iteration is due anything.
    static constexpr uint64_t NoEvent = 0;
    // Before the run's first iteration (of step step), whose source is held as the start state.
    void Begin(const float* values, const double* doubles, const uint8_t* undefined, int32_t step);
    // The state iteration number made (values numbered from 1, doubles in double precision)
    // compared with the held one, and held or marked, as they are due.
    void Notice(uint64_t number, int32_t step, const float* values, const double* doubles,
                const uint8_t* undefined);
    // The state held (number 0: the start state), the one held before it kept as Earlier.
    void Hold(const float* values, const double* doubles, const uint8_t* undefined, uint64_t number,
              int32_t step);
    // At a hold or a mark: the state held, after Power states compared with the held one, for
    // twice as many; otherwise kept as a mark, from which a locator's copy can run.
    void Mark(uint64_t number, int32_t step, const float* values, const double* doubles,
              const uint8_t* undefined);
    // The kept state in slot at of values, doubles and flags.
    HeldState KeptAt(std::size_t at, uint64_t number, int32_t step,
                     const std::vector<float>& values, const std::vector<double>& doubles,
                     const std::vector<uint8_t>& flags) const;
    // A state into slot at of values (single) or doubles (double), and flags.
    void Keep(std::size_t at, const float* fromValues, const double* fromDoubles,
              const uint8_t* fromFlags, std::vector<float>& values, std::vector<double>& doubles,
              std::vector<uint8_t>& flags) const;

    int N;
    bool Enabled;
    bool Wide; // the model's states are doubles
    bool Found = false;
    // Idle: not enabled, or a period found; Starting: before the run's first iteration.
    enum : uint8_t { Idle, Starting, Watching } Mode = Idle;
    int Probe = 1;                // the first variable the held state has defined
    uint32_t HeldFirst = NoFirst; // the bits of the held state's probe, as a float
    uint64_t NextEvent = NoEvent; // the iteration due a hold or a mark (or the run's start: 1)
    uint64_t Power = 1;           // the held state is compared with Power states after it
    uint64_t Stride = 1;          // the states between two marks
    uint64_t Length = 0;          // the period, once found
    uint64_t Observed = 0;        // by ObserveCall
    int32_t Start = 0;
    // Held and Earlier in one buffer of two states of N + 1, at HeldAt and EarlierAt: a hold
    // trades their places and copies one state. Values in single precision, Doubles in double.
    std::vector<float> HeldValues;
    std::vector<double> HeldDoubles;
    std::vector<uint8_t> HeldFlags;
    std::size_t HeldAt = 0;
    std::size_t EarlierAt = 0;
    uint64_t HeldNumber = 0;
    bool HasEarlier = false;
    uint64_t EarlierNumber = 0;
    int32_t EarlierStep = 0;
    int32_t HeldStep = 0;
    // Up to MarksEach - 1 states at every Stride after Held (once Power is MarksFrom), and as many
    // after Earlier: slots [CurrentMarks, CurrentMarks + MarksEach) are Held's, the other half
    // Earlier's.
    static constexpr int MarksEach = 8;
    static constexpr uint64_t MarksFrom = 4096; // the least Power with marks
    int CurrentMarks = 0;
    int MarkCount[2] = {0, 0};
    std::vector<float> MarkValues;      // 2 MarksEach states of N + 1, in single precision
    std::vector<double> MarkDoubles;    // the same in double
    std::vector<uint8_t> MarkUndefined; // the same
    std::vector<uint64_t> MarkNumbers;  // 2 MarksEach
    std::vector<int32_t> MarkSteps;     // 2 MarksEach
};

// Per worker: two copies of a model, made once, that run an orbit again to find where its cycle
// begins.
class CycleLocator {
public:
    explicit CycleLocator(const FormulaSystem& model);

    // The first iteration from which the orbit of start (a model with the same formulas, at the
    // state the orbit began from) repeats itself with period, when it does within limit
    // iterations; nothing when stop ended the search. startStep is the step number of the start
    // state. hare, when given, is a state of that orbit from which the copy that runs period
    // iterations ahead starts instead (of an iteration up to period).
    std::optional<OrbitCycle> Locate(const FormulaSystem& start, int32_t startStep, uint64_t period,
                                     uint64_t limit, const std::atomic<bool>* stop = nullptr,
                                     const std::optional<HeldState>& hare = std::nullopt);
    // The same from a state of that orbit (model gives the values it runs with) before which
    // the cycle does not begin (hare then of an iteration from from's up to period after it).
    std::optional<OrbitCycle> LocateFrom(const FormulaSystem& model, const HeldState& from,
                                         uint64_t period, uint64_t limit,
                                         const std::atomic<bool>* stop = nullptr,
                                         const std::optional<HeldState>& hare = std::nullopt);

private:
    // The tortoise at the state of iteration first (step firstStep), the hare at that of
    // iteration hareAt, up to period later: the search.
    std::optional<OrbitCycle> Search(int n, uint64_t first, int32_t firstStep, uint64_t hareAt,
                                     uint64_t period, uint64_t limit,
                                     const std::atomic<bool>* stop);

    std::unique_ptr<FormulaSystem> Tortoise;
    std::unique_ptr<FormulaSystem> Hare;
};

// Per worker of a sweep that looks for cycles: the watch of each point's run and the locator
// of its cycle, made once.
class PointCycles {
public:
    explicit PointCycles(const FormulaSystem& model) : Watch(model), Locator(model) {}

    // Before a point's run: the watch to show its iterations.
    CycleWatch* Begin() {
        Watch.Restart();
        return &Watch;
    }
    // After it: the cycle the run ended on, looked for within limit iterations of the point's
    // start; model is the worker's, which is put back to its initial state for that.
    std::optional<OrbitCycle> End(FormulaSystem& model, uint64_t limit,
                                  const std::atomic<bool>* stop = nullptr);

private:
    CycleWatch Watch;
    CycleLocator Locator;
};

// The cycle of the run watch looked at, located; nothing when there is none (or stop ended
// the search). start is the model at the state the run began from.
std::optional<OrbitCycle> CycleOfRun(const CycleWatch& watch, CycleLocator& locator,
                                     const FormulaSystem& start, uint64_t limit,
                                     const std::atomic<bool>* stop = nullptr);

// ",cycle_from,cycle_period" of a point whose cycles are asked for (empty fields when its orbit
// ended on no cycle), nothing without.
inline std::string CycleFields(bool asked, const std::optional<OrbitCycle>& cycle) {
    if (!asked)
        return {};
    if (!cycle)
        return ",,";
    return "," + std::to_string(cycle->FromStep) + "," + std::to_string(cycle->Period);
}

inline const char* CycleHeader(bool asked) {
    return asked ? ",cycle_from,cycle_period" : "";
}

} // namespace zorv
