/*
 * Finds where a run starts repeating itself bit for bit, in two stages. During the run, CycleWatch
 * compares each new state with one held state, which it replaces at doubling distances; the first
 * exact match gives the period. Afterwards CycleLocator runs two copies of the model one period
 * apart until their states agree, which is where the cycle begins. The states the watch kept let
 * these copies start part of the way along the orbit, so the watch must not be restarted before
 * the search is over. PointCycles ties the stages together for a sweep.
 */
#include "analysis/OrbitCycles.h"

#include "model/StopAsked.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace zorv {

namespace {

// The states of a model's run one after another, from the state it is in (state 0), read from
// the step buffers of its engine calls as Iterate reads them: Values the floats of a
// single-precision model (Real float), the doubles of a double-precision one (Real double).
template <typename Real> class StateStream {
public:
    explicit StateStream(FormulaSystem& model) : Model(model) {}

    // The next state into Values and Undefined; false when the run cannot go on.
    bool Next() {
        // If the first engine call fills 3 buffers, four calls of Next give states 0 to 3 and the
        // fifth makes the next engine call, whose buffer 1 is state 4.
        if (Buffer < Filled) [[likely]] {
            ++Buffer;
            Values = BufferValues(Buffer);
            // Only the last iteration of a call can have made a variable undefined.
            Undefined = Buffer == Filled ? Model.Undefined.data() : Model.PrevUndefined.data();
            return true;
        }
        // An orbit with every variable undefined has nothing left to compare, so it ends here
        // rather than at an engine call.
        if (Model.AllVariablesUndefined())
            return false;
        Model.Step();
        const bool first = Filled < 0;
        Filled = Model.BufferCount;
        if (Filled < 1)
            return false;
        // Buffer 0 of a later call is the state already given as the last of the call before, so
        // it is skipped by going on to buffer 1. The recursion is one deep, because Filled is at
        // least 1 here.
        Buffer = 0;
        if (!first)
            return Next();
        Values = BufferValues(0);
        Undefined = Model.PrevUndefined.data();
        return true;
    }

    // Both point into the model's own storage and hold only until the next call of Next; a state
    // needed longer has to be copied.
    const Real* Values = nullptr;
    const uint8_t* Undefined = nullptr;

private:
    // Buffer k of the last call, 0 the state it started from.
    const Real* BufferValues(int k) const {
        const auto slot = static_cast<std::size_t>(k);
        if constexpr (std::is_same_v<Real, double>)
            return k == 0 ? Model.DoublePrevValues.data() : Model.DoubleBuffers[slot].data();
        else
            return k == 0 ? Model.PrevValues.data() : Model.Buffers[slot].data();
    }

    FormulaSystem& Model;
    int Buffer = 0;
    int Filled = -1; // before the first call
};

// copy takes the run state (and the values it runs with) of model.
void TakeRunState(FormulaSystem& copy, const FormulaSystem& model) {
    // The formulas are not copied, so both models must already have the same ones. Constants are
    // taken in both precisions, since a sweep may have changed them after the copy was made.
    copy.ConstValues = model.ConstValues;
    copy.InitialValues = model.InitialValues;
    copy.Values = model.Values;
    copy.Undefined = model.Undefined;
    copy.DoubleConstValues = model.DoubleConstValues;
    copy.DoubleInitialValues = model.DoubleInitialValues;
    copy.DoubleValues = model.DoubleValues;
    copy.StepCounter = model.StepCounter;
    // Buffers left from the copy's previous run do not belong to the new state.
    copy.BufferCount = 0;
}

// copy at a state of model's orbit.
void PlaceAt(FormulaSystem& copy, const FormulaSystem& model, const HeldState& state) {
    // The whole run state is taken first for the constants, then the variables, flags and step are
    // overwritten with the held ones. Flags come after the values so that they end as held,
    // whatever setting a value does to them.
    const int n = model.VarCount;
    TakeRunState(copy, model);
    if (state.Doubles != nullptr) {
        for (int16_t i = 1; i <= n; ++i)
            copy.SetValue(i, state.Doubles[i]);
    } else {
        std::copy(state.Values + 1, state.Values + n + 1, copy.Values.begin() + 1);
    }
    std::copy(state.Undefined + 1, state.Undefined + n + 1, copy.Undefined.begin() + 1);
    copy.StepCounter = state.Step;
}

// Bits, not numbers: -0 and 0 may lead apart.
template <typename Real>
bool SameStateOf(int n, const Real* values, const uint8_t* undefined, const Real* otherValues,
                 const uint8_t* otherUndefined) {
    // The bits left in an undefined variable are ignored: two states with the same flags and the
    // same defined values count as equal even if those leftovers differ.
    for (int i = 1; i <= n; ++i) {
        if (undefined[i] != otherUndefined[i])
            return false;
        if (!undefined[i] && std::memcmp(values + i, otherValues + i, sizeof(Real)) != 0)
            return false;
    }
    return true;
}

} // namespace

