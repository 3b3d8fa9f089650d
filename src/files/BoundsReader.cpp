/*
 * Reads lines that bound a model's variables or limit its steps, and stores what they say in the
 * model. Each line is cut at its comparison signs, then judged as a double bound, a single bound
 * or a step limit, and ends as a verdict with a record, a limit or the refused part.
 * ExamineBoundsLine only judges; ReadBoundsLine also stores a step limit at once, while ReadBounds
 * collects the restrictions and installs them together at the end of the file.
 */
#include "files/BoundsReader.h"

#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/NumberReader.h"
#include "files/TextEncoding.h"

#include <array>
#include <string>
#include <vector>

namespace zorv {

namespace {

// A line cut into its parts: name or number, comparison sign, name or number, and for a
// double comparison a second sign and number. Signs are kept as "<", ">" or "=".
struct BoundsParts {
    // Views into the line that was split, or literals for the signs, so the line must outlive
    // them.
    std::array<std::string_view, 5> Part;
    int Count = 0;
};

// The text after the sign at position at, past an "=" that follows it, trimmed.
std::string_view AfterSign(std::string_view text, std::size_t at) {
    // Dropping the "=" makes "<=" and "<" the same sign from here on: "X <= 10" and "X < 10" give
    // the same parts.
    std::size_t rest = at + 1;
    if (rest < text.size() && text[rest] == '=')
        ++rest;
    return TrimControls(text.substr(rest));
}

// The first ">" splits the line; else the first "<", and a second "<" in the right part
// makes five parts; else the first "=".
std::optional<BoundsParts> SplitLine(std::string_view line) {
    BoundsParts parts;
    // "=" has to come last, since "<=" and ">=" contain it and would otherwise be split at the
    // wrong character.
    for (const char sign : {'>', '<', '='}) {
        const std::size_t at = line.find(sign);
        if (at == std::string_view::npos)
            continue;
        parts.Part[0] = TrimControls(line.substr(0, at));
        parts.Part[1] = sign == '>' ? ">" : sign == '<' ? "<" : "=";
        parts.Part[2] = sign == '=' ? TrimControls(line.substr(at + 1)) : AfterSign(line, at);
        parts.Count = 3;
        if (sign == '<') {
            const std::string_view right = parts.Part[2];
            // In "0 <= X < 10" the right part is "X < 10", which is cut again to give "0", "<",
            // "X", "<", "10".
            if (const std::size_t second = right.find('<'); second != std::string_view::npos) {
                parts.Part[2] = TrimControls(right.substr(0, second));
                parts.Part[3] = "<";
                parts.Part[4] = AfterSign(right, second);
                parts.Count = 5;
            }
        }
        return parts;
    }
    return std::nullopt;
}

// Compares exactly, so the name must already be normalized.
bool IsTimeName(const std::string& name) {
    return name == "T" || name == "N";
}

BoundsLineReading Refused(BoundsLine verdict, std::string_view part = {}) {
    BoundsLineReading reading;
    reading.Verdict = verdict;
    // Copied, because the reading may outlive the line that the part points into.
    reading.Part = std::string(part);
    return reading;
}

bool IsIdentifier(std::string_view text) {
    std::string name(text);
    return NormalizeIdentifier(name);
}

// number "<" name "<" number, each "<" possibly "<=".
BoundsLineReading DoubleBound(const InitialState& state, const BoundsParts& parts) {
    const auto low = ReadNumber(parts.Part[0]);
    const auto high = ReadNumber(parts.Part[4]);
    // When both ends are unreadable, the low one is reported.
    if (!low || !high)
        return Refused(BoundsLine::NotANumber, low ? parts.Part[4] : parts.Part[0]);
    std::string name(parts.Part[2]);
    if (!NormalizeIdentifier(name))
        return Refused(BoundsLine::NotAName, parts.Part[2]);
    // T and N have no special meaning between two signs; they are looked up like other names, and
    // index 0 means not found.
    const int16_t var = state.Names().FindVariable(name);
    if (var == 0)
        return Refused(BoundsLine::NotAVariable, name);
    BoundsLineReading reading;
    reading.Verdict = BoundsLine::Restriction;
    reading.Record = Restriction{var, *low, *high, true, true};
    return reading;
}

// T or N against a whole number; the forms that point upwards ("T > 100", "100 < T") are
// not limits.
BoundsLineReading StepLimit(std::string_view number, bool numberFirst, std::string_view sign) {
    // "T < 100", "100 > T" and "T = 100" pass, and all three set the limit to 100.
    if ((numberFirst && sign == "<") || (!numberFirst && sign == ">"))
        return Refused(BoundsLine::UpwardStepLimit);
    const auto limit = ReadWholeNumber(number);
    if (!limit)
        return Refused(BoundsLine::StepLimitNotWhole, number);
    BoundsLineReading reading;
    reading.Verdict = BoundsLine::StepLimit;
    reading.StepLimit = *limit;
    return reading;
}

// Two parts of which neither is a number: two names, or a part that is neither.
BoundsLineReading NeitherIsANumber(const BoundsParts& parts) {
    // The part that is not a name gets the blame; when neither is one, the first part does.
    const bool firstIsName = IsIdentifier(parts.Part[0]);
    const bool secondIsName = IsIdentifier(parts.Part[2]);
    if (firstIsName && secondIsName)
        return Refused(BoundsLine::TwoNames);
    if (firstIsName)
        return Refused(BoundsLine::NotANumber, parts.Part[2]);
    if (secondIsName)
        return Refused(BoundsLine::NotANumber, parts.Part[0]);
    return Refused(BoundsLine::NotAName, parts.Part[0]);
}

// name sign number, or number sign name.
BoundsLineReading SingleBound(const InitialState& state, const BoundsParts& parts) {
    const bool firstIsNumber = IsNumber(parts.Part[0]);
    const bool secondIsNumber = IsNumber(parts.Part[2]);
    if (firstIsNumber && secondIsNumber)
        return Refused(BoundsLine::TwoNumbers);
    if (!firstIsNumber && !secondIsNumber)
        return NeitherIsANumber(parts);
    const std::string_view number = firstIsNumber ? parts.Part[0] : parts.Part[2];
    const std::string_view nameText = firstIsNumber ? parts.Part[2] : parts.Part[0];
    std::string name(nameText);
    if (!NormalizeIdentifier(name))
        return Refused(BoundsLine::NotAName, nameText);
    const std::string_view sign = parts.Part[1];
    // Tested before the variables are searched, so a single bound on T or N is a step limit even
    // if the model has a variable of that name.
    if (IsTimeName(name))
        return StepLimit(number, firstIsNumber, sign);
    const int16_t var = state.Names().FindVariable(name);
    const auto value = ReadNumber(number);
    if (var == 0 || !value)
        return Refused(BoundsLine::NotAVariable, name);
    Restriction record{var, 0.0f, 0.0f, false, false};
    // "10 > X" and "X < 10" bound X from above; "=" bounds it from both sides.
    const bool upper = firstIsNumber ? sign != "<" : sign != ">";
    // With "=" neither test matches a direction, so "X = 5" sets Low and High to 5. "3 < X" has
    // the number first and "<", which leaves upper false and sets only Low to 3.
    const bool lower = firstIsNumber ? sign != ">" : sign != "<";
    if (upper) {
        record.HasHigh = true;
        record.High = *value;
    }
    if (lower) {
        record.HasLow = true;
        record.Low = *value;
    }
    BoundsLineReading reading;
    reading.Verdict = BoundsLine::Restriction;
    reading.Record = record;
    return reading;
}

} // namespace

BoundsLineReading ExamineBoundsLine(const InitialState& state, std::string_view line) {
    // Refused first because the later steps look names up in the model; a StepLimit verdict
    // therefore implies that there is one.
    if (state.Model == nullptr)
        return Refused(BoundsLine::NoModel);
    if (line.empty())
        return Refused(BoundsLine::Empty);
    const auto parts = SplitLine(line);
    if (!parts)
        return Refused(BoundsLine::NoSign);
    // Only the parts in use are tested, since a three-part line leaves the last two empty. "X <"
    // is refused here for its missing right side.
    for (int i = 0; i < parts->Count; ++i) {
        if (parts->Part[static_cast<std::size_t>(i)].empty())
            return Refused(BoundsLine::EmptyPart);
    }
    return parts->Count == 5 ? DoubleBound(state, *parts) : SingleBound(state, *parts);
}

std::optional<Restriction> ReadBoundsLine(const InitialState& state, std::string_view line) {
    BoundsLineReading reading = ExamineBoundsLine(state, line);
    // The limit goes straight into the model and the record stays empty, so the caller sees no
    // restriction for such a line. With several limits the last one holds.
    if (reading.Verdict == BoundsLine::StepLimit) {
        state.Model->StepLimitSet = true;
        state.Model->StepLimit = reading.StepLimit;
    }
    return reading.Record;
}

BoundsReadResult ReadBounds(InitialState& state, std::istream& file, Diagnostics* sink) {
    BoundsReadResult result;
    if (state.Model == nullptr)
        return result;
    std::vector<Restriction> records(1); // slot 0 unused
    // Step-limit lines take effect as they are read; a file read in part changes nothing.
    const int32_t stepLimit = state.Model->StepLimit;
    // Kept to undo the step limits if reading fails later on.
    const bool stepLimitSet = state.Model->StepLimitSet;
    LineSource lines(file);
    std::string line;
    int32_t number = 0;
    std::vector<int32_t> stepLimitLines;
    while (lines.Next(line)) {
        ++number;
        // The mark is stripped with or without a sink, so that test must stay ahead of the sink
        // test; otherwise the first line would keep the mark in a silent read.
        if (number == 1 && StripByteOrderMark(line) && sink != nullptr)
            ReportByteOrderMark(*sink);
        if (line.empty())
            continue;
        if (sink != nullptr) {
            ReportLineText(line, number, lines.LastLineCut(), *sink);
            ReportBoundsLine(state, line, number, stepLimitLines, *sink);
        }
        const auto record = ReadBoundsLine(state, line);
        // Refused lines and step limits both end here; neither counts as kept or dropped.
        if (!record)
            continue;
        if (result.Kept < MaxRestrictions) {
            records.push_back(*record);
            ++result.Kept;
        } else {
            // Restrictions past the maximum are counted but not stored, and reading goes on, so
            // later step limits still take effect.
            ++result.Dropped;
        }
    }
    // The records were only collected locally, so putting the two step limit fields back restores
    // the model fully.
    if (lines.Failed()) {
        state.Model->StepLimit = stepLimit;
        state.Model->StepLimitSet = stepLimitSet;
        return BoundsReadResult{0, 0, true};
    }
    // A file without a restriction leaves the model's earlier ones in place. Otherwise the new
    // list replaces them, with one element more than RestrictionCount because of slot 0.
    if (result.Kept > 0) {
        state.Model->Restrictions = std::move(records);
        state.Model->RestrictionCount = static_cast<int16_t>(result.Kept);
    }
    if (sink != nullptr)
        ReportStepLimitInForce(*state.Model, stepLimitLines, *sink);
    return result;
}

} // namespace zorv
