// The exit conditions of a run: the step limit and the bounds on single variables, and the
// one-line texts that show them.

#include "model/FormulaSystem.h"
#include "model/NumberText.h"

#include <cstddef>

namespace zorv {

namespace {

constexpr std::size_t MaxTextLength = 255;

// Bounds are inclusive: a value equal to a bound is inside.
// A double-precision value is compared with the float bound as it is.
bool Violates(const Restriction& restriction, double value) {
    return (restriction.HasLow && value < restriction.Low) ||
           (restriction.HasHigh && value > restriction.High);
}

std::string TrimmedControls(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

} // namespace

int16_t FormulaSystem::ExitConditionIndex() const {
    // The step limit is tested before any restriction.
    if (StepLimitSet && StepCounter >= StepLimit)
        return 0;
    const bool valuesKnown = Values.size() == static_cast<std::size_t>(VarCount) + 1 &&
                             Undefined.size() == Values.size();
    if (!valuesKnown)
        return -1;
    for (int16_t i = 1; i <= RestrictionCount && static_cast<std::size_t>(i) < Restrictions.size();
         ++i) {
        const Restriction& restriction = Restrictions[static_cast<std::size_t>(i)];
        const int16_t v = restriction.VarIndex;
        // An undefined variable never ends the run through a restriction.
        if (v < 1 || v > VarCount || Undefined[static_cast<std::size_t>(v)])
            continue;
        if (Violates(restriction, IsDouble() && static_cast<std::size_t>(v) < DoubleValues.size()
                                      ? DoubleValues[static_cast<std::size_t>(v)]
                                      : Values[static_cast<std::size_t>(v)]))
            return i;
    }
    return -1;
}

bool FormulaSystem::ExitConditionReached() const {
    return ExitConditionIndex() >= 0;
}

int16_t FormulaSystem::RestrictionOfVariable(int16_t varIndex) const {
    for (int16_t i = 1; i <= RestrictionCount && static_cast<std::size_t>(i) < Restrictions.size();
         ++i) {
        if (Restrictions[static_cast<std::size_t>(i)].VarIndex == varIndex)
            return i;
    }
    return 0;
}

std::string FormulaSystem::RestrictionText(int16_t condition) const {
    if (condition == 0 && StepLimitSet)
        return "t<=" + FormatWhole(StepLimit);
    if (condition < 1 || condition > RestrictionCount ||
        static_cast<std::size_t>(condition) >= Restrictions.size())
        return {};
    const Restriction& restriction = Restrictions[static_cast<std::size_t>(condition)];
    std::string text;
    if (restriction.HasLow)
        text += FormatFixed(restriction.Low, ValueDecimals, ValueWidth) + "<=";
    if (restriction.VarIndex >= 0 &&
        static_cast<std::size_t>(restriction.VarIndex) < VarNames.size())
        text += VarNames[static_cast<std::size_t>(restriction.VarIndex)];
    if (restriction.HasHigh)
        text += "<=" + FormatFixed(restriction.High, ValueDecimals, ValueWidth);
    // The blanks before a leading Low go; those before a trailing High stay.
    text = TrimmedControls(text);
    if (text.size() > MaxTextLength)
        text.resize(MaxTextLength);
    return text;
}

} // namespace zorv