bool SameState(int n, const float* values, const uint8_t* undefined, const float* otherValues,
               const uint8_t* otherUndefined) {
    return SameStateOf(n, values, undefined, otherValues, otherUndefined);
}

bool SameState(int n, const double* values, const uint8_t* undefined, const double* otherValues,
               const uint8_t* otherUndefined) {
    return SameStateOf(n, values, undefined, otherValues, otherUndefined);
}

// One 't' item in the formula of any variable is enough: equal variables at two different steps
// could then have different successors, and an exact match would prove no cycle.
bool ReadsStepNumber(const FormulaSystem& model) {
    for (int16_t v = 1; v <= model.VarCount && v < static_cast<int16_t>(model.Formulas.size());
         ++v) {
        const CodeList& formula = model.Formulas[static_cast<std::size_t>(v)];
        for (int16_t i = 1; i <= formula.Count(); ++i) {
            const std::optional<CodeItem> item = formula.ItemAt(i);
            if (item && item->Kind == 't')
                return true;
        }
    }
    return false;
}

// Each state takes N + 1 elements, so that indices run from 1 as in the model. For N = 3 the two
// held states begin at 0 and 4, and the 16 mark slots take 64 elements. Only the arrays of the
// model's own precision are allocated.
CycleWatch::CycleWatch(const FormulaSystem& model)
    : N(model.VarCount), Enabled(model.VarCount > 0 && !ReadsStepNumber(model)),
      Wide(model.IsDouble()) {
    const auto size = static_cast<std::size_t>(std::max<int>(N, 0) + 1);
    if (Wide) {
        HeldDoubles.assign(2 * size, 0.0);
        MarkDoubles.assign(2 * MarksEach * size, 0.0);
    } else {
        HeldValues.assign(2 * size, 0.0f);
        MarkValues.assign(2 * MarksEach * size, 0.0f);
    }
    HeldFlags.assign(2 * size, 0);
    EarlierAt = size;
    MarkUndefined.assign(2 * MarksEach * size, 0);
    MarkNumbers.assign(2 * MarksEach, 0);
    MarkSteps.assign(2 * MarksEach, 0);
    Restart();
}

// HeldAt, EarlierAt and CurrentMarks may stay as the last run left them: either half of each
// buffer can serve first, since HasEarlier and the mark counts say that nothing is kept. NextEvent
// = 1 forces the first iteration into the slow path of Observe, where the start state is taken.
void CycleWatch::Restart() {
    Found = false;
    Mode = Enabled ? Starting : Idle;
    Probe = 1;
    HeldFirst = NoFirst;
    NextEvent = Enabled ? 1 : NoEvent;
    Power = 1;
    Stride = 1;
    Length = 0;
    MarkCount[0] = MarkCount[1] = 0;
    Observed = 0;
    Start = 0;
    HasEarlier = false;
}

// Rebuilds the iterations from the buffers of one engine call, each buffer being the source of the
// next. It has to be called after every engine call, before the next one replaces the buffers; a
// skipped call would shift the numbers and so the period.
void CycleWatch::ObserveCall(const FormulaSystem& model) {
    const int filled = model.BufferCount;
    for (int k = 1; k <= filled && Mode != Idle; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        Iteration it;
        it.Number = ++Observed;
        it.Step = model.StepOfBuffer(k);
        it.Source = k == 1 ? model.PrevValues.data() : model.Buffers[slot - 1].data();
        it.Values = model.Buffers[slot].data();
        if (Wide) {
            it.DoubleSource =
                k == 1 ? model.DoublePrevValues.data() : model.DoubleBuffers[slot - 1].data();
            it.DoubleValues = model.DoubleBuffers[slot].data();
        }
        it.SourceUndefined = model.PrevUndefined.data();
        // Only the last buffer can have newly undefined variables; the others still have the flags
        // from before the call.
        it.Undefined = k == filled ? model.Undefined.data() : model.PrevUndefined.data();
        Observe(it);
    }
}

