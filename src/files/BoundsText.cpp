// Why a line of a bounds file is ignored, in words a user can act on: a bound that is
// silently ignored lets a run go on that was meant to stop.

#include "files/BoundsReader.h"
#include "files/Identifier.h"

#include <string>

namespace zorv {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

bool HasComparison(std::string_view text) {
    return text.find_first_of("<>") != std::string_view::npos;
}

// The order of the tests picks the most helpful answer: the step's own names, "T" and "N", come
// first, then a named constant is told apart from a name the model lacks as a variable.
std::string NotAVariableText(const InitialState& state, const std::string& name) {
    if (name == "T" || name == "N")
        return "the step is bounded only by a step limit, such as t <= 500";
    if (state.Names().FindConstant(name) > 0)
        return Quoted(name) + " is a named constant: bounds apply to state variables only";
    return Quoted(name) + " is not a variable of the model";
}

// Why the line fits no form.
std::string IgnoredText(const InitialState& state, const BoundsLineReading& reading,
                        std::string_view line) {
    // The whole line is searched before the verdict is looked at, so a reversed sign such as in "X
    // => 5" gets this advice whatever reason the examination gave for refusing it.
    if (line.find("=>") != std::string_view::npos || line.find("=<") != std::string_view::npos)
        return "write '>=' or '<=', not '=>' or '=<'";
    switch (reading.Verdict) {
    case BoundsLine::NoSign:
        return "no comparison sign (<, <=, >, >= or =)";
    case BoundsLine::EmptyPart:
        return "a side of a comparison is empty";
    case BoundsLine::NotANumber:
        return Quoted(reading.Part) + " is not a number";
    case BoundsLine::NotAName:
        // A part that still holds "<" or ">" was not split down to a single name, so the user is
        // shown the double form instead of being told that the part is no name.
        if (HasComparison(reading.Part))
            return "a double bound reads LOW < X < HIGH";
        return Quoted(reading.Part) +
               " is not a name: a bound compares a state variable, or t, with a number";
    case BoundsLine::TwoNumbers:
        return "it compares two numbers: a bound compares a state variable, or t, with a number";
    case BoundsLine::TwoNames:
        return "it compares two names: a bound compares a state variable, or t, with a number";
    case BoundsLine::NotAVariable:
        return NotAVariableText(state, reading.Part);
    case BoundsLine::UpwardStepLimit:
        return "a step limit reads t <= N (or N >= t): t > N does not end a run";
    case BoundsLine::StepLimitNotWhole:
        return "the step limit must be a whole number, not " + Quoted(reading.Part);
    // ReportBoundsLine returns before asking about these four. They are listed in place of a
    // default, which lets a compiler warn when a new verdict has no text here.
    case BoundsLine::Restriction:
    case BoundsLine::StepLimit:
    case BoundsLine::NoModel:
    case BoundsLine::Empty:
        break;
    }
    return {};
}

} // namespace

// The caller passes one and the same stepLimitLines for all lines of a file, in file order, since
// ReportStepLimitInForce takes its last entry for the winner.
void ReportBoundsLine(const InitialState& state, std::string_view line, int32_t number,
                      std::vector<int32_t>& stepLimitLines, Diagnostics& sink) {
    const BoundsLineReading reading = ExamineBoundsLine(state, line);
    switch (reading.Verdict) {
    case BoundsLine::Restriction:
    case BoundsLine::NoModel:
    case BoundsLine::Empty:
        return;
    case BoundsLine::StepLimit:
        stepLimitLines.push_back(number);
        return;
    // Any verdict not named above counts as a refusal, so one added later is reported rather than
    // lost. Column 0 marks a finding about the line as a whole.
    default:
        sink.Add(FindingKind::Warning, {number, 0},
                 "the line fits no form of a bound and is ignored: " +
                     IgnoredText(state, reading, line));
    }
}

void ReportStepLimitInForce(const FormulaSystem& model, const std::vector<int32_t>& stepLimitLines,
                            Diagnostics& sink) {
    // A single step-limit line overrides nothing, and the return also guarantees that back() below
    // has an element.
    if (stepLimitLines.size() < 2)
        return;
    std::string earlier;
    for (std::size_t i = 0; i + 1 < stepLimitLines.size(); ++i)
        earlier += (i == 0 ? "" : ", ") + std::to_string(stepLimitLines[i]);
    sink.Add(FindingKind::Warning, {stepLimitLines.back(), 0},
             "the step limit of this line, " + std::to_string(model.StepLimit) +
                 ", is in force: the last step-limit line wins over the earlier ones (line" +
                 (stepLimitLines.size() > 2 ? "s " : " ") + earlier + ")");
}

} // namespace zorv
