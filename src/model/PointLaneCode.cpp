/*
 * Moves points between single models and the interleaved arrays of a lane group. MakeGroup sizes
 * the arrays, Load puts a model into one lane, and after Advance, Value reads a lane and Resume
 * writes it back into a model. Wide selects the float or the double arrays throughout.
 */
#include "model/PointLaneCode.h"

namespace zorv {

PointLaneGroup PointLaneCode::MakeGroup() const {
    PointLaneGroup group;
    // One extra row, since variables count from 1: 3 variables over 4 lanes take 16 entries, the
    // first 4 unused.
    const std::size_t state = static_cast<std::size_t>(Vars + 1) * static_cast<std::size_t>(Lanes);
    const std::size_t consts =
        static_cast<std::size_t>(Consts + 1) * static_cast<std::size_t>(Lanes);
    for (int k = 0; k < 2; ++k) {
        if (Wide)
            group.WideState[k].assign(state, 0.0);
        else
            group.State[k].assign(state, 0.0f);
    }
    if (Wide)
        group.WideConsts.assign(consts, 0.0);
    else
        group.Consts.assign(consts, 0.0f);
    return group;
}

void PointLaneCode::Load(PointLaneGroup& group, int lane, const FormulaSystem& model) const {
    // With 4 lanes, variable 2 of lane 1 lies at 2 * 4 + 1 = 9.
    const auto at = [this, lane](int index) {
        return static_cast<std::size_t>(index) * static_cast<std::size_t>(Lanes) +
               static_cast<std::size_t>(lane);
    };
    for (int var = 1; var <= Vars; ++var) {
        const std::size_t slot = static_cast<std::size_t>(var);
        if (Wide)
            group.WideState[group.Newest][at(var)] = model.DoubleValues[slot];
        else
            group.State[group.Newest][at(var)] = model.Values[slot];
    }
    for (int c = 1; c <= Consts; ++c) {
        const std::size_t slot = static_cast<std::size_t>(c);
        if (Wide)
            group.WideConsts[at(c)] = model.DoubleConstValues[slot];
        else
            group.Consts[at(c)] = model.ConstValues[slot];
    }
    // The group has one counter for all lanes, so each Load overwrites it; lanes loaded at
    // different steps would share the last one's number.
    group.Counter = model.StepCounter;
    group.Active |= 1u << lane;
}

double PointLaneCode::Value(const PointLaneGroup& group, int lane, int var, bool before) const {
    // Newest is 0 or 1, so 1 - Newest is the other state. Load does not fill that one.
    const int state = before ? 1 - group.Newest : group.Newest;
    const std::size_t at = static_cast<std::size_t>(var) * static_cast<std::size_t>(Lanes) +
                           static_cast<std::size_t>(lane);
    return Wide ? group.WideState[state][at] : group.State[state][at];
}

void PointLaneCode::Resume(const PointLaneGroup& group, int lane, FormulaSystem& model,
                           bool before) const {
    // Constants are not written back, so the model must already hold those of the lane's point.
    for (int var = 1; var <= Vars; ++var)
        model.SetValue(static_cast<int16_t>(var), Value(group, lane, var, before));
    // The step number has to match the state taken: the state before the newest belongs to one
    // step earlier.
    model.StepCounter = before ? FormulaSystem::StepsAfter(group.Counter, -1) : group.Counter;
}

#if !ZORV_HAS_NATIVE
// This build has no code generator.
std::unique_ptr<PointLaneCode> MakePointLaneCode(const FormulaSystem&) {
    return nullptr;
}
#endif

} // namespace zorv
