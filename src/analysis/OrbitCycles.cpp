#include "analysis/OrbitCycles.h"

#include "model/StopAsked.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorv {

namespace {

// The states of a model's run one after another, from the state it is in (state 0), read from
// the step buffers of its engine calls as Iterate reads them.
class StateStream {
public:
    explicit StateStream(FormulaSystem& model) : Model(model) {}

    // The next state into values and undefined; false when the run cannot go on.
    bool Next(const float*& values, const uint8_t*& undefined) {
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
                values = Model.PrevValues.data();
                undefined = Model.PrevUndefined.data();
                return true;
            }
        }
        ++Buffer;
        values = Model.Buffers[static_cast<std::size_t>(Buffer)].data();
        // Only the last iteration of a call can have made a variable undefined.
        undefined = Buffer == Filled ? Model.Undefined.data() : Model.PrevUndefined.data();
        return true;
    }

private:
    FormulaSystem& Model;
    bool Started = false;
    int Buffer = 0;
    int Filled = 0;
};

// copy takes the run state (and the values it runs with) of model.
void TakeRunState(FormulaSystem& copy, const FormulaSystem& model) {
    copy.ConstValues = model.ConstValues;
    copy.InitialValues = model.InitialValues;
    copy.Values = model.Values;
    copy.Undefined = model.Undefined;
    copy.StepCounter = model.StepCounter;
    copy.BufferCount = 0;
}

// copy at a state of model's orbit.
void PlaceAt(FormulaSystem& copy, const FormulaSystem& model, const HeldState& state) {
    const int n = model.VarCount;
    TakeRunState(copy, model);
    std::copy(state.Values + 1, state.Values + n + 1, copy.Values.begin() + 1);
    std::copy(state.Undefined + 1, state.Undefined + n + 1, copy.Undefined.begin() + 1);
    copy.StepCounter = state.Step;
}

} // namespace