// Here at is the element where the state begins, not a slot number. Element 0 of each state stays
// unused, so that a pointer to its beginning can be indexed from 1.
void CycleWatch::Keep(std::size_t at, const float* fromValues, const double* fromDoubles,
                      const uint8_t* fromFlags, std::vector<float>& values,
                      std::vector<double>& doubles, std::vector<uint8_t>& flags) const {
    const auto offset = static_cast<std::ptrdiff_t>(at + 1);
    if (Wide)
        std::copy(fromDoubles + 1, fromDoubles + N + 1, doubles.begin() + offset);
    else
        std::copy(fromValues + 1, fromValues + N + 1, values.begin() + offset);
    std::copy(fromFlags + 1, fromFlags + N + 1, flags.begin() + offset);
}

// Nothing is copied: the result points into the watch's arrays and is good until a later hold or
// mark, or a new run, overwrites that place.
HeldState CycleWatch::KeptAt(std::size_t at, uint64_t number, int32_t step,
                             const std::vector<float>& values, const std::vector<double>& doubles,
                             const std::vector<uint8_t>& flags) const {
    HeldState state;
    state.Values = Wide ? nullptr : values.data() + at;
    state.Doubles = Wide ? doubles.data() + at : nullptr;
    state.Undefined = flags.data() + at;
    state.Number = number;
    state.Step = step;
    return state;
}

void CycleWatch::Hold(const float* values, const double* doubles, const uint8_t* undefined,
                      uint64_t number, int32_t step) {
    if (number > 0) {
        // The swap comes before the copy, so the state held until now survives as Earlier and the
        // new one overwrites the older of the two. The start state (number 0) has no predecessor
        // and makes no swap.
        std::swap(HeldAt, EarlierAt);
        EarlierNumber = HeldNumber;
        EarlierStep = HeldStep;
        HasEarlier = true;
    }
    Keep(HeldAt, values, doubles, undefined, HeldValues, HeldDoubles, HeldFlags);
    // Flags are only ever set in a run: a state the same as the held one has the probe defined.
    // A held state with none defined is the run's last (every variable undefined ends it).
    Probe = 1;
    // With flags 1, 0, 0 for variables 1 to 3 the probe is variable 2. The bound keeps it at N
    // when all are undefined.
    while (Probe < N && undefined[Probe])
        ++Probe;
    HeldFirst = Bits(values[Probe]);
    HeldNumber = number;
    HeldStep = step;
    if (number == 0)
        Start = step;
}

// The source of iteration 1 is state 0, made one step earlier. Holding it lets an orbit that
// returns to its very start be recognised.
void CycleWatch::Begin(const float* values, const double* doubles, const uint8_t* undefined,
                       int32_t step) {
    Hold(values, doubles, undefined, 0, StepsBefore(step));
    Mode = Watching;
}

// The comparison comes before the hold: the state due to replace the held one is itself the last
// to be compared with it, and a period equal to Power would otherwise be missed.
void CycleWatch::Notice(uint64_t number, int32_t step, const float* values, const double* doubles,
                        const uint8_t* undefined) {
    // Observe tests only a number and some bits, so an idle watch can still be called here when a
    // value happens to have the bits of NoFirst.
    if (Mode != Watching)
        return;
    if (Bits(values[Probe]) == HeldFirst) {
        const std::size_t at = HeldAt;
        const bool same =
            Wide ? SameState(N, doubles, undefined, HeldDoubles.data() + at, HeldFlags.data() + at)
                 : SameState(N, values, undefined, HeldValues.data() + at, HeldFlags.data() + at);
        if (same) {
            // Every state after the held one has been compared with it in turn, so the first match
            // is the least period: held at 7 and met again at 10 gives 3.
            Length = number - HeldNumber;
            Found = true;
            Mode = Idle;
            // Clearing both triggers lets the rest of the run pass through the quick test in
            // Observe.
            NextEvent = NoEvent;
            HeldFirst = NoFirst;
            return;
        }
    }
    if (number == NextEvent)
        Mark(number, step, values, doubles, undefined);
}

