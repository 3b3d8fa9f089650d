#pragma once
// The findings of the readers as zorv-batch prints them on standard error, in the form that
// editors and CI read from compilers: "FILE:LINE:COLUMN: error: TEXT", "FILE:LINE: warning:
// TEXT", "note: TEXT".

#include "files/Diagnostics.h"

#include <ostream>
#include <string>
#include <string_view>

namespace zorv {

std::string DiagnosticLine(std::string_view file, const Finding& finding);

// Prints every finding of the sink about that file, then "note: and N more findings in FILE"
// when it passed over N, and forgets them.
void PrintFindings(std::ostream& err, std::string_view file, Diagnostics& sink);

// The note after formula errors: where the parse log is and how to read it in UTF-8.
std::string ParseLogNote(std::string_view logFile);

} // namespace zorv
