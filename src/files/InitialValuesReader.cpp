#include "files/InitialValuesReader.h"

#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/NumberReader.h"

#include <string>
#include <vector>

namespace zorv {

namespace {

bool IsTimeName(const std::string& name) {
    return name == "T" || name == "N";
}

// "T = step": a whole number, and no flag to set.
bool StoreStartStep(FormulaSystem& model, std::string_view valueText) {
    const auto step = ReadWholeNumber(valueText);
    if (!step)
        return false;
    model.StartStep = *step;
    return true;
}

// Without the value arrays (PrepareRunState not called) a line is rejected, never stored
// out of bounds.
bool StoreValue(InitialState& state, const std::string& name, float value) {
    FormulaSystem& model = *state.Model;
    if (const int16_t i = state.Names().FindVariable(name); i > 0) {
        if (static_cast<std::size_t>(i) >= model.InitialValues.size())
            return false;
        model.InitialValues[static_cast<std::size_t>(i)] = value;
        state.VarDefined[static_cast<std::size_t>(i)] = 1;
        return true;
    }
    if (const int16_t i = state.Names().FindConstant(name); i > 0) {
        if (static_cast<std::size_t>(i) >= model.ConstValues.size())
            return false;
        model.ConstValues[static_cast<std::size_t>(i)] = value;
        state.ConstDefined[static_cast<std::size_t>(i)] = 1;
        return true;
    }
    return false;
}

// What a file may change, kept so that a file that cannot be read to its end changes nothing.
class SavedValues {
public:
    explicit SavedValues(const InitialState& state)
        : VarDefined(state.VarDefined), ConstDefined(state.ConstDefined) {
        if (state.Model != nullptr) {
            InitialValues = state.Model->InitialValues;
            ConstValues = state.Model->ConstValues;
            StartStep = state.Model->StartStep;
        }
    }

    void Restore(InitialState& state) const {
        state.VarDefined = VarDefined;
        state.ConstDefined = ConstDefined;
        if (state.Model != nullptr) {
            state.Model->InitialValues = InitialValues;
            state.Model->ConstValues = ConstValues;
            state.Model->StartStep = StartStep;
        }
    }

private:
    std::vector<uint8_t> VarDefined;
    std::vector<uint8_t> ConstDefined;
    std::vector<float> InitialValues;
    std::vector<float> ConstValues;
    int32_t StartStep = 0;
};

} // namespace

// line: name "=" value, with blanks allowed around the name and the value
bool ReadInitialValuesLine(InitialState& state, std::string_view line) {
    if (state.Model == nullptr || line.empty())
        return false;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    std::string name(TrimControls(line.substr(0, equals)));
    if (!NormalizeIdentifier(name))
        return false;
    const std::string_view valueText = TrimControls(line.substr(equals + 1));
    if (valueText.empty())
        return false;
    if (IsTimeName(name))
        return StoreStartStep(*state.Model, valueText);
    const auto value = ReadNumber(valueText);
    return value && StoreValue(state, name, *value);
}

bool ReadInitialValues(InitialState& state, std::istream& file) {
    const SavedValues before(state);
    LineSource lines(file);
    std::string line;
    bool ok = true;
    while (lines.Next(line)) {
        if (!line.empty())
            ok = ReadInitialValuesLine(state, line) && ok;
    }
    if (lines.Failed()) {
        before.Restore(state);
        return false;
    }
    return ok;
}

} // namespace zorv
