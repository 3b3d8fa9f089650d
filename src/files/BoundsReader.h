#pragma once
// The bounds file: one condition per line, a bound on a state variable ("X <= 10",
// "-5 < X < 5", "X = 3") or the step limit ("t <= 500").

#include "files/InitialState.h"
#include "model/FormulaSystem.h"

#include <istream>
#include <optional>
#include <string_view>

namespace zorv {

inline constexpr int MaxRestrictions = MaxModelElements;
inline constexpr std::string_view TooManyRestrictionsText =
    "Only the first 16000 restrictions are kept";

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
BoundsReadResult ReadBounds(InitialState& state, std::istream& file);

} // namespace zorv
