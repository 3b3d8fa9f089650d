#pragma once
// The CSV table of the periodic points of a search, as zorv-explore fixed writes it and the
// simulator's cycles window saves it: "period[,orbit],VAR1,...,VARn,multiplier1_re,
// multiplier1_im,...,stable[,on_attractor]".

#include "analysis/FixedPoints.h"
#include "model/FormulaSystem.h"

#include <optional>
#include <string>

namespace zorv {

// orbits: with the column of the orbit numbers; attractor: with a last column on_attractor.
std::string PeriodicPointHeader(const FormulaSystem& model, bool orbits, bool attractor = false);
// n: the model's variables (as many multiplier columns); onAttractor, when given, the last
// column, 1 or 0.
std::string PeriodicPointRow(const PeriodicPoint& point, int n, bool orbits,
                             std::optional<bool> onAttractor = std::nullopt);

} // namespace zorv