// Holds fall at iterations 1, 3, 7, 15 and so on, with Power doubling each time. The hold at 4095
// sets Power to 4096 and Stride to 512, so marks follow at 4607, 5119 up to 7679, seven in all,
// and 8191 is the next hold.
void CycleWatch::Mark(uint64_t number, int32_t step, const float* values, const double* doubles,
                      const uint8_t* undefined) {
    if (number - HeldNumber == Power) {
        Hold(values, doubles, undefined, number, step);
        Power *= 2;
        // The marks after the new Earlier stay; those before it go.
        CurrentMarks = MarksEach - CurrentMarks;
        MarkCount[CurrentMarks / MarksEach] = 0;
    } else {
        const int slot = CurrentMarks + MarkCount[CurrentMarks / MarksEach]++;
        const std::size_t size = static_cast<std::size_t>(N) + 1;
        Keep(static_cast<std::size_t>(slot) * size, values, doubles, undefined, MarkValues,
             MarkDoubles, MarkUndefined);
        MarkNumbers[static_cast<std::size_t>(slot)] = number;
        MarkSteps[static_cast<std::size_t>(slot)] = step;
    }
    // Marks pay off only where the locator would run long: a short run makes none.
    Stride = Power >= MarksFrom ? Power / MarksEach : Power;
    NextEvent = number + Stride;
}

// Takes the highest number within the bounds, both included, from the held state, the earlier one
// and both halves of marks. The slots are in no overall order, so each is looked at.
std::optional<HeldState> CycleWatch::KeptState(uint64_t first, uint64_t last) const {
    std::optional<HeldState> kept;
    const auto consider = [&](const HeldState& state) {
        if (state.Number >= first && state.Number <= last && (!kept || state.Number > kept->Number))
            kept = state;
    };
    consider(KeptAt(HeldAt, HeldNumber, HeldStep, HeldValues, HeldDoubles, HeldFlags));
    if (HasEarlier)
        consider(KeptAt(EarlierAt, EarlierNumber, EarlierStep, HeldValues, HeldDoubles, HeldFlags));
    const std::size_t size = static_cast<std::size_t>(N) + 1;
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < MarkCount[half]; ++k) {
            const auto slot = static_cast<std::size_t>(half * MarksEach + k);
            consider(KeptAt(slot * size, MarkNumbers[slot], MarkSteps[slot], MarkValues,
                            MarkDoubles, MarkUndefined));
        }
    }
    return kept;
}

// Suppose states 3 and 7 were held, so 3 was compared with 4 to 7. A period of 3 would have shown
// at 6 had state 3 been on the cycle, so the cycle begins later. A period of 6 would have shown
// only at 9, which was never compared with 3, so nothing can be said and the result is empty.
std::optional<HeldState> CycleWatch::StateBeforeCycle() const {
    // The earlier state was compared with the HeldNumber - EarlierNumber states after it.
    if (!Found || !HasEarlier || Length > HeldNumber - EarlierNumber)
        return std::nullopt;
    return KeptAt(EarlierAt, EarlierNumber, EarlierStep, HeldValues, HeldDoubles, HeldFlags);
}

CycleLocator::CycleLocator(const FormulaSystem& model)
    : Tortoise(model.Copy()), Hare(model.Copy()) {}

// The tortoise has to start at iteration 0, as the cycle may begin there. The hare only has to
// reach iteration period, so a kept state on the way saves it the iterations before.
std::optional<OrbitCycle> CycleLocator::Locate(const FormulaSystem& start, int32_t startStep,
                                               uint64_t period, uint64_t limit,
                                               const std::atomic<bool>* stop,
                                               const std::optional<HeldState>& hare) {
    TakeRunState(*Tortoise, start);
    TakeRunState(*Hare, start);
    if (hare)
        PlaceAt(*Hare, start, *hare);
    return Search(start.VarCount, 0, startStep, hare ? hare->Number : 0, period, limit, stop);
}

// Numbers go on counting from the orbit's start, not from the held state, so limit and the
// result's From mean the same as in Locate.
std::optional<OrbitCycle> CycleLocator::LocateFrom(const FormulaSystem& model,
                                                   const HeldState& from, uint64_t period,
                                                   uint64_t limit, const std::atomic<bool>* stop,
                                                   const std::optional<HeldState>& hare) {
    PlaceAt(*Tortoise, model, from);
    PlaceAt(*Hare, model, hare ? *hare : from);
    return Search(model.VarCount, from.Number, from.Step, hare ? hare->Number : from.Number, period,
                  limit, stop);
}

