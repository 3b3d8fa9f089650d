#pragma once
// Findings on formula files that are legal but likely not what the user meant.

#include "files/Diagnostics.h"
#include "files/SymbolTable.h"

#include <vector>

namespace zorv {

// A named constant whose name is one letter away from a state variable's ("Xx" beside "X",
// "Velo" beside "Vel", "Speed" beside "Spead"): a typo makes a new constant, which then only
// shows as a value that is missing. firstUse holds where each symbol first stood.
void WarnOfLikelyTypos(const SymbolTable& symbols, const std::vector<SourcePoint>& firstUse,
                       Diagnostics& sink);

} // namespace zorv
