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

CycleWatch::CycleWatch(const FormulaSystem& model)
    : N(model.VarCount), Enabled(model.VarCount > 0 && !ReadsStepNumber(model)),
      Mode(Enabled ? Starting : Idle) {
    const auto size = static_cast<std::size_t>(std::max<int>(N, 0) + 1);
    Held.assign(size, 0.0f);
    HeldUndefined.assign(size, 0);
    Earlier.assign(size, 0.0f);
    EarlierUndefined.assign(size, 0);
}

void CycleWatch::Restart() {
    Found = false;
    Mode = Enabled ? Starting : Idle;
    Power = 1;
    Left = 1;
    Length = 0;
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
        std::swap(Held, Earlier);
        std::swap(HeldUndefined, EarlierUndefined);
        EarlierNumber = HeldNumber;
        EarlierStep = HeldStep;
        HasEarlier = true;
    }
    std::copy(values + 1, values + N + 1, Held.begin() + 1);
    std::copy(undefined + 1, undefined + N + 1, HeldUndefined.begin() + 1);
    HeldFirst = Bits(Held[1]);
    HeldNumber = number;
    HeldStep = step;
    if (number == 0)
        Start = step;
}

void CycleWatch::HoldNext(const Iteration& it) {
    Hold(it.Values, it.Undefined, it.Number, it.Step);
    Power *= 2;
    Left = Power;
}

std::optional<HeldState> CycleWatch::StateBeforeCycle() const {
    // The earlier state was compared with the HeldNumber - EarlierNumber states after it.
    if (!Found || !HasEarlier || Length > HeldNumber - EarlierNumber)
        return std::nullopt;
    return HeldState{Earlier.data(), EarlierUndefined.data(), EarlierNumber, EarlierStep};
}

CycleLocator::CycleLocator(const FormulaSystem& model)
    : Tortoise(model.Copy()), Hare(model.Copy()) {}

std::optional<OrbitCycle> CycleLocator::Locate(const FormulaSystem& start, int32_t startStep,
                                               uint64_t period, uint64_t limit,
                                               const std::atomic<bool>* stop) {
    TakeRunState(*Tortoise, start);
    TakeRunState(*Hare, start);
    return Search(start.VarCount, 0, startStep, period, limit, stop);
}

std::optional<OrbitCycle> CycleLocator::LocateFrom(const FormulaSystem& model,
                                                   const HeldState& from, uint64_t period,
                                                   uint64_t limit, const std::atomic<bool>* stop) {
    const int n = model.VarCount;
    for (FormulaSystem* copy : {Tortoise.get(), Hare.get()}) {
        TakeRunState(*copy, model);
        std::copy(from.Values + 1, from.Values + n + 1, copy->Values.begin() + 1);
        std::copy(from.Undefined + 1, from.Undefined + n + 1, copy->Undefined.begin() + 1);
        copy->StepCounter = from.Step;
    }
    return Search(n, from.Number, from.Step, period, limit, stop);
}

std::optional<OrbitCycle> CycleLocator::Search(int n, uint64_t first, int32_t firstStep,
                                               uint64_t period, uint64_t limit,
                                               const std::atomic<bool>* stop) {
    StateStream tortoise(*Tortoise);
    StateStream hare(*Hare);
    const float* t = nullptr;
    const uint8_t* tu = nullptr;
    const float* h = nullptr;
    const uint8_t* hu = nullptr;
    if (!tortoise.Next(t, tu))
        return std::nullopt;
    for (uint64_t k = 0; k <= period; ++k)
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
    if (const std::optional<HeldState> earlier = watch.StateBeforeCycle())
        return locator.LocateFrom(start, *earlier, *period, limit, stop);
    return locator.Locate(start, watch.StartStep(), *period, limit, stop);
}

} // namespace zorv
