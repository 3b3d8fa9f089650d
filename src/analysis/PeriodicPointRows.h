#pragma once
// The CSV table of the periodic points of a search, as zorv-explore fixed writes it and the
// simulator's cycles window saves it: "period[,orbit],VAR1,...,VARn,multiplier1_re,
// multiplier1_im,...,stable".

#include "analysis/FixedPoints.h"
#include "model/FormulaSystem.h"

#include <string>

namespace zorv {

// orbits: with the column of the orbit numbers.
std::string PeriodicPointHeader(const FormulaSystem& model, bool orbits);
// n: the model's variables (as many multiplier columns).
std::string PeriodicPointRow(const PeriodicPoint& point, int n, bool orbits);

} // namespace zorv
