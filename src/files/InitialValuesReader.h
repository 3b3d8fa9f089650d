#pragma once
// The initial values file: one "name = value" line per variable or constant, and
// "T = step" (or N) for the step a run from the initial state starts with.

#include "files/Diagnostics.h"
#include "files/InitialState.h"

#include <cstdint>
#include <istream>
#include <string_view>

namespace zorv {

// What became of a line, and why a line was refused.
enum class ValuesLine : uint8_t {
    Accepted,
    NoModel,         // no model attached, or its value arrays not made
    Empty,           // no characters at all
    Blank,           // only blanks and control characters
    NoEquals,        // no "="
    NoName,          // nothing before the "="
    BadName,         // the text before the "=" is no identifier
    NoValue,         // nothing after the "="
    StepNotWhole,    // "T = 10.5"
    NotANumber,      // "X = abc"
    TextAfterNumber, // "X = 1 2", "X = 1 ; start"
    UnknownName,     // no variable or constant of that name
};

// True when the line was accepted and its value stored. The model's InitialValues (and
// ConstValues) must exist: PrepareRunState makes them.
bool ReadInitialValuesLine(InitialState& state, std::string_view line);
// The same, telling why a line was refused.
ValuesLine ReadInitialValuesLineFor(InitialState& state, std::string_view line);

// Handles every non-empty line to the end of the file; true when each of them was accepted.
// A rejected line does not stop the reading, and accepted lines take effect regardless.
// A read that fails gives false and leaves the stream bad(), and the model and the record as
// they were before the call: a file read in part is not loaded at all. A byte order mark at
// the start of the file is passed over. With a sink, every refused line is reported there
// with its number and why.
bool ReadInitialValues(InitialState& state, std::istream& file, Diagnostics* sink = nullptr);
// The same, also telling how many lines the file held, so that findings about the file as a
// whole can stand at its last line without reading it again.
bool ReadInitialValues(InitialState& state, std::istream& file, Diagnostics* sink,
                       int32_t& lineCount);

// The length of the longest start of text that is a number, 0 when none is.
std::size_t NumberPrefixLength(std::string_view text);

// "unknown name 'Z': ...", the English reason for a refused line.
std::string ValuesLineText(ValuesLine verdict, std::string_view line);

} // namespace zorv
