/*
 * Reads "name = value" lines into the attached model, marking each variable or constant that
 * receives a value. A line is split, its name normalized, its number parsed in the model's
 * precision and then stored; the verdict travels back up to the file loop, which turns it into a
 * finding when there is a sink. A refused line does not stop the loop, and accepted lines stay
 * stored beside it. Only a failed read undoes the file, from a copy taken before the first line.
 */
#include "files/InitialValuesReader.h"

#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/NumberReader.h"
#include "files/TextEncoding.h"

#include <string>
#include <vector>

namespace zorv {

namespace {

// Capitals are enough, since the name is already normalized: "t" arrives as "T".
bool IsTimeName(const std::string& name) {
    return name == "T" || name == "N";
}

// Why a value text that is no number was refused: a number followed by more text, or none.
ValuesLine NoNumber(std::string_view valueText) {
    return NumberPrefixLength(valueText) > 0 ? ValuesLine::TextAfterNumber : ValuesLine::NotANumber;
}

// "T = step": a whole number, and no flag to set.
ValuesLine StoreStartStep(FormulaSystem& model, std::string_view valueText) {
    const auto step = ReadWholeNumber(valueText);
    if (!step)
        return IsNumber(valueText) ? ValuesLine::StepNotWhole : NoNumber(valueText);
    model.StartStep = *step;
    return ValuesLine::Accepted;
}

// Without the value arrays (PrepareRunState not called) a line is rejected, never stored
// out of bounds.
// The value is read in the model's precision, so a single-precision one is a float.
ValuesLine StoreValue(InitialState& state, const std::string& name, double value) {
    FormulaSystem& model = *state.Model;
    if (const int16_t i = state.Names().FindVariable(name); i > 0) {
        // Indexes start at 1 and slot 0 is spare, so an index equal to the size is already
        // outside.
        if (static_cast<std::size_t>(i) >= model.InitialValues.size())
            return ValuesLine::NoModel;
        model.SetStartValue(i, value);
        // Set only after the value is stored, so a refused line leaves the flag alone. A name
        // given twice keeps its last value.
        state.VarDefined[static_cast<std::size_t>(i)] = 1;
        return ValuesLine::Accepted;
    }
    if (const int16_t i = state.Names().FindConstant(name); i > 0) {
        if (static_cast<std::size_t>(i) >= model.ConstValues.size())
            return ValuesLine::NoModel;
        model.SetConstValue(i, value);
        state.ConstDefined[static_cast<std::size_t>(i)] = 1;
        return ValuesLine::Accepted;
    }
    return ValuesLine::UnknownName;
}

// What a file may change, kept so that a file that cannot be read to its end changes nothing.
class SavedValues {
public:
    explicit SavedValues(const InitialState& state)
        : VarDefined(state.VarDefined), ConstDefined(state.ConstDefined) {
        // Without a model the copies stay empty, and Restore then skips them as well.
        if (state.Model != nullptr) {
            InitialValues = state.Model->InitialValues;
            ConstValues = state.Model->ConstValues;
            DoubleInitialValues = state.Model->DoubleInitialValues;
            DoubleConstValues = state.Model->DoubleConstValues;
            StartStep = state.Model->StartStep;
        }
    }

    // The state must still point at the model it had when the copy was made, or that model's
    // values would land in another one.
    void Restore(InitialState& state) const {
        state.VarDefined = VarDefined;
        state.ConstDefined = ConstDefined;
        if (state.Model != nullptr) {
            state.Model->InitialValues = InitialValues;
            state.Model->ConstValues = ConstValues;
            state.Model->DoubleInitialValues = DoubleInitialValues;
            state.Model->DoubleConstValues = DoubleConstValues;
            state.Model->StartStep = StartStep;
        }
    }

private:
    std::vector<uint8_t> VarDefined;
    std::vector<uint8_t> ConstDefined;
    std::vector<float> InitialValues;
    std::vector<float> ConstValues;
    std::vector<double> DoubleInitialValues;
    std::vector<double> DoubleConstValues;
    int32_t StartStep = 0;
};

} // namespace

// Tries the whole text first and drops one character at a time from the end, so the longest number
// wins: "12x" fails at length 3 and gives 2.
std::size_t NumberPrefixLength(std::string_view text) {
    for (std::size_t length = text.size(); length > 0; --length)
        if (IsNumber(text.substr(0, length)))
            return length;
    return 0;
}

bool ReadInitialValuesLine(InitialState& state, std::string_view line) {
    return ReadInitialValuesLineFor(state, line) == ValuesLine::Accepted;
}

// line: name "=" value, with blanks allowed around the name and the value
ValuesLine ReadInitialValuesLineFor(InitialState& state, std::string_view line) {
    if (state.Model == nullptr)
        return ValuesLine::NoModel;
    if (line.empty())
        return ValuesLine::Empty;
    // The first "=" splits the line, so in "A = 1 = 2" the value text is "1 = 2", refused as text
    // after a number.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return TrimControls(line).empty() ? ValuesLine::Blank : ValuesLine::NoEquals;
    std::string name(TrimControls(line.substr(0, equals)));
    if (name.empty())
        return ValuesLine::NoName;
    if (!NormalizeIdentifier(name))
        return ValuesLine::BadName;
    const std::string_view valueText = TrimControls(line.substr(equals + 1));
    if (valueText.empty())
        return ValuesLine::NoValue;
    // Tested before any lookup, so these two names set the start step even if the model has a
    // variable or constant so called.
    if (IsTimeName(name))
        return StoreStartStep(*state.Model, valueText);
    // The explicit optional gives both branches one type; an empty result means the text was
    // refused.
    const std::optional<double> value = state.Model->IsDouble()
                                            ? ReadDoubleNumber(valueText)
                                            : std::optional<double>(ReadNumber(valueText));
    if (!value)
        return NoNumber(valueText);
    return StoreValue(state, name, *value);
}

bool ReadInitialValues(InitialState& state, std::istream& file, Diagnostics* sink) {
    int32_t lineCount = 0;
    return ReadInitialValues(state, file, sink, lineCount);
}

bool ReadInitialValues(InitialState& state, std::istream& file, Diagnostics* sink,
                       int32_t& lineCount) {
    const SavedValues before(state);
    LineSource lines(file);
    std::string line;
    bool ok = true;
    int32_t number = 0;
    while (lines.Next(line)) {
        ++number;
        // The strip stands before the sink test so that the mark is removed without a sink too;
        // left in, it would become part of the first name.
        if (number == 1 && StripByteOrderMark(line) && sink != nullptr)
            ReportByteOrderMark(*sink);
        // Only a line of length zero is passed over; one holding just blanks goes on, comes back
        // as Blank and makes the result false.
        if (line.empty())
            continue;
        if (sink != nullptr)
            ReportLineText(line, number, lines.LastLineCut(), *sink);
        const ValuesLine verdict = ReadInitialValuesLineFor(state, line);
        ok = verdict == ValuesLine::Accepted && ok;
        if (sink != nullptr && verdict != ValuesLine::Accepted)
            sink->Add(FindingKind::Error, {number, 0}, ValuesLineText(verdict, line));
    }
    // Set before the failure test, so the caller gets the count of lines read even when the values
    // are rolled back.
    lineCount = number;
    if (lines.Failed()) {
        // Flags and values go back together; findings already added to the sink remain.
        before.Restore(state);
        return false;
    }
    return ok;
}

} // namespace zorv