namespace {

// The search of CycleLocator::Search over the runs of tortoise and hare.
template <typename Real>
std::optional<OrbitCycle> SearchStates(FormulaSystem& tortoiseModel, FormulaSystem& hareModel,
                                       int n, uint64_t first, int32_t firstStep, uint64_t hareAt,
                                       uint64_t period, uint64_t limit,
                                       const std::atomic<bool>* stop) {
    StateStream<Real> tortoise(tortoiseModel);
    StateStream<Real> hare(hareModel);
    if (!tortoise.Next())
        return std::nullopt;
    // The first Next gives the state at hareAt itself, so the loop includes period. With first 3,
    // period 3 and hareAt 5, k takes 2 and 3, and the hare ends at state 6, one period ahead of
    // the tortoise.
    for (uint64_t k = hareAt - first; k <= period; ++k)
        if (!hare.Next() || ((k & 4095) == 0 && StopAsked(stop)))
            return std::nullopt;
    // Both move one state per turn and stay a period apart. Once two such states are equal all
    // later pairs are too, so the first equal pair marks the beginning of the cycle.
    for (uint64_t from = first; from <= limit; ++from) {
        // Most pairs differ in their first value, defined in both: that settles them here.
        const bool alike = tortoise.Undefined[1] != 0 || hare.Undefined[1] != 0 ||
                           std::memcmp(tortoise.Values + 1, hare.Values + 1, sizeof(Real)) == 0;
        // An undefined first value in either state proves nothing by its bits, so such a pair is
        // left to the full comparison.
        if (alike && SameState(n, tortoise.Values, tortoise.Undefined, hare.Values, hare.Undefined))
            return OrbitCycle{
                // firstStep belongs to iteration first, so only the iterations made since then are
                // added: from 5 with first 3 is two steps on.
                from, period,
                FormulaSystem::StepsAfter(firstStep, static_cast<int64_t>(from - first))};
        if ((from & 4095) == 0 && StopAsked(stop))
            return std::nullopt;
        if (!tortoise.Next() || !hare.Next())
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Both copies come from the same model, so the tortoise's precision decides for the hare as well.
std::optional<OrbitCycle> CycleLocator::Search(int n, uint64_t first, int32_t firstStep,
                                               uint64_t hareAt, uint64_t period, uint64_t limit,
                                               const std::atomic<bool>* stop) {
    if (Tortoise->IsDouble())
        return SearchStates<double>(*Tortoise, *Hare, n, first, firstStep, hareAt, period, limit,
                                    stop);
    return SearchStates<float>(*Tortoise, *Hare, n, first, firstStep, hareAt, period, limit, stop);
}

// A run without a period leaves the model as it was. Otherwise it is reset, because the search may
// have to run the orbit again from its start.
std::optional<OrbitCycle> PointCycles::End(FormulaSystem& model, uint64_t limit,
                                           const std::atomic<bool>* stop) {
    if (!Watch.Period())
        return std::nullopt;
    model.ResetToInitialState();
    return CycleOfRun(Watch, Locator, model, limit, stop);
}

// The search uses states inside the watch, so the watch must still hold this run, and start must
// have the constants the run was made with.
std::optional<OrbitCycle> CycleOfRun(const CycleWatch& watch, CycleLocator& locator,
                                     const FormulaSystem& start, uint64_t limit,
                                     const std::atomic<bool>* stop) {
    const std::optional<uint64_t> period = watch.Period();
    if (!period)
        return std::nullopt;
    // From the earlier held state where the cycle cannot have begun before it: the search is
    // shorter by twice its iterations.
    // The hare from the latest state kept up to the period after the tortoise's.
    if (const std::optional<HeldState> earlier = watch.StateBeforeCycle())
        return locator.LocateFrom(start, *earlier, *period, limit, stop,
                                  watch.KeptState(earlier->Number, earlier->Number + *period));
    // The range begins at 1 because a hare without a kept state starts from the start state
    // anyway, and ends at period because a later state would put it too far ahead of a tortoise at
    // 0.
    return locator.Locate(start, watch.StartStep(), *period, limit, stop,
                          watch.KeptState(1, *period));
}

} // namespace zorv
