#include "model/ValueLines.h"

#include "model/NumberText.h"
#include "model/RealText.h"

namespace zorv {

namespace {

// Arrays too short to hold the variable, as before the run state is prepared, make it read as
// undefined.
bool IsDefined(const FormulaSystem& model, int var) {
    const std::size_t i = static_cast<std::size_t>(var);
    return i < model.Values.size() && i < model.Undefined.size() && model.Undefined[i] == 0;
}

// The step limit's text (condition 0) is empty without a limit and takes no line then;
// a record's text always holds at least its variable's name.
int FirstShownCondition(const FormulaSystem& model) {
    return model.StepLimitSet ? 0 : 1;
}

int RestrictionLineCount(const FormulaSystem& model) {
    return model.RestrictionCount + 1 - FirstShownCondition(model);
}

} // namespace

int ValuePartLineCount(const FormulaSystem& model) {
    return model.VarCount + 1;
}

int ValueLineCount(const FormulaSystem& model) {
    return ValuePartLineCount(model) + 1 + RestrictionLineCount(model);
}

std::string ValueLine(const FormulaSystem& model, int index) {
    if (index < 0 || index >= ValueLineCount(model))
        return std::string();
    if (index < ValuePartLineCount(model)) {
        std::string text;
        AppendValueLine(model, index, text);
        return text;
    }
    const int restriction = index - ValuePartLineCount(model);
    if (restriction == 0)
        return RestrictionsHeading;
    return model.RestrictionText(
        static_cast<int16_t>(FirstShownCondition(model) + restriction - 1));
}

// The value part, the lines a run refreshes, is written without temporaries; the rest is
// taken as ValueLine makes it.
void AppendValueLine(const FormulaSystem& model, int index, std::string& text) {
    if (index == 0) {
        text += "t=";
        AppendWhole(text, model.StepCounter);
        return;
    }
    if (index < 0 || index > model.VarCount) {
        text += ValueLine(model, index);
        return;
    }
    text += model.VarNames[static_cast<std::size_t>(index)];
    if (!IsDefined(model, index)) {
        text += "=undefined";
        return;
    }
    text += '=';
    // In double precision the value is the double's shortest text, without the fixed layout.
    if (model.IsDouble() && static_cast<std::size_t>(index) < model.DoubleValues.size()) {
        char real[MaxDoubleTextLength];
        text.append(real,
                    WriteDoubleReal(real, model.DoubleValues[static_cast<std::size_t>(index)]));
        return;
    }
    AppendFixed(text, model.Values[static_cast<std::size_t>(index)], ValueDecimals, ValueWidth);
}

std::vector<std::string> AllValueLines(const FormulaSystem& model) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(ValueLineCount(model)));
    for (int i = 0; i < ValuePartLineCount(model) + 1; ++i)
        lines.push_back(ValueLine(model, i));
    for (int16_t j = 0; j <= model.RestrictionCount; ++j) {
        if (std::string text = model.RestrictionText(j); !text.empty())
            lines.push_back(std::move(text));
    }
    return lines;
}

} // namespace zorv
