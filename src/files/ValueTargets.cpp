/*
 * Finds a model's constants and start values by name, and reads or sets them through one small
 * target type. A setting arrives either as text, through ApplySettingFor and the initial values
 * reader, or as a number, through GiveValue. Both work on the InitialState record, whose flags
 * tell which values have been given, and both reset the model once all are defined. Indices start
 * at 1 throughout.
 */
#include "files/ValueTargets.h"

#include "files/Identifier.h"
#include "files/LineSource.h"

#include <string>
#include <vector>

namespace zorv {

std::optional<ValueTarget> FindValueTarget(const FormulaSystem& model, std::string_view name) {
    std::string normal(name);
    if (!NormalizeIdentifier(normal))
        return std::nullopt;
    // Bounded by the count and by the size of the list, so a list shorter than the count is not
    // read past its end. The variables come first, so a name that is also a constant's means the
    // variable.
    for (int16_t i = 1; i <= model.VarCount && static_cast<std::size_t>(i) < model.VarNames.size();
         ++i) {
        if (model.VarNames[static_cast<std::size_t>(i)] == normal)
            return ValueTarget{ValueTarget::Kind::StartValue, i};
    }
    for (int16_t i = 1;
         i <= model.ConstCount && static_cast<std::size_t>(i) < model.ConstNames.size(); ++i) {
        if (model.ConstNames[static_cast<std::size_t>(i)] == normal)
            return ValueTarget{ValueTarget::Kind::Constant, i};
    }
    return std::nullopt;
}

void SetValue(FormulaSystem& model, ValueTarget target, double value) {
    if (target.Is == ValueTarget::Kind::Constant)
        model.SetConstValue(target.Index, value);
    else
        model.SetStartValue(target.Index, value);
}

double ValueInPrecision(const FormulaSystem& model, ValueTarget target) {
    return target.Is == ValueTarget::Kind::Constant ? model.ConstValue(target.Index)
                                                    : model.StartValue(target.Index);
}

float ValueOf(const FormulaSystem& model, ValueTarget target) {
    const std::vector<float>& values =
        target.Is == ValueTarget::Kind::Constant ? model.ConstValues : model.InitialValues;
    const auto slot = static_cast<std::size_t>(target.Index);
    // An index beyond the stored values reads as zero.
    return slot < values.size() ? values[slot] : 0.0f;
}

bool ApplySetting(InitialState& state, std::string_view line) {
    return ApplySettingFor(state, line) == ValuesLine::Accepted;
}

ValuesLine ApplySettingFor(InitialState& state, std::string_view line) {
    if (state.Model == nullptr)
        return ValuesLine::NoModel;
    // Has to come before the reader, which stores its value in the run state.
    state.Model->PrepareRunState();
    const ValuesLine verdict = ReadInitialValuesLineFor(state, LineAsRead(line));
    // Checked whatever the verdict: a refused line also resets the model if all values were
    // already defined.
    if (state.AllDefined())
        state.Model->ResetToInitialState();
    return verdict;
}

namespace {

// A template so that GiveValue gets flags it can write and GivenValue, with a const state, gets
// read-only ones.
template <typename State> auto& GivenFlags(State& state, ValueTarget target) {
    return target.Is == ValueTarget::Kind::Constant ? state.ConstDefined : state.VarDefined;
}

} // namespace

void GiveValue(InitialState& state, ValueTarget target, double value) {
    std::vector<uint8_t>& given = GivenFlags(state, target);
    const auto slot = static_cast<std::size_t>(target.Index);
    // Without a model, or with an index beyond the flags, nothing is set or marked. Unlike
    // ApplySettingFor, this function does not prepare the run state; that must have been done
    // before.
    if (state.Model == nullptr || slot >= given.size())
        return;
    SetValue(*state.Model, target, value);
    // Marked before AllDefined is asked, so the last missing value itself brings about the reset.
    given[slot] = 1;
    if (state.AllDefined())
        state.Model->ResetToInitialState();
}

std::optional<float> GivenValue(const InitialState& state, ValueTarget target) {
    const std::vector<uint8_t>& given = GivenFlags(state, target);
    const auto slot = static_cast<std::size_t>(target.Index);
    // The flag decides, not the stored number, so a value of 0 that was given differs from one not
    // given.
    if (state.Model == nullptr || slot >= given.size() || !given[slot])
        return std::nullopt;
    return ValueOf(*state.Model, target);
}

int SignedIndex(ValueTarget target) {
    return target.Is == ValueTarget::Kind::Constant ? -target.Index : target.Index;
}

std::optional<ValueTarget> TargetOfSignedIndex(const FormulaSystem& model, int index) {
    // The range is checked before narrowing to 16 bits; otherwise 65537 would turn into variable
    // 1.
    if (index > 0 && index <= model.VarCount)
        return ValueTarget{ValueTarget::Kind::StartValue, static_cast<int16_t>(index)};
    // Constant 3 is -3 as a signed index and comes back here as index 3.
    if (index < 0 && -index <= model.ConstCount)
        return ValueTarget{ValueTarget::Kind::Constant, static_cast<int16_t>(-index)};
    return std::nullopt;
}

} // namespace zorv
