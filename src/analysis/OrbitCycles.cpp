#include "analysis/OrbitCycles.h"

#include "model/StopAsked.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorv {

namespace {

// The states of a model's run one after another, from the state it is in (state 0), read from
// the step buffers of its engine calls as Iterate reads them: the values in the model's
// precision (see HeldState).
class StateStream {
public:
    explicit StateStream(FormulaSystem& model) : Model(model), Wide(model.IsDouble()) {}

    // The next state into state; false when the run cannot go on.
    bool Next(HeldState& state) {
        if (!Started || Buffer == Filled) {
            if (Model.AllVariablesUndefined())
                return false;
            Model.Step();
            Filled = Model.BufferCount;
            if (Filled < 1)
                return false;
            Buffer = 0;
            if (!Started) {
                Started = true;
                Lend(state, Model.PrevValues, Model.DoublePrevValues, Model.PrevUndefined);
                return true;
            }
        }
        ++Buffer;
        const auto k = static_cast<std::size_t>(Buffer);
        // Only the last iteration of a call can have made a variable undefined.
        Lend(state, Model.Buffers[k], Model.DoubleBuffers[k],
             Buffer == Filled ? Model.Undefined : Model.PrevUndefined);
        return true;
    }

private:
    void Lend(HeldState& state, const std::vector<float>& values,
              const std::vector<double>& doubles, const std::vector<uint8_t>& undefined) const {
        state.Values = Wide ? nullptr : values.data();
        state.Doubles = Wide ? doubles.data() : nullptr;
        state.Undefined = undefined.data();
    }

    FormulaSystem& Model;
    bool Wide;
    bool Started = false;
    int Buffer = 0;
    int Filled = 0;
};

// Two states of one model's orbit are the same.
bool SameStates(int n, const HeldState& a, const HeldState& b) {
    if (a.Doubles != nullptr)
        return SameState(n, a.Doubles, a.Undefined, b.Doubles, b.Undefined);
    return SameState(n, a.Values, a.Undefined, b.Values, b.Undefined);
}

// copy takes the run state (and the values it runs with) of model.
void TakeRunState(FormulaSystem& copy, const FormulaSystem& model) {
    copy.ConstValues = model.ConstValues;
    copy.InitialValues = model.InitialValues;
    copy.Values = model.Values;
    copy.Undefined = model.Undefined;
    copy.DoubleConstValues = model.DoubleConstValues;
    copy.DoubleInitialValues = model.DoubleInitialValues;
    copy.DoubleValues = model.DoubleValues;
    copy.StepCounter = model.StepCounter;
    copy.BufferCount = 0;
}

// copy at a state of model's orbit.
void PlaceAt(FormulaSystem& copy, const FormulaSystem& model, const HeldState& state) {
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

void CycleWatch::Restart() {
    Found = false;
    Mode = Enabled ? Starting : Idle;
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
        it.Undefined = k == filled ? model.Undefined.data() : model.PrevUndefined.data();
        Observe(it);
    }
}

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
        std::swap(HeldAt, EarlierAt);
        EarlierNumber = HeldNumber;
        EarlierStep = HeldStep;
        HasEarlier = true;
    }
    Keep(HeldAt, values, doubles, undefined, HeldValues, HeldDoubles, HeldFlags);
    HeldFirst = Bits(values[1]);
    HeldNumber = number;
    HeldStep = step;
    if (number == 0)
        Start = step;
}

void CycleWatch::Notice(const Iteration& it) {
    if (Mode == Idle)
        return;
    if (Mode == Starting) {
        // Before the run's first iteration: its source held.
        Hold(it.Source, it.DoubleSource, it.SourceUndefined, 0, StepsBefore(it.Step));
        Mode = Watching;
        NextEvent = it.Number;
    }
    if ((it.Undefined[1] || Bits(it.Values[1]) == HeldFirst) && Matches(it))
        return;
    if (it.Number == NextEvent)
        Mark(it);
}