bool SameState(int n, const float* values, const uint8_t* undefined, const float* otherValues,
               const uint8_t* otherUndefined) {
    for (int i = 1; i <= n; ++i) {
        if (undefined[i] != otherUndefined[i])
            return false;
        // Bits, not numbers: -0 and 0 may lead apart.
        if (!undefined[i] && std::memcmp(values + i, otherValues + i, sizeof(float)) != 0)
            return false;
    }
    return true;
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

// The watch compares the float state; a double-precision model's orbit may repeat its rounded
// floats where its doubles do not, so it is not watched rather than told of a cycle it lacks.
CycleWatch::CycleWatch(const FormulaSystem& model)
    : N(model.VarCount),
      Enabled(model.VarCount > 0 && !ReadsStepNumber(model) && !model.IsDouble()),
      Mode(Enabled ? Starting : Idle) {
    const auto size = static_cast<std::size_t>(std::max<int>(N, 0) + 1);
    HeldValues.assign(2 * size, 0.0f);
    HeldFlags.assign(2 * size, 0);
    EarlierAt = size;
    MarkValues.assign(2 * MarksEach * size, 0.0f);
    MarkUndefined.assign(2 * MarksEach * size, 0);
    MarkNumbers.assign(2 * MarksEach, 0);
    MarkSteps.assign(2 * MarksEach, 0);
}

void CycleWatch::Restart() {
    Found = false;
    Mode = Enabled ? Starting : Idle;
    Power = 1;
    Done = 0;
    Stride = 1;
    Left = 1;
    Length = 0;
    MarkCount[0] = MarkCount[1] = 0;
    Observed = 0;
    Start = 0;
    HasEarlier = false;
}

void CycleWatch::ObserveCall(const FormulaSystem& model) {
    const int filled = model.BufferCount;
    for (int k = 1; k <= filled && Mode != Idle; ++k) {
        Iteration it;
        it.Number = ++Observed;
        it.Step = model.StepOfBuffer(k);
        it.Source = k == 1 ? model.PrevValues.data()
                           : model.Buffers[static_cast<std::size_t>(k - 1)].data();
        it.Values = model.Buffers[static_cast<std::size_t>(k)].data();
        it.SourceUndefined = model.PrevUndefined.data();
        it.Undefined = k == filled ? model.Undefined.data() : model.PrevUndefined.data();
        Observe(it);
    }
}

void CycleWatch::Hold(const float* values, const uint8_t* undefined, uint64_t number,
                      int32_t step) {
    if (number > 0) {
        std::swap(HeldAt, EarlierAt);
        EarlierNumber = HeldNumber;
        EarlierStep = HeldStep;
        HasEarlier = true;
    }
    float* held = HeldValues.data() + HeldAt;
    std::copy(values + 1, values + N + 1, held + 1);
    std::copy(undefined + 1, undefined + N + 1, HeldFlags.data() + HeldAt + 1);
    HeldFirst = Bits(held[1]);
    HeldNumber = number;
    HeldStep = step;
    if (number == 0)
        Start = step;
}

bool CycleWatch::Begin(const Iteration& it) {
    if (Mode == Idle)
        return false;
    Hold(it.Source, it.SourceUndefined, 0, StepsBefore(it.Step));
    Mode = Watching;
    return true;
}

bool CycleWatch::Matches(const Iteration& it) {
    if (!SameState(N, it.Values, it.Undefined, HeldValues.data() + HeldAt,
                   HeldFlags.data() + HeldAt))
        return false;
    Length = Done + (Stride - Left) + 1;
    Found = true;
    Mode = Idle;
    return true;
}

void CycleWatch::Mark(const Iteration& it) {
    Done += Stride;
    if (Done == Power) {
        Hold(it.Values, it.Undefined, it.Number, it.Step);
        Power *= 2;
        Done = 0;
        // The marks after the new Earlier stay; those before it go.
        CurrentMarks = MarksEach - CurrentMarks;
        MarkCount[CurrentMarks / MarksEach] = 0;
    } else {
        const int slot = CurrentMarks + MarkCount[CurrentMarks / MarksEach]++;
        const std::size_t size = static_cast<std::size_t>(N) + 1;
        std::copy(it.Values + 1, it.Values + N + 1,
                  MarkValues.begin() + static_cast<std::ptrdiff_t>(slot * size + 1));
        std::copy(it.Undefined + 1, it.Undefined + N + 1,
                  MarkUndefined.begin() + static_cast<std::ptrdiff_t>(slot * size + 1));
        MarkNumbers[static_cast<std::size_t>(slot)] = it.Number;
        MarkSteps[static_cast<std::size_t>(slot)] = it.Step;
    }
    // Marks pay off only where the locator would run long: a short run makes none.
    Stride = Power >= MarksFrom ? Power / MarksEach : Power;
    Left = Stride;
}

std::optional<HeldState> CycleWatch::KeptState(uint64_t first, uint64_t last) const {
    std::optional<HeldState> kept;
    const auto consider = [&](const HeldState& state) {
        if (state.Number >= first && state.Number <= last && (!kept || state.Number > kept->Number))
            kept = state;
    };
    consider({HeldValues.data() + HeldAt, HeldFlags.data() + HeldAt, HeldNumber, HeldStep});
    if (HasEarlier)
        consider({HeldValues.data() + EarlierAt, HeldFlags.data() + EarlierAt, EarlierNumber,
                  EarlierStep});
    const std::size_t size = static_cast<std::size_t>(N) + 1;
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < MarkCount[half]; ++k) {
            const auto slot = static_cast<std::size_t>(half * MarksEach + k);
            consider({MarkValues.data() + slot * size, MarkUndefined.data() + slot * size,
                      MarkNumbers[slot], MarkSteps[slot]});
        }
    }
    return kept;
}

std::optional<HeldState> CycleWatch::StateBeforeCycle() const {
    // The earlier state was compared with the HeldNumber - EarlierNumber states after it.
    if (!Found || !HasEarlier || Length > HeldNumber - EarlierNumber)
        return std::nullopt;
    return HeldState{HeldValues.data() + EarlierAt, HeldFlags.data() + EarlierAt, EarlierNumber,
                     EarlierStep};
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
    const float* t = nullptr;
    const uint8_t* tu = nullptr;
    const float* h = nullptr;
    const uint8_t* hu = nullptr;
    if (!tortoise.Next(t, tu))
        return std::nullopt;
    for (uint64_t k = hareAt - first; k <= period; ++k)
        if (!hare.Next(h, hu) || ((k & 4095) == 0 && StopAsked(stop)))
            return std::nullopt;
    for (uint64_t from = first; from <= limit; ++from) {
        if (SameState(n, t, tu, h, hu))
            return OrbitCycle{
                from, period,
                FormulaSystem::StepsAfter(firstStep, static_cast<int64_t>(from - first))};
        if ((from & 4095) == 0 && StopAsked(stop))
            return std::nullopt;
        if (!tortoise.Next(t, tu) || !hare.Next(h, hu))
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
