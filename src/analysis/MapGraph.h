#pragma once
// The graph of a one-variable map: the value of the model's formula at points of its
// variable, by the defining evaluation in the model's own precision, so that a double model's
// graph is computed in double.

#include "model/FormulaSystem.h"

#include <vector>

namespace zorv {

struct MapGraph {
    std::vector<double> X;
    std::vector<double> Y; // NaN where the formula fails
};

// The formula of a one-variable model at columns + 1 points evenly spaced from low to high
// (both included), with the model's constants and t the step after the model's start step.
// columns >= 1.
MapGraph GraphOfMap(const FormulaSystem& model, double low, double high, int columns);

} // namespace zorv
