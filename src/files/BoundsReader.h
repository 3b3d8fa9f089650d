#pragma once
// The bounds file: one condition per line, a bound on a state variable ("X <= 10",
// "-5 < X < 5", "X = 3") or the step limit ("t <= 500").

#include "files/Diagnostics.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr int MaxRestrictions = MaxModelElements;
inline constexpr std::string_view TooManyRestrictionsText =
    "Only the first 16000 restrictions are kept";

// What a line of a bounds file states, and why a line that fits no form is ignored.
enum class BoundsLine : uint8_t {
    Restriction,
    StepLimit,
    NoModel,
    Empty,
    NoSign,            // no "<", ">" or "="
    EmptyPart,         // nothing on a side of a comparison sign
    NotANumber,        // where a number is due
    NotAName,          // a part that is neither a number nor a name
    TwoNumbers,        // "1 < 2"
    TwoNames,          // "X < Y"
    NotAVariable,      // a name that is no state variable of the model
    UpwardStepLimit,   // "T > 10", "10 < T"
    StepLimitNotWhole, // "T < 10.5"
};

struct BoundsLineReading {
    BoundsLine Verdict = BoundsLine::Empty;
    std::optional<Restriction> Record; // for Restriction
    int32_t StepLimit = 0;             // for StepLimit
    std::string Part;                  // the part a refusal is about
};

// What the line states, without changing the model.
BoundsLineReading ExamineBoundsLine(const InitialState& state, std::string_view line);

// The restriction a line states, or nothing. A step-limit line sets StepLimit and
// StepLimitSet of the record's model and gives nothing.
std::optional<Restriction> ReadBoundsLine(const InitialState& state, std::string_view line);

struct BoundsReadResult {
    int Kept = 0;    // the restriction records now in the model from this file
    int Dropped = 0; // records beyond MaxRestrictions, not kept
    bool ReadFailed = false;
};

// Reads the file to its end. When it states at least one restriction, the model's
// restrictions become those of the file, in line order; otherwise they stay. Lines that fit
// no form are ignored; so are the records beyond the first MaxRestrictions (step-limit lines
// still take effect), which the result counts so that the caller can say so. A read that fails
// leaves the stream bad() and the model's restrictions and step limit as they were.
// A byte order mark at the start of the file is passed over. With a sink, every non-empty
// line that fits no form is reported there as a warning, and so is the step-limit line in
// force when the file holds several.
BoundsReadResult ReadBounds(InitialState& state, std::istream& file, Diagnostics* sink = nullptr);

// The findings of one line: a warning when it fits no form; a step-limit line is noted in
// stepLimitLines.
void ReportBoundsLine(const InitialState& state, std::string_view line, int32_t number,
                      std::vector<int32_t>& stepLimitLines, Diagnostics& sink);
// After the file: which of several step-limit lines is in force.
void ReportStepLimitInForce(const FormulaSystem& model, const std::vector<int32_t>& stepLimitLines,
                            Diagnostics& sink);

} // namespace zorv