bool CycleWatch::Matches(const Iteration& it) {
    const std::size_t at = HeldAt;
    const bool same =
        Wide ? SameState(N, it.DoubleValues, it.Undefined, HeldDoubles.data() + at,
                         HeldFlags.data() + at)
             : SameState(N, it.Values, it.Undefined, HeldValues.data() + at, HeldFlags.data() + at);
    if (!same)
        return false;
    Length = it.Number - HeldNumber;
    Found = true;
    Mode = Idle;
    NextEvent = NoEvent;
    HeldFirst = NoFirst;
    return true;
}

void CycleWatch::Mark(const Iteration& it) {
    if (it.Number - HeldNumber == Power) {
        Hold(it.Values, it.DoubleValues, it.Undefined, it.Number, it.Step);
        Power *= 2;
        // The marks after the new Earlier stay; those before it go.
        CurrentMarks = MarksEach - CurrentMarks;
        MarkCount[CurrentMarks / MarksEach] = 0;
    } else {
        const int slot = CurrentMarks + MarkCount[CurrentMarks / MarksEach]++;
        const std::size_t size = static_cast<std::size_t>(N) + 1;
        Keep(static_cast<std::size_t>(slot) * size, it.Values, it.DoubleValues, it.Undefined,
             MarkValues, MarkDoubles, MarkUndefined);
        MarkNumbers[static_cast<std::size_t>(slot)] = it.Number;
        MarkSteps[static_cast<std::size_t>(slot)] = it.Step;
    }
    // Marks pay off only where the locator would run long: a short run makes none.
    Stride = Power >= MarksFrom ? Power / MarksEach : Power;
    NextEvent = it.Number + Stride;
}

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

std::optional<HeldState> CycleWatch::StateBeforeCycle() const {
    // The earlier state was compared with the HeldNumber - EarlierNumber states after it.
    if (!Found || !HasEarlier || Length > HeldNumber - EarlierNumber)
        return std::nullopt;
    return KeptAt(EarlierAt, EarlierNumber, EarlierStep, HeldValues, HeldDoubles, HeldFlags);
}

CycleLocator::CycleLocator(const FormulaSystem& model)
    : Tortoise(model.Copy()), Hare(model.Copy()) {}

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

std::optional<OrbitCycle> CycleLocator::LocateFrom(const FormulaSystem& model,
                                                   const HeldState& from, uint64_t period,
                                                   uint64_t limit, const std::atomic<bool>* stop,
                                                   const std::optional<HeldState>& hare) {
    PlaceAt(*Tortoise, model, from);
    PlaceAt(*Hare, model, hare ? *hare : from);
    return Search(model.VarCount, from.Number, from.Step, hare ? hare->Number : from.Number, period,
                  limit, stop);
}

std::optional<OrbitCycle> CycleLocator::Search(int n, uint64_t first, int32_t firstStep,
                                               uint64_t hareAt, uint64_t period, uint64_t limit,
                                               const std::atomic<bool>* stop) {
    StateStream tortoise(*Tortoise);
    StateStream hare(*Hare);
    HeldState t;
    HeldState h;
    if (!tortoise.Next(t))
        return std::nullopt;
    for (uint64_t k = hareAt - first; k <= period; ++k)
        if (!hare.Next(h) || ((k & 4095) == 0 && StopAsked(stop)))
            return std::nullopt;
    for (uint64_t from = first; from <= limit; ++from) {
        if (SameStates(n, t, h))
            return OrbitCycle{
                from, period,
                FormulaSystem::StepsAfter(firstStep, static_cast<int64_t>(from - first))};
        if ((from & 4095) == 0 && StopAsked(stop))
            return std::nullopt;
        if (!tortoise.Next(t) || !hare.Next(h))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<OrbitCycle> PointCycles::End(FormulaSystem& model, uint64_t limit,
                                           const std::atomic<bool>* stop) {
    if (!Watch.Period())
        return std::nullopt;
    model.ResetToInitialState();
    return CycleOfRun(Watch, Locator, model, limit, stop);
}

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
    return locator.Locate(start, watch.StartStep(), *period, limit, stop,
                          watch.KeptState(1, *period));
}

} // namespace zorv
